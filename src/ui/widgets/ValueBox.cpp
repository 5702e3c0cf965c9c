/*
 * Paints a number the way the style draws a spin box, and turns mouse, wheel and keys into changes
 * of the value QAbstractSlider holds. User input opens a gesture with Begin(), changes the value
 * and closes the gesture with End(), at once or when the button, key or wheel comes to rest. The
 * base class reports changes to sliderChange(), which emits valueEdited() while a gesture is open,
 * so Begin() has to run before the value moves. Typed digits wait in typed_ and leave the value
 * alone until CommitTyping(). Painting, measuring and hit-testing all start from
 * InitStyleOption(), so they agree on where the parts lie.
 */
#include "ui/widgets/ValueBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "ui/widgets/Accessibility.h"

namespace ws::ui {
namespace {
constexpr int kDragStart = 3;           // pixels the pointer moves before a press becomes a drag
constexpr int kWheelBurstMs = 400;      // a pause this long ends a wheel gesture
constexpr int kArrowRepeatDelayMs = 400;
constexpr int kArrowRepeatMs = 50;
constexpr int kWheelNotch = 120;        // angleDelta of one notch of a common wheel
constexpr double kRangePixels = 256;    // a drag over the whole range
}  // namespace

ValueBox::ValueBox(QWidget* parent) : QAbstractSlider(parent) {
  InstallAccessibleInterfaces();
  setFocusPolicy(Qt::WheelFocus);
  setOrientation(Qt::Vertical);
  setPageStep(10);
}

QString ValueBox::ShownText() const { return typing_ ? typed_ : QString::number(value()); }

void ValueBox::InitStyleOption(QStyleOptionSpinBox& option) const {
  option.initFrom(this);
  option.frame = true;
  option.buttonSymbols = QAbstractSpinBox::UpDownArrows;
  option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                       QStyle::SC_SpinBoxDown;
  option.stepEnabled = {};
  // An arrow is enabled while a step that way is possible: at 127 in a range of 0 to 127 the down
  // arrow alone is.
  if (isEnabled() && value() < maximum()) option.stepEnabled |= QAbstractSpinBox::StepUpEnabled;
  if (isEnabled() && value() > minimum()) option.stepEnabled |= QAbstractSpinBox::StepDownEnabled;
  if (pressed_ == Part::Up || pressed_ == Part::Down) {
    option.activeSubControls = pressed_ == Part::Up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    option.state |= QStyle::State_Sunken;
  }
}

QSize ValueBox::sizeHint() const {
  // An empty hint_ means not measured yet. A change of range, font or style empties it again.
  if (hint_.isEmpty()) {
    // The style may set the font when it polishes the widget, so this comes before the font is
    // measured.
    ensurePolished();
    // As a spin box measures itself: the wider end of the range with a space, and the cursor.
    const QFontMetrics fm = fontMetrics();
    const int text = WidestTextWidth();
    QStyleOptionSpinBox option;
    InitStyleOption(option);
    const QSize contents(text + fm.horizontalAdvance(QLatin1Char(' ')) + 2, fm.height());
    hint_ = style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, this);
    // A style (a style sheet's, whose box ignores the text it is given) may leave the value's
    // field smaller than the text: the box grows until the widest value fits the field it is
    // drawn in.
    option.rect = QRect(QPoint(), hint_);
    // With a text 30 pixels wide and a field of 22, the hint grows by 8. A field already large
    // enough adds nothing.
    const QSize field = TextField(option).size();
    hint_ += QSize(std::max(0, text - field.width()), std::max(0, fm.height() - field.height()));
  }
  return hint_;
}

int ValueBox::WidestTextWidth() const {
  const QFontMetrics fm = fontMetrics();
  return std::max(fm.horizontalAdvance(QString::number(minimum())), fm.horizontalAdvance(QString::number(maximum())));
}

QRect ValueBox::ValueField() const {
  QStyleOptionSpinBox option;
  InitStyleOption(option);
  return TextField(option);
}

