/*
 * Turns control changes from MIDI into edits of the program's controls and keeps the table of
 * which controller moves which control. Every channel message goes to Take, which either completes
 * a pending Learn or looks up the binding, checks the lock and the gate, and hands the widget to
 * Move. Bindings name a control by text while menus and locks use its row, so ControlName and
 * RowOf translate between the two. When the table changes, it is stored first, then shown by the
 * marks, then announced with bindingsChanged.
 */
#include "ui/play/MidiLearn.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "model/Flavour.h"
#include "model/ParameterMap.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/editor/ParameterPanel.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/explore/GroupLocks.h"
#include "ui/common/Preferences.h"
#include "ui/editor/UndoControls.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {

constexpr int kGestureEndMs = 500;

// The flavour's letter is part of the key, so each flavour reads and writes its own bindings.
QString BindingsKey() {
  return QStringLiteral("midi/controllers-%1").arg(QChar::fromLatin1(FlavourLetter(EngineFlavour())));
}

// The name a binding keeps for the control of a program field: "udFltFreq".
QString ControlName(std::size_t row) {
  // The view brings its own length, so nothing here relies on a terminating zero. `row` must be
  // below kProgramFieldCount.
  const std::string_view name = kProgramFields[row].control;
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Channels count from 0 in a binding and from 1 in what the user reads: channel 0 becomes "on
// channel 1".
QString Described(const ControllerBinding& b) {
  return QStringLiteral("Controller %1 on channel %2").arg(b.controller).arg(b.channel + 1);
}

// The small mark in a bound control's top left corner; clicks go through it.
class BindingMark : public QWidget {
 public:
  explicit BindingMark(QWidget* control) : QWidget(control) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("ControllerMark"));
    setFixedSize(6, 6);
    move(1, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawEllipse(rect());
  }
};

}  // namespace

MidiLearn::MidiLearn(const ProgramControlSet& controls, Session& session, GroupLocks& locks, UndoControls& undo,
                     const CommandGate& gate, StatusLine& status, QObject* parent)
    : QObject(parent), program_(controls), session_(session), locks_(locks), undo_(undo), gate_(gate), status_(status) {
  gestureEnd_.setSingleShot(true);
  gestureEnd_.setInterval(kGestureEndMs);
  connect(&gestureEnd_, &QTimer::timeout, this, &MidiLearn::EndGesture);
  locks_.SetMenuExtension([this](QMenu& menu, std::size_t row) { AddMenuItems(menu, row); });
  connect(&session_.Midi(), &MidiService::channelMessage, this,
          [this](const ChannelMessage& m, bool) { Take(m); });
  ControllerBindings::Kept kept = ControllerBindings::ReadKept(Preferences().value(BindingsKey()).toByteArray());
  bindings_ = std::move(kept.bindings);
  if (!kept.dropped.empty()) {
    // Said once: what is kept from now on holds only what could be read.
    QStringList dropped;
    for (const std::string& d : kept.dropped) dropped << QString::fromStdString(d);
    status_.Show(QStringLiteral("MIDI learn dropped kept controller bindings it could not read: %1").arg(dropped.join(QStringLiteral("; "))));
    Remember();
  }
  for (EnvelopeGraph* graph : {program_.ampGraph, program_.modGraph}) {
    if (graph != nullptr) graph->installEventFilter(this);
  }
  ShowMarks();
}

bool MidiLearn::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
  auto* graph = static_cast<EnvelopeGraph*>(watched);
  const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
  // From the keyboard, the menu is the selected point's.
  const int point = menuEvent->reason() == QContextMenuEvent::Keyboard ? graph->SelectedPoint() : graph->PointAt(menuEvent->pos());
  QWidget* box = graph->PointControl(point);
  const auto& controls = program_.controls;
  const auto found = std::find(controls.begin(), controls.end(), box);
  // The null test is needed even after a hit: `controls` can hold null entries, and a null box
  // would match the first of them.
  if (box == nullptr || found == controls.end()) return QObject::eventFilter(watched, event);
  // popup() returns at once, so the menu has to outlive this call; it deletes itself when it
  // closes.
  auto* menu = new QMenu(graph);
  menu->setObjectName(QStringLiteral("EnvelopePointMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A control's position in `controls` is its row in the program's fields.
  AddMenuItems(*menu, static_cast<std::size_t>(found - controls.begin()));
  menu->popup(menuEvent->reason() == QContextMenuEvent::Keyboard
                  ? graph->mapToGlobal(graph->ToPixel(graph->Series()[static_cast<std::size_t>(point)]).toPoint())
                  : menuEvent->globalPos());
  return true;
}

MidiLearn::~MidiLearn() {
  // The extension and an open gesture both lead back to this object, so the locks and the undo
  // controls must still exist here.
  locks_.SetMenuExtension({});
  EndGesture();
}

void MidiLearn::SetBindings(ControllerBindings bindings) {
  bindings_ = std::move(bindings);
  Remember();
  ShowMarks();
  emit bindingsChanged();
}

// Empty for a name no program field has, which a kept binding may carry; callers then skip it or
// show the bare name.
std::optional<std::size_t> MidiLearn::RowOf(const QString& control) const {
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    if (ControlName(row) == control) {
      return row;
    }
  }
  return std::nullopt;
}

QString MidiLearn::CaptionOf(const QString& control) const {
  const std::optional<std::size_t> row = RowOf(control);
  QWidget* widget = row ? program_.controls[*row] : nullptr;
  const QString caption = widget ? ProgramControlCaption(widget) : QString();
  return caption.isEmpty() ? control : caption;
}

