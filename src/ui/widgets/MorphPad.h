#pragma once
// A square to drag a point across, from corner A at the top left (0, 0) to D at the bottom right
// (1, 1), the corners' names drawn in them. The arrow keys move the point a tenth at a time
// (Shift: a hundredth). Sounds dropped on the pad go to the corner nearest the drop.

#include <QWidget>

#include <array>

#include <QMimeData>

namespace ws::ui {

class MorphPad : public QWidget {
  Q_OBJECT

 public:
  explicit MorphPad(QWidget* parent = nullptr);

  double X() const { return x_; }
  double Y() const { return y_; }
  void SetPoint(double x, double y);
  // The point moved by the user (a click, a key, a screen reader): also told to the
  // accessibility tree, which a point set by the program is not.
  void MoveByUser(double x, double y);
  // 0 A, 1 B, 2 C, 3 D.
  void SetCornerName(int corner, const QString& name);

  QSize sizeHint() const override { return {320, 320}; }

 signals:
  void moved(double x, double y);
  // Something was dropped nearest to `corner` (1..3: A is the editor's).
  void droppedOnCorner(int corner, const QMimeData* mime);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QRectF Square() const;
  void MoveTo(QPointF at);

  double x_ = 0.5;
  double y_ = 0.5;
  std::array<QString, 4> names_;
};

}  // namespace ws::ui