QRect ValueBox::TextField(const QStyleOptionSpinBox& option) const {
  return style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this).adjusted(1, 0, -2, 0);
}

// Every value of the range must show whole: the box never goes below its size hint.
QSize ValueBox::minimumSizeHint() const { return sizeHint(); }

double ValueBox::PixelsPerStep(bool fine) const {
  // Both lower bounds of 1 keep the divisions from dividing by zero, for a range of one value or a
  // single step of 0. A range of 0 to 128 in steps of 1 gives 2 pixels a step, 8 when fine; 0 to
  // 1000 would give 0.256 and is held at 1.
  const int steps = std::max(1, (maximum() - minimum()) / std::max(1, singleStep()));
  const double normal = std::clamp(kRangePixels / steps, 1.0, 8.0);
  return fine ? 4 * normal : normal;
}

void ValueBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSpinBox option;
  InitStyleOption(option);
  style()->drawComplexControl(QStyle::CC_SpinBox, &option, &painter, this);
  const QRect field = TextField(option);
  QRect text = field;
  if (typing_) {
    // The caret sits at the right, after the number being typed.
    const int caret = field.right();
    painter.fillRect(QRect(caret, field.top() + 2, 1, field.height() - 4), palette().color(QPalette::Text));
    // QRect's right edge is inclusive, so this leaves one clear pixel between the number and the
    // caret.
    text.setRight(caret - 2);
  }
  style()->drawItemText(&painter, text, Qt::AlignRight | Qt::AlignVCenter, palette(), isEnabled(),
                        ShownText(), QPalette::Text);
}

ValueBox::Part ValueBox::PartAt(QPoint position) const {
  QStyleOptionSpinBox option;
  InitStyleOption(option);
  // The arrows are tested first because they lie inside rect(), which would otherwise claim them
  // for the value. The frame counts as part of the value.
  if (style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this).contains(position)) {
    return Part::Up;
  }
  if (style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, this).contains(position)) {
    return Part::Down;
  }
  return rect().contains(position) ? Part::Value : Part::None;
}

// Continues a gesture of the same kind silently and ends one of another kind first, so started and
// finished signals come in pairs and do not nest.
void ValueBox::Begin(Gesture gesture) {
  if (gesture_ == gesture) return;
  End();
  gesture_ = gesture;
  emit editStarted();
}

void ValueBox::End() {
  if (gesture_ == Gesture::None) return;
  // Cleared before the signal, so a value that a listener sets in answer to editFinished() does
  // not count as the user's.
  gesture_ = Gesture::None;
  wheelBurst_.stop();
  wheelRemainder_ = 0;
  emit editFinished();
}

// Setting the value the box already has still emits the started and finished pair, with no
// valueEdited() between them.
void ValueBox::SetEdited(int newValue) {
  Begin(Gesture::Set);
  setValue(newValue);
  End();
}

void ValueBox::sliderChange(SliderChange change) {
  QAbstractSlider::sliderChange(change);
  if (change == SliderRangeChange) {
    hint_ = QSize();
    updateGeometry();
  }
  // Until this runs, value() can be new while settledValue_ is old; SetQuietly() looks for that
  // difference.
  if (change == SliderValueChange) settledValue_ = value();
  // Inside a gesture every change is the user's.
  if (change == SliderValueChange && gesture_ != Gesture::None) emit valueEdited(value());
}

void ValueBox::ArrowPressed(Part arrow) {
  End();  // each press of an arrow is a gesture of its own
  pressed_ = arrow;
  Begin(Gesture::Arrow);
  const SliderAction step = arrow == Part::Up ? SliderSingleStepAdd : SliderSingleStepSub;
  triggerAction(step);
  // The first step is already taken. The next comes after 400 ms, then one each 50 ms until
  // mouseReleaseEvent() clears the action.
  setRepeatAction(step, kArrowRepeatDelayMs, kArrowRepeatMs);
  update();
}

void ValueBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // Commits the typed number as a gesture of its own, so the press then works from the new value.
  if (typing_) CommitTyping();
  event->accept();
  if (event->modifiers() & Qt::ControlModifier) {
    SetEdited(defaultValue_);
    return;
  }
  const Part part = PartAt(event->position().toPoint());
  if (part == Part::Up || part == Part::Down) {
    ArrowPressed(part);
    return;
  }
  // No gesture begins yet: a click that does not move the pointer far enough emits nothing.
  pressed_ = Part::Value;
  dragging_ = false;
  anchorValue_ = value();
  anchorY_ = event->position().y();
  lastY_ = anchorY_;
  anchorFine_ = (event->modifiers() & Qt::ShiftModifier) != 0;
}

void ValueBox::mouseMoveEvent(QMouseEvent* event) {
  if (pressed_ != Part::Value || !(event->buttons() & Qt::LeftButton)) return;
  const double y = event->position().y();
  if (!dragging_) {
    if (std::abs(y - anchorY_) < kDragStart) return;
    dragging_ = true;
    Begin(Gesture::Drag);
    setSliderDown(true);
    setCursor(Qt::SizeVerCursor);
  }
  const bool fine = (event->modifiers() & Qt::ShiftModifier) != 0;
  // Without a new anchor, 40 pixels up at 2 pixels a step (20 steps) would shrink to 5 steps as
  // soon as Shift made it 8.
  if (fine != anchorFine_) {
    // A change of pace starts from where the pointer last was, so the value does not jump.
    anchorValue_ = value();
    anchorY_ = lastY_;
    anchorFine_ = fine;
  }
  lastY_ = y;
  // Counted from the anchor and not from the last move, so fractions of a step are not lost
  // between events. Heights grow downwards, hence anchor minus pointer; trunc() treats both
  // directions alike.
  const double steps = std::trunc((anchorY_ - y) / PixelsPerStep(fine));
  const long target = anchorValue_ + static_cast<long>(steps) * singleStep();
  // The anchor stays put when the target is clamped, so a pointer dragged past the end of the
  // range has to come back the same way before the value moves.
  setSliderPosition(static_cast<int>(std::clamp<long>(target, minimum(), maximum())));
}

void ValueBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (dragging_) {
    dragging_ = false;
    // Before End(), because with tracking off the base class applies the dragged position here,
    // and that change belongs to the drag.
    setSliderDown(false);
    unsetCursor();
  }
  if (pressed_ == Part::Up || pressed_ == Part::Down) setRepeatAction(SliderNoAction);
  pressed_ = Part::None;
  if (gesture_ == Gesture::Drag || gesture_ == Gesture::Arrow) End();
  update();
}

void ValueBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Part part = PartAt(event->position().toPoint());
  // On an arrow the second click is one more step, as on a spin box.
  if (part == Part::Up || part == Part::Down) {
    ArrowPressed(part);
    return;
  }
  // The first click's release left pressed_ at None, so moving the pointer after the double-click
  // starts no drag.
  SetEdited(defaultValue_);
}

void ValueBox::wheelEvent(QWheelEvent* event) {
  if (typing_) CommitTyping();
  const QPoint delta = event->angleDelta();
  wheelRemainder_ += delta.y() != 0 ? delta.y() : delta.x();
  // Small deltas of a fine wheel or touchpad add up: three of 50 make 150, which is one notch with
  // 30 left over. Division towards zero does the same for negative turns.
  const int notches = wheelRemainder_ / kWheelNotch;
  wheelRemainder_ -= notches * kWheelNotch;
  // Accepted even without a full notch, so a scroll area around the box does not scroll instead.
  event->accept();
  if (notches == 0) return;
  Begin(Gesture::Wheel);
  // Each full notch restarts the pause, and timerEvent() ends the gesture when it runs out.
  wheelBurst_.start(kWheelBurstMs, this);
  const int step = (event->modifiers() & Qt::ControlModifier) ? pageStep() : singleStep();
  const long target = static_cast<long>(value()) + static_cast<long>(notches) * step;
  setValue(static_cast<int>(std::clamp<long>(target, minimum(), maximum())));
}

