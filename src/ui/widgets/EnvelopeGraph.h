#pragma once
// The envelope graph: attack, decay, sustain and release drawn as a filled polyline of five
// points over fixed axes, edited by dragging the points. The four value boxes stay the editing
// state; the graph reads them to draw and writes them while a point is dragged. Shift drags
// in fine steps, a quarter of the pointer's travel, as the value boxes do.
//
// From the keyboard: 1..4 (or Ctrl+Left/Right) select a point, the arrow keys move it (Shift: ten
// at a time): Left/Right the attack, decay or release it stands for, Up/Down the sustain level.
// Each key is an edit of the value box the point moves, as if typed there.

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <array>

class QAbstractSlider;

namespace ws::ui {

struct EnvelopeColours {
  QColor series;                 // the line and point 0
  std::array<QColor, 4> points;  // points 1..4
  QColor area;                   // under the line
};
// One set for a light palette, one for a dark.
struct EnvelopeColourPair {
  EnvelopeColours light;
  EnvelopeColours dark;
};
EnvelopeColourPair AmpEnvelopeColours();  // lime line, greens
EnvelopeColourPair ModEnvelopeColours();  // red line, reds

class EnvelopeGraph : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 170;
  static constexpr int kHeight = 79;
  // The fixed axes, in envelope units.
  static constexpr double kXMin = -5, kXMax = 517, kYMin = -5, kYMax = 132;

  EnvelopeGraph(QAbstractSlider* attack, QAbstractSlider* decay, QAbstractSlider* sustain, QAbstractSlider* release,
                const EnvelopeColourPair& colours, QWidget* parent);

  // The five points for the given values: (0,0), (A+1,127), (A+D+1,S), (A+D+130,S), (A+D+R+130,0).
  static std::array<QPointF, 5> EnvelopePoints(int a, int d, int s, int r);

  // Rebuilds the drawn points from the value boxes and repaints.
  void Draw();
  const std::array<QPointF, 5>& Series() const { return series_; }
  // The colours for the palette the graph paints on.
  const EnvelopeColours& Colours() const;

  // Axis mapping between widget pixels and envelope units.
  QPointF ToValue(QPointF pixel) const;
  QPointF ToPixel(QPointF value) const;
  // The point under a pixel position (marker radius), or -1.
  int PointAt(QPointF pixel) const;

  // The value box a point stands for, for a menu on it: 1 attack, 2 decay, 3 sustain, 4 release;
  // null for any other index.
  QAbstractSlider* PointControl(int index) const;

  // "Attack point", "Decay point", "Sustain point", "Release point" for 1..4.
  static QString PointName(int index);
  // The point the keys move, 1..4.
  int SelectedPoint() const { return selected_; }
  void SelectPoint(int index);
  // Moves the selected point by `time` steps right and `level` steps up, as the user.
  void MoveSelected(int time, int level);

  // Half the width of a drawn point.
  static constexpr double kHandleRadius = 4.5;

  // 0 while no point is held, else the index of the point being dragged (only 1..4 move).
  int DragPoint() const { return dragPoint_; }
  void PressPoint(int index);
  // Moves the held point to a position in envelope units.
  void DragTo(QPointF value);
  void Release() { dragPoint_ = 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QAbstractSlider* attack_;
  QAbstractSlider* decay_;
  QAbstractSlider* sustain_;
  QAbstractSlider* release_;
  EnvelopeColourPair colours_;
  std::array<QPointF, 5> series_{};
  int dragPoint_ = 0;
  int selected_ = 1;
  // Where the held point goes: anchorTarget_ plus the pointer's travel from anchorPointer_,
  // at the pace in force. A change of pace re-anchors, so the point does not jump.
  QPointF anchorPointer_;
  QPointF anchorTarget_;
  QPointF lastPointer_;
  QPointF lastTarget_;
  bool fine_ = false;
};

}  // namespace ws::ui