void MidiLearn::AddMenuItems(QMenu& menu, std::size_t row) {
  const QString control = ControlName(row);
  menu.addSeparator();
  if (const std::optional<ControllerBinding> bound = bindings_.BindingOf(control)) {
    menu.addAction(Described(*bound))->setEnabled(false);
    connect(menu.addAction(QStringLiteral("Forget controller")), &QAction::triggered, this, [this, row] { Forget(row); });
  }
  connect(menu.addAction(QStringLiteral("Learn controller")), &QAction::triggered, this, [this, row] { Learn(row); });
}

// Waits without a time limit; a second call before the controller moves simply replaces the
// awaited row.
void MidiLearn::Learn(std::size_t row) {
  learning_ = row;
  const QString control = ControlName(row);
  status_.Show(QStringLiteral("Move a knob or fader of the controller: it will move %1.").arg(CaptionOf(control)));
}

void MidiLearn::Forget(std::size_t row) {
  const QString control = ControlName(row);
  bindings_.Forget(control);
  Remember();
  ShowMarks();
  emit bindingsChanged();
}

// Anything but a control change (status 0xB0) is ignored, and so are the numbers above the
// bindable ones, which MIDI reserves for channel mode messages.
void MidiLearn::Take(const ChannelMessage& m) {
  if (m.Kind() != 0xB0 || m.bytes[1] > kLastBindableController) return;
  const int channel = m.Channel(), controller = m.bytes[1], value = m.bytes[2];
  if (learning_) {
    // Cleared before the signal goes out, so a slot that asks Learning() already hears no. The
    // message that binds does not move the control.
    const std::size_t row = *std::exchange(learning_, std::nullopt);
    const QString control = ControlName(row);
    bindings_.Bind(channel, controller, control);
    Remember();
    ShowMarks();
    emit bindingsChanged();
    status_.Show(QStringLiteral("%1 moves %2.").arg(Described({channel, controller, control}), CaptionOf(control)));
    return;
  }
  const std::optional<QString> control = bindings_.ControlOf(channel, controller);
  if (!control) return;
  const std::optional<std::size_t> row = RowOf(*control);
  QWidget* widget = row ? program_.controls[*row] : nullptr;
  if (widget == nullptr) return;
  if (locks_.Locked(*row)) {
    SayOnce(QStringLiteral("Controller %1 moves nothing: %2 is locked.").arg(controller).arg(CaptionOf(*control)));
    return;
  }
  if (!widget->isEnabled() || !gate_.MayChangeLibrary()) {
    SayOnce(QStringLiteral("Controller %1 moves nothing while a transfer holds the editor.").arg(controller));
    return;
  }
  // After a move that worked, the same refusal counts as news again and is shown the next time.
  lastSaid_.clear();
  Move(widget, value);
}

// A turning knob sends a stream of messages, each refused for the same reason. Only the last text
// is remembered, so two refused controllers turned in alternation are each reported again.
void MidiLearn::SayOnce(const QString& why) {
  if (why == lastSaid_) return;
  lastSaid_ = why;
  status_.Show(why);
}

void MidiLearn::Move(QWidget* control, int value) {
  // Another control ends the earlier gesture first, and the new one begins before its value
  // changes, so the change falls inside it.
  if (gesture_ != control) {
    EndGesture();
    gesture_ = control;
    undo_.BeginGesture(control);
  }
  // Starting a running timer restarts it: with messages at 0, 300 and 700 ms the gesture ends at
  // 1200 ms.
  gestureEnd_.start();
  if (auto* box = qobject_cast<ValueBox*>(control)) {
    box->setValue(ControlValueFor(value, box->minimum(), box->maximum()));
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    // An empty list is left out because its last index would be -1.
    if (list->count() > 0) list->setCurrentIndex(ControlValueFor(value, 0, list->count() - 1));
  } else if (auto* check = qobject_cast<QAbstractButton*>(control); check && check->isCheckable()) {
    // The upper half of the range switches on: 63 is off, 64 is on.
    check->setChecked(value >= 64);
  }
}

void MidiLearn::EndGesture() {
  gestureEnd_.stop();
  // Does nothing without an open gesture, so the timer, Move and the destructor can all call it.
  if (QWidget* control = std::exchange(gesture_, nullptr)) undo_.EndGesture(control);
}

void MidiLearn::Remember() const { Preferences().setValue(BindingsKey(), bindings_.ToJson()); }

// Rebuilds every mark from the table. The old tooltips are restored before new ones are made;
// otherwise the saved text would already contain a controller line, and these would pile up with
// each change.
void MidiLearn::ShowMarks() {
  for (auto& [control, mark] : marks_) {
    delete mark;
    control->setToolTip(control->property("toolTipBeforeBinding").toString());
  }
  marks_.clear();
  for (const ControllerBinding& b : bindings_.All()) {
    const std::optional<std::size_t> row = RowOf(b.control);
    QWidget* control = row ? program_.controls[*row] : nullptr;
    // A binding without a widget here gets no mark but stays in the table.
    if (control == nullptr) continue;
    auto* mark = new BindingMark(control);
    // A child added to a parent that is already visible stays hidden until it is shown.
    mark->show();
    marks_[control] = mark;
    control->setProperty("toolTipBeforeBinding", control->toolTip());
    const QString tip = control->toolTip();
    control->setToolTip(tip.isEmpty() ? Described(b) : QStringLiteral("%1\n%2").arg(tip, Described(b)));
  }
}

}  // namespace ws::ui