void ValueBox::timerEvent(QTimerEvent* event) {
  if (event->timerId() == wheelBurst_.timerId()) {
    End();
    return;
  }
  // The base class's own timer, which repeats a held arrow, arrives here too.
  QAbstractSlider::timerEvent(event);
}

void ValueBox::StartTyping(QChar first) {
  typing_ = true;
  typed_ = first;
  update();
}

void ValueBox::CommitTyping() {
  typing_ = false;
  bool ok = false;
  const int typed = typed_.toInt(&ok);
  // Typing is over before the value is set, so a listener that asks ShownText() gets the value and
  // not the typed text.
  typed_.clear();
  // A lone minus or a number too large for an int fails to convert and leaves the value as it was.
  // In a range of 0 to 127, a typed 200 becomes 127.
  if (ok) SetEdited(std::clamp(typed, minimum(), maximum()));
  update();
}

void ValueBox::CancelTyping() {
  typing_ = false;
  typed_.clear();
  update();
}

void ValueBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
  const bool minus = key == Qt::Key_Minus && minimum() < 0;
  if (typing_) {
    // Room for the longest number of the range.
    const int longest = static_cast<int>(std::max(QString::number(minimum()).size(), QString::number(maximum()).size()));
    // For -64 to 63 there is room for three characters, so 100 can be typed too; the commit clamps
    // it to 63.
    if (digit && typed_.size() < longest) {
      typed_ += QChar(u'0' + (key - Qt::Key_0));
      update();
      return;
    }
    switch (key) {
      case Qt::Key_Return:
      case Qt::Key_Enter: CommitTyping(); return;
      case Qt::Key_Escape: CancelTyping(); return;
      case Qt::Key_Backspace:
        typed_.chop(1);
        if (typed_.isEmpty()) CancelTyping();
        update();
        return;
      default:
        if (digit || minus) return;  // no room, or a sign after the first character
        // Another key commits the number and then does its own work: 50 followed by Up gives 50 as
        // one gesture and 51 as the next.
        CommitTyping();
        break;
    }
  } else if (digit || minus) {
    StartTyping(minus ? QLatin1Char('-') : QChar(u'0' + (key - Qt::Key_0)));
    return;
  }
  SliderAction action = SliderNoAction;
  switch (key) {
    case Qt::Key_Up: action = SliderSingleStepAdd; break;
    case Qt::Key_Down: action = SliderSingleStepSub; break;
    case Qt::Key_PageUp: action = SliderPageStepAdd; break;
    case Qt::Key_PageDown: action = SliderPageStepSub; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: event->ignore(); return;
  }
  // A held key's auto-repeat continues the gesture its first press began.
  Begin(Gesture::Key);
  triggerAction(action);
}

void ValueBox::keyReleaseEvent(QKeyEvent* event) {
  // While a key is held, some platforms send a release before each repeated press; those must not
  // split the gesture.
  if (!event->isAutoRepeat() && gesture_ == Gesture::Key) End();
  QAbstractSlider::keyReleaseEvent(event);
}

void ValueBox::focusOutEvent(QFocusEvent* event) {
  if (typing_) CommitTyping();
  // The key's release would go to the widget that has the focus now. Drags and held arrows stay
  // open, since the pressed mouse button still reports its release here.
  if (gesture_ == Gesture::Key || gesture_ == Gesture::Wheel) End();
  QAbstractSlider::focusOutEvent(event);
}

void ValueBox::changeEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
      hint_ = QSize();
      updateGeometry();
      break;
    case QEvent::EnabledChange:
      // A disabled widget gets no more mouse or key input, so an open gesture might never see its
      // end. The typed number is dropped, not committed.
      if (!isEnabled()) {
        CancelTyping();
        End();
      }
      break;
    default: break;
  }
  QAbstractSlider::changeEvent(event);
}

}  // namespace ws::ui
