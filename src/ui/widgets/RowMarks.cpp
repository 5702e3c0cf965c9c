/*
 * Turns a SlotRelation into what the program list and the editor's title show: an icon, a tooltip
 * sentence, a short spoken phrase or a title addition. For the icon, KindOf reduces the relation
 * to a MarkKind, which picks a ready-made icon from the light or dark set. The texts switch on the
 * relation's mark directly, so a new SlotMark value needs a case in KindOf and in both RowMarkText
 * and RowMarkWords.
 */
#include "ui/widgets/RowMarks.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

#include "ui/widgets/Theme.h"

namespace ws::ui {
namespace {

// The outline sets the mark off from the row: darker than its colour on a light list, lighter on
// a dark one.
QIcon Mark(QColor colour, bool hollow, bool dark) {
  // The outline is centred on the edge of the circle: the filled one spans 2 to 10, and a pen of
  // 1.5 widens that to 1.25 to 10.75, still inside the 12 pixels.
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(dark ? colour.lighter(125) : colour.darker(130), 1.5));
  painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(colour));
  painter.drawEllipse(hollow ? QRectF(3, 3, 6, 6) : QRectF(2, 2, 8, 8));
  return QIcon(pixmap);
}

// Filled: what the synthesizer holds is known, green when the slot holds the same (darker when
// read back after a write), amber when it holds other parameters. Hollow: not known; grey when
// nothing tells, blue while a transfer is on its way to it, red when a read asked and nothing came.
enum MarkKind { kUnknown, kSame, kVerified, kDiffers, kUnderWay, kMissing, kKinds };
// Indexed by MarkKind, so the rows have to keep the order of the enum; kKinds stays last there
// because it is the count.
const std::array<ColourPair, kKinds> kMarkColours = {{
    {QColor(0xa8, 0xa8, 0xa8), QColor(0x80, 0x80, 0x80)},  // unknown
    {QColor(0x4c, 0xaf, 0x50), QColor(0x8b, 0xd4, 0x8e)},  // same
    {QColor(0x1b, 0x7e, 0x2f), QColor(0x3c, 0xc8, 0x5c)},  // same, verified
    {QColor(0xff, 0xa0, 0x00), QColor(0xff, 0xbf, 0x4d)},  // differs
    {QColor(0x42, 0x85, 0xf4), QColor(0x7c, 0xae, 0xff)},  // reading or writing
    {QColor(0xe5, 0x39, 0x35), QColor(0xff, 0x70, 0x6b)},  // missing
}};

// The source of the knowledge matters only for Same, where Verified gets its own colour; Reading
// and Writing share one mark, and the tooltip tells them apart.
MarkKind KindOf(const SlotRelation& r) {
  switch (r.mark) {
    case SlotMark::Unknown: return kUnknown;
    case SlotMark::Same: return r.how == KnownBy::Verified ? kVerified : kSame;
    case SlotMark::Differs: return kDiffers;
    case SlotMark::Reading:
    case SlotMark::Writing: return kUnderWay;
    case SlotMark::Missing: return kMissing;
  }
  // Reached only by a value outside the enum. The switch has no default, so compilers can warn
  // when an enumerator is not handled.
  return kUnknown;
}

const QIcon& MarkOf(MarkKind kind, bool dark) {
  // Built once, on the first call, and not at program start, because a QPixmap needs the
  // application object to exist. Later calls return references into this table, which lasts until
  // the program ends.
  static const auto marks = [] {
    std::array<std::array<QIcon, kKinds>, 2> made;
    for (int i = 0; i < kKinds; ++i) {
      const bool hollow = i == kUnknown || i == kUnderWay || i == kMissing;
      made[0][static_cast<std::size_t>(i)] = Mark(kMarkColours[static_cast<std::size_t>(i)].light, hollow, false);
      made[1][static_cast<std::size_t>(i)] = Mark(kMarkColours[static_cast<std::size_t>(i)].dark, hollow, true);
    }
    return made;
  }();
  return marks[dark ? 1 : 0][static_cast<std::size_t>(kind)];
}

// "received 14:02", "written 2026-12-31 09:15"
QString HowAndWhen(const SlotRelation& r) {
  // The stamp is in seconds since the epoch and is shown in local time. Today is judged at each
  // call, so a text made after midnight gains the date.
  const QDateTime at = QDateTime::fromSecsSinceEpoch(r.at);
  const bool today = at.date() == QDate::currentDate();
  return QStringLiteral("%1 %2").arg(KnownByName(r.how),
                                     at.toString(today ? QStringLiteral("hh:mm") : QStringLiteral("yyyy-MM-dd hh:mm")));
}

}  // namespace

QString RowMarkText(const SlotRelation& r) {
  switch (r.mark) {
    case SlotMark::Unknown:
      return QStringLiteral("The synthesizer's program is unknown: nothing was received from or written to it here");
    case SlotMark::Same:
      // Written means sent but not confirmed, so the sentence says so; any other source is named
      // by HowAndWhen alone.
      if (r.how == KnownBy::Written) {
        return QStringLiteral("Same as the synthesizer (%1; not read back)").arg(HowAndWhen(r));
      }
      return QStringLiteral("Same as the synthesizer (%1)").arg(HowAndWhen(r));
    case SlotMark::Differs:
      return QStringLiteral("Differs from the synthesizer (its program as %1)").arg(HowAndWhen(r));
    case SlotMark::Reading: return QStringLiteral("Being read from the synthesizer");
    case SlotMark::Writing: return QStringLiteral("Waiting to be written to the synthesizer");
    case SlotMark::Missing: return QStringLiteral("Missing: asked for, but it did not arrive (Get Missing fetches it)");
  }
  return {};
}

QString RowMarkWords(const SlotRelation& r) {
  switch (r.mark) {
    case SlotMark::Unknown: return QStringLiteral("on the synthesizer: not known");
    case SlotMark::Same:
      // Only a verified match is said to be read back; a written one is spoken as plainly the
      // same, without the tooltip's reservation.
      return r.how == KnownBy::Verified ? QStringLiteral("on the synthesizer: the same, read back")
                                        : QStringLiteral("on the synthesizer: the same");
    case SlotMark::Differs: return QStringLiteral("on the synthesizer: different");
    case SlotMark::Reading: return QStringLiteral("being read from the synthesizer");
    case SlotMark::Writing: return QStringLiteral("waiting to be written to the synthesizer");
    case SlotMark::Missing: return QStringLiteral("missing");
  }
  return {};
}

QVariant RowMarkData(const SlotRelation& relation, int role, const QPalette& palette) {
  // The caller's palette chooses the icon set at each request, so the marks follow a change of
  // theme without being rebuilt.
  if (role == Qt::DecorationRole) return MarkOf(KindOf(relation), IsDark(palette));
  if (role == Qt::ToolTipRole) return RowMarkText(relation);
  // An invalid QVariant for every other role leaves those to the caller.
  return {};
}

QString BufferRelationText(const SlotRelation& relation) {
  switch (relation.mark) {
    case SlotMark::Same: return QStringLiteral("same as the synthesizer's current sound");
    case SlotMark::Differs: return QStringLiteral("differs from the synthesizer's current sound");
    // Covers the transfer states and Missing as well as Unknown: the title gets an addition only
    // when there is a comparison to report.
    default: return {};
  }
}

}  // namespace ws::ui
