#pragma once
// The value box: one painted widget for a number in a range, in place of a spin box with its
// line edit, so a hundred of them build and paint quickly. It looks like a compact spin box (the
// value right-aligned, two little step arrows) and takes:
//  - a vertical drag on the value: up raises it; Shift drags in fine steps;
//  - the wheel (Ctrl: page steps), Up/Down, PageUp/PageDown, Home/End;
//  - a typed number: Enter or leaving the box commits it, Escape cancels;
//  - a double-click or a Ctrl+click: back to the default value;
//  - a click on a step arrow, repeating while held.
// Its accessible interface (widgets/Accessibility.h) is a spin button with its range and the
// value as shown.
//
// Each user gesture is bracketed by editStarted() and editFinished() (a drag from press to
// release, a held key with its auto-repeat, a wheel burst, a held arrow, one typed or default
// value), and every value change inside one also emits valueEdited(), so a listener can merge a
// whole drag into one step. Values set by the program emit valueChanged() only.

#include <QAbstractSlider>
#include <QBasicTimer>
#include <QString>

class QStyleOptionSpinBox;

namespace ws::ui {

class ValueBox : public QAbstractSlider {
  Q_OBJECT

 public:
  explicit ValueBox(QWidget* parent = nullptr);

  int DefaultValue() const { return defaultValue_; }
  void SetDefaultValue(int value) { defaultValue_ = value; }
  // What the box shows: the value, or the number being typed.
  QString ShownText() const;
  bool IsTyping() const { return typing_; }
  // True while a value the program set (a Get All, Live, an incoming dump) is being told about,
  // before the box has taken it in: such a change is not announced (see widgets/Accessibility.h).
  bool SetQuietly() const { return gesture_ == Gesture::None && value() != settledValue_; }

  // One value set by the user as a gesture of its own (a typed value, a screen reader's).
  void SetEdited(int value);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Where the value is drawn, at the box's present size.
  QRect ValueField() const;

  // Vertical drag distance for one step: the whole range in about 256 pixels, between 1 and 8
  // pixels a step; fine steps (Shift) take four times as far.
  double PixelsPerStep(bool fine) const;

 signals:
  void editStarted();
  void valueEdited(int value);
  void editFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void sliderChange(SliderChange change) override;

 private:
  enum class Gesture { None, Drag, Arrow, Key, Wheel, Set };
  enum class Part { None, Value, Up, Down };

  void InitStyleOption(QStyleOptionSpinBox& option) const;
  // The width of the widest value of the range in the box's font.
  int WidestTextWidth() const;
  // Where the value is drawn in a box of `option`'s rectangle.
  QRect TextField(const QStyleOptionSpinBox& option) const;
  Part PartAt(QPoint position) const;
  void Begin(Gesture gesture);
  void End();
  void StartTyping(QChar first);
  void CommitTyping();
  void CancelTyping();
  void ArrowPressed(Part arrow);

  int defaultValue_ = 0;
  int settledValue_ = 0;  // the value as of the last change the box took in
  Gesture gesture_ = Gesture::None;
  Part pressed_ = Part::None;
  bool dragging_ = false;
  // The drag's anchor: the value and pointer height where it last started or changed its pace.
  int anchorValue_ = 0;
  double anchorY_ = 0;
  bool anchorFine_ = false;
  double lastY_ = 0;
  int wheelRemainder_ = 0;  // eighths of a degree not yet turned into a step
  QBasicTimer wheelBurst_;  // a wheel gesture ends when the wheel has rested this long
  bool typing_ = false;
  QString typed_;
  mutable QSize hint_;
};

}  // namespace ws::ui
