#pragma once
// A small keyboard under the editor: two octaves and a C from the computer keyboard's base note,
// the notes held shown pressed; a click plays a note until the mouse button is released.

#include <QWidget>

#include <optional>

namespace ws {
class PlayedNotes;
}

namespace ws::ui {

class KeyboardStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kKeys = 25;

  KeyboardStrip(PlayedNotes& notes, QWidget* parent = nullptr);

  void SetBase(int note);
  int Base() const { return base_; }
  void SetVelocity(int velocity) { velocity_ = velocity; }
  // The note under a point of the strip, black keys first; none outside it.
  std::optional<int> NoteAt(QPoint point) const;
  QSize sizeHint() const override;
  // "C3", "F#3": a note as the keys are named.
  static QString NoteName(int note);
  bool IsHeld(int note) const;
  QRectF KeyRect(int note) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PlayedNotes& notes_;
  int base_ = 48;
  int velocity_ = 100;
  std::optional<int> clicked_;
};

}  // namespace ws::ui
