/*
 * Holds the list of controller bindings, searches it in both directions and converts it to and
 * from JSON. Entries come in through Bind, also when a text is read, so a loaded list keeps the
 * rule of one controller per control and one control per controller. FromJson, which LoadFrom uses
 * for files, gives up at the first bad entry; ReadKept leaves bad entries out and goes on.
 * ControlValueFor stands apart from the list and scales a controller's value to a control's range.
 */
#include "library/ControllerBindings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>

#include "model/ParameterMap.h"
#include "model/PathUtf8.h"
#include "platform/FileAccess.h"

namespace ws {
namespace {

constexpr std::size_t kFileLimit = 1 << 20;  // a few hundred bindings take a few kilobytes

}  // namespace

// The first match is the only one, since Bind leaves no two entries with the same channel and
// controller.
std::optional<QString> ControllerBindings::ControlOf(int channel, int controller) const {
  for (const ControllerBinding& b : bindings_) {
    if (b.channel == channel && b.controller == controller) return b.control;
  }
  return std::nullopt;
}

std::optional<ControllerBinding> ControllerBindings::BindingOf(const QString& control) const {
  for (const ControllerBinding& b : bindings_) {
    if (b.control == control) return b;
  }
  return std::nullopt;
}

// One call can remove two entries: with 74 bound to "a" and 71 to "b" on the same channel, binding
// 74 to "b" removes both and leaves a single new one. The new entry goes to the end, so binding
// again changes the order of All() and of the saved list.
void ControllerBindings::Bind(int channel, int controller, const QString& control) {
  std::erase_if(bindings_, [&](const ControllerBinding& b) {
    return b.control == control || (b.channel == channel && b.controller == controller);
  });
  bindings_.push_back({channel, controller, control});
}

void ControllerBindings::Forget(const QString& control) {
  std::erase_if(bindings_, [&](const ControllerBinding& b) { return b.control == control; });
}

QByteArray ControllerBindings::ToJson() const {
  QJsonArray list;
  for (const ControllerBinding& b : bindings_) {
    // Channels as the musician counts them, 1..16.
    list.append(QJsonObject{{QStringLiteral("control"), b.control},
                            {QStringLiteral("channel"), b.channel + 1},
                            {QStringLiteral("controller"), b.controller}});
  }
  return QJsonDocument(QJsonObject{{QStringLiteral("controllers"), list}}).toJson(QJsonDocument::Indented);
}

Result<ControllerBindings> ControllerBindings::FromJson(const QByteArray& json) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (doc.isNull()) return Status::Fail("not a controllers file: " + error.errorString().toStdString());
  // A document whose top level is not an object gives an empty object here, so it too ends in the
  // refusal below.
  const QJsonValue list = doc.object().value(QStringLiteral("controllers"));
  if (!list.isArray()) return Status::Fail("not a controllers file: it has no list of controllers");
  ControllerBindings bindings;
  for (const QJsonValue& v : list.toArray()) {
    const QJsonObject o = v.toObject();
    // A missing channel, or one that is no number, becomes 0 - 1 = -1 and fails the range test
    // like a wrong one; 16 in the text becomes 15. The controller's default of -1 serves the same
    // end.
    const int channel = o.value(QStringLiteral("channel")).toInt(0) - 1;
    const int controller = o.value(QStringLiteral("controller")).toInt(-1);
    const QString control = o.value(QStringLiteral("control")).toString();
    if (channel < 0 || channel > 15 || controller < 0 || controller > kLastBindableController || control.isEmpty()) {
      return Status::Fail("not a controllers file: a binding needs a control, a channel 1..16 and a controller 0..119");
    }
    // Entries that share a controller or a control are no error: the later one replaces the
    // earlier.
    bindings.Bind(channel, controller, control);
  }
  return bindings;
}

ControllerBindings::Kept ControllerBindings::ReadKept(const QByteArray& json) {
  Kept kept;
  // Settings that hold nothing yet must not be reported as damaged, and the parser would call an
  // empty text an error.
  if (json.trimmed().isEmpty()) return kept;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  const QJsonValue list = doc.object().value(QStringLiteral("controllers"));
  if (doc.isNull() || !list.isArray()) {
    kept.dropped.push_back(doc.isNull() ? "all of them, unreadable (" + error.errorString().toStdString() + ")"
                                        : "all of them, not a list of bindings");
    return kept;
  }
  // FromJson makes no such check, so a file may bind a name that kProgramFields lacks, while the
  // same entry is dropped here. The size is passed along because the name need not end in a zero.
  const auto known = [](const QString& control) {
    return std::any_of(kProgramFields.begin(), kProgramFields.end(),
                       [&](const auto& row) { return QString::fromLatin1(row.control.data(), static_cast<qsizetype>(row.control.size())) == control; });
  };
  for (const QJsonValue& v : list.toArray()) {
    const QJsonObject o = v.toObject();
    const int channel = o.value(QStringLiteral("channel")).toInt(0) - 1;
    const int controller = o.value(QStringLiteral("controller")).toInt(-1);
    const QString control = o.value(QStringLiteral("control")).toString();
    // The first test that fails gives the reason, so each dropped entry has just one: without a
    // control and with channel 20 it reads "no control".
    const char* why = control.isEmpty() ? "no control"
                      : channel < 0 || channel > 15 ? "the channel is not 1..16"
                      : controller < 0 || controller > kLastBindableController ? "the controller is not 0..119"
                      : !known(control) ? "no such control"
                      : nullptr;
    if (why == nullptr) {
      kept.bindings.Bind(channel, controller, control);
      continue;
    }
    const QString what = control.isEmpty() ? QStringLiteral("a binding") : control;
    kept.dropped.push_back(QStringLiteral("%1 (%2)").arg(what, QString::fromLatin1(why)).toStdString());
  }
  return kept;
}

Status ControllerBindings::SaveTo(const std::filesystem::path& path) const {
  // Held in a local because the view passed on the next line points into its bytes.
  const QByteArray json = ToJson();
  return WriteFileAtomically(path, std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
}

Result<ControllerBindings> ControllerBindings::LoadFrom(const std::filesystem::path& path) {
  std::string json;
  std::uintmax_t size = 0;
  if (Status s = ReadFilePrefix(path, kFileLimit, json, size); !s) return s;
  // Tested before parsing: the text was cut at the limit, and the parser would report a syntax
  // error instead of the size.
  if (size > kFileLimit) return Status::Fail(Utf8Path(path) + ": not a controllers file: too large");
  Result<ControllerBindings> loaded = FromJson(QByteArray::fromStdString(json));
  if (!loaded) return Status::Fail(Utf8Path(path) + ": " + loaded.error());
  return loaded;
}

int ControlValueFor(int value, int minimum, int maximum) {
  value = std::clamp(value, 0, 127);
  const int span = maximum - minimum;
  if (span <= 0) return minimum;
  // With three items, 0..2, the value is multiplied by 3 and divided by 128: 0..42 give the first,
  // 43..85 the second and 86..127 the third. Rounding as below would give the end items only about
  // half the travel of the middle one.
  if (span < 127) {
    // Items (and short ranges) in equal segments of the knob's travel.
    return minimum + std::min(span, value * (span + 1) / 128);
  }
  // Adding 63, half of 127, rounds to the nearest step. Over 0..255 the value 64 gives (16320 +
  // 63) / 127 = 129, and 127 gives exactly 255. With a span of 127 each value moves the control by
  // one.
  return minimum + (value * span + 63) / 127;
}

}  // namespace ws
