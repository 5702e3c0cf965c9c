/*
 * Draws a four-stage envelope and lets mouse and keyboard edit it, with the values themselves held
 * by four external sliders. An edit sets a slider, whose valueChanged signal runs Draw, which
 * rebuilds series_ from all four and schedules a repaint, so typed, dragged and keyed changes end
 * in the same picture. Mouse input goes from pixels to value coordinates, then to a drag target
 * and into the sliders; hit testing and painting go the other way. The selected point, which the
 * keys move, is kept apart from the dragged point and ranges over 1 to 4, while index 0 is the
 * fixed origin.
 */
#include "ui/widgets/EnvelopeGraph.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QAbstractSlider>

#include <algorithm>
#include <cmath>

#include "ui/widgets/Accessibility.h"
#include "ui/widgets/Theme.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {
namespace {
// In pixels, since PointAt measures on screen and not in value units.
constexpr double kHitRadius = 8.0;
constexpr double kFinePace = 0.25;
}  // namespace

// On a dark window the area is a darker grey and the line and points lighter, so the darkest
// point still stands out from the area.
EnvelopeColourPair AmpEnvelopeColours() {
  return {{QColor(0, 255, 0),
           {QColor(0, 128, 0), QColor(0, 160, 0), QColor(0, 212, 0), QColor(0, 255, 0)},
           QColor(128, 128, 128)},
          {QColor(120, 255, 120),
           {QColor(64, 184, 64), QColor(84, 208, 84), QColor(104, 232, 104), QColor(120, 255, 120)},
           QColor(84, 86, 90)}};
}

// Both palettes list the light window's colours first, then the dark window's. The four point
// colours run from attack to release, darkest first, and the last equals the line's colour.
EnvelopeColourPair ModEnvelopeColours() {
  return {{QColor(255, 0, 0),
           {QColor(128, 0, 0), QColor(160, 0, 0), QColor(212, 0, 0), QColor(255, 0, 0)},
           QColor(128, 128, 128)},
          {QColor(255, 120, 112),
           {QColor(200, 72, 64), QColor(224, 92, 84), QColor(240, 108, 100), QColor(255, 120, 112)},
           QColor(84, 86, 90)}};
}

// Looked up at each paint, so a changed palette takes effect with the next repaint.
const EnvelopeColours& EnvelopeGraph::Colours() const {
  return IsDark(palette()) ? colours_.dark : colours_.light;
}

// The four sliders must exist before the graph: they are connected and read right here, and the
// raw pointers are used by later edits.
EnvelopeGraph::EnvelopeGraph(QAbstractSlider* attack, QAbstractSlider* decay, QAbstractSlider* sustain,
                             QAbstractSlider* release, const EnvelopeColourPair& colours, QWidget* parent)
    : QWidget(parent),
      attack_(attack),
      decay_(decay),
      sustain_(sustain),
      release_(release),
      colours_(colours) {
  InstallAccessibleInterfaces();
  setFixedSize(kWidth, kHeight);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Any change of the four values, typed or set, redraws the graph.
  for (QAbstractSlider* box : {attack_, decay_, sustain_, release_}) {
    connect(box, &QAbstractSlider::valueChanged, this, &EnvelopeGraph::Draw);
  }
  // Fills series_ before the first paint or hit test can read it.
  Draw();
}

// With A = 10, D = 20, S = 64, R = 30 the points are (0, 0), (11, 127), (31, 64), (160, 64) and
// (190, 0). The sustain stretch is always 129 wide, as sustain has a level but no time. With times
// up to 127 the last point reaches x = 511 at most.
std::array<QPointF, 5> EnvelopeGraph::EnvelopePoints(int a, int d, int s, int r) {
  return {QPointF(0, 0), QPointF(a + 1, 127), QPointF(a + d + 1, s), QPointF(a + d + 130, s),
          QPointF(a + d + r + 130, 0)};
}

void EnvelopeGraph::Draw() {
  series_ = EnvelopePoints(attack_->value(), decay_->value(), sustain_->value(), release_->value());
  update();
}

// Inverse of ToPixel. The y axis is flipped, because pixels count downwards and levels upwards.
QPointF EnvelopeGraph::ToValue(QPointF pixel) const {
  const double x = kXMin + pixel.x() * (kXMax - kXMin) / width();
  const double y = kYMin + (height() - pixel.y()) * (kYMax - kYMin) / height();
  return {x, y};
}

QPointF EnvelopeGraph::ToPixel(QPointF value) const {
  const double x = (value.x() - kXMin) * width() / (kXMax - kXMin);
  const double y = height() - (value.y() - kYMin) * height() / (kYMax - kYMin);
  return {x, y};
}

QAbstractSlider* EnvelopeGraph::PointControl(int index) const {
  switch (index) {
    case 1: return attack_;
    case 2: return decay_;
    case 3: return sustain_;
    case 4: return release_;
    default: return nullptr;
  }
}

int EnvelopeGraph::PointAt(QPointF pixel) const {
  // Coinciding points (D = 0 with S = 127, R = 0) resolve to the later one, which is drawn on
  // top and is the one that pulls the envelope open again.
  int best = -1;
  // Starting at the radius makes it the limit as well: a point exactly 8 pixels away still counts,
  // and -1 comes back when none is that near.
  double bestDistance = kHitRadius;
  for (int i = 0; i < static_cast<int>(series_.size()); ++i) {
    const QPointF p = ToPixel(series_[static_cast<std::size_t>(i)]);
    const double distance = std::hypot(p.x() - pixel.x(), p.y() - pixel.y());
    if (distance <= bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

QString EnvelopeGraph::PointName(int index) {
  switch (index) {
    case 1: return QStringLiteral("Attack point");
    case 2: return QStringLiteral("Decay point");
    case 3: return QStringLiteral("Sustain point");
    case 4: return QStringLiteral("Release point");
    default: return {};
  }
}

void EnvelopeGraph::SelectPoint(int index) {
  // Clamping makes Ctrl+Left on the attack point and Ctrl+Right on the release point do nothing,
  // as the index then equals the current one.
  index = std::clamp(index, 1, 4);
  if (index == selected_) return;
  selected_ = index;
  update();
  if (hasFocus()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    // Accessible children count from 0 and leave out the origin, so point 1 is child 0.
    focus.setChild(selected_ - 1);
    QAccessible::updateAccessibility(&focus);
  }
}

// Time wins if both arguments are non-zero. A sideways step on the sustain point finds no slider
// and is dropped.
void EnvelopeGraph::MoveSelected(int time, int level) {
  // Points 1, 2 and 4 move in time (the attack, decay or release); 2 and 3 in level (the sustain).
  QAbstractSlider* moved = nullptr;
  int by = 0;
  if (time != 0 && selected_ != 3) {
    moved = PointControl(selected_);
    by = time;
  } else if (level != 0 && (selected_ == 2 || selected_ == 3)) {
    moved = sustain_;
    by = level;
  }
  if (moved == nullptr) return;
  // Clamped before comparing, so a step of 10 from 125 lands on 127, and a further one returns
  // without an edit or an accessibility event.
  const int target = std::clamp(moved->value() + by, moved->minimum(), moved->maximum());
  if (target == moved->value()) return;
  if (auto* box = qobject_cast<ValueBox*>(moved)) {
    box->SetEdited(target);
  } else {
    moved->setValue(target);
  }
  QAccessibleValueChangeEvent changed(this, PointControl(selected_)->value());
  changed.setChild(selected_ - 1);
  QAccessible::updateAccessibility(&changed);
}

void EnvelopeGraph::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
  switch (event->key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4: SelectPoint(event->key() - Qt::Key_0); return;
    case Qt::Key_Left: control ? SelectPoint(selected_ - 1) : MoveSelected(-step, 0); return;
    case Qt::Key_Right: control ? SelectPoint(selected_ + 1) : MoveSelected(step, 0); return;
    case Qt::Key_Up: MoveSelected(0, step); return;
    case Qt::Key_Down: MoveSelected(0, -step); return;
    // The base class ignores the key, which lets it travel on to the parent widget.
    default: QWidget::keyPressEvent(event); return;
  }
}

// The frame colour and the ring round the selected point depend on the focus, hence a repaint on
// gaining and losing it.
void EnvelopeGraph::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void EnvelopeGraph::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void EnvelopeGraph::PressPoint(int index) {
  dragPoint_ = index;
  Draw();
}

void EnvelopeGraph::DragTo(QPointF value) {
  // Index 0 is the origin, which can be hit but not dragged.
  if (dragPoint_ < 1) return;
  const double x = std::clamp(value.x(), 0.0, 512.0);
  const double y = std::clamp(value.y(), 0.0, 127.0);
  const int a = attack_->value();
  const int d = decay_->value();
  // The value boxes clamp to 0..127. The release keeps the offset of 127 although point 4 is
  // drawn at A + D + R + 130, so a dragged release settles a little right of the pointer.
  switch (dragPoint_) {
    case 1: attack_->setValue(static_cast<int>(std::trunc(x))); break;
    case 2:
      // The decay is measured from the attack: with A = 10, a target of (30.6, 64.9) sets D = 20
      // and S = 64. A target left of the attack gives a negative number, which the box's range
      // turns into 0.
      decay_->setValue(static_cast<int>(std::trunc(x - a)));
      sustain_->setValue(static_cast<int>(std::trunc(y)));
      break;
    case 3: sustain_->setValue(static_cast<int>(std::trunc(y))); break;
    case 4: release_->setValue(static_cast<int>(std::trunc(x - a - d - 127))); break;
    default: break;
  }
  Draw();
}

void EnvelopeGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
  painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));

  std::array<QPointF, 5> pixels{};
  std::transform(series_.begin(), series_.end(), pixels.begin(),
                 [this](QPointF v) { return ToPixel(v); });
  QPainterPath area;
  // The outline starts and ends on the bottom edge, so the fill reaches down to it below the whole
  // curve.
  area.moveTo(pixels.front().x(), height());
  for (const QPointF& p : pixels) area.lineTo(p);
  area.lineTo(pixels.back().x(), height());
  area.closeSubpath();
  const EnvelopeColours& colours = Colours();
  painter.fillPath(area, colours.area);

  painter.setPen(QPen(colours.series, 1.5));
  painter.drawPolyline(pixels.data(), static_cast<int>(pixels.size()));
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The origin has no colour of its own and takes the line's, so the four point colours are
    // shifted by one.
    const QColor colour = i == 0 ? colours.series : colours.points[i - 1];
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    painter.drawEllipse(pixels[i], kHandleRadius, kHandleRadius);
  }
  // With the focus, a ring round the point the keys move.
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(pixels[static_cast<std::size_t>(selected_)], kHandleRadius + 2.5, kHandleRadius + 2.5);
  }
}

void EnvelopeGraph::mousePressEvent(QMouseEvent* event) {
  const int index = PointAt(event->position());
  if (index < 0) return;
  // Until the pace changes the point follows the pointer itself.
  lastPointer_ = anchorPointer_ = anchorTarget_ = lastTarget_ = ToValue(event->position());
  fine_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  // The origin is skipped here, as SelectPoint would clamp 0 to 1 and select the attack point.
  if (index > 0) SelectPoint(index);
  PressPoint(index);
}

void EnvelopeGraph::mouseMoveEvent(QMouseEvent* event) {
  if (dragPoint_ < 1) return;
  const QPointF pointer = ToValue(event->position());
  const bool fine = (event->modifiers() & Qt::ShiftModifier) != 0;
  // Pressing or letting go of Shift mid-drag starts a new anchor at the last position, so the
  // point changes pace without a jump. Dragged from x = 100 to 120, then with Shift to 140, the
  // target is 120 + 20 * 0.25 = 125; without Shift again, moving on to 150 gives 135. This must
  // come before lastPointer_ is overwritten.
  if (fine != fine_) {
    anchorPointer_ = lastPointer_;
    anchorTarget_ = lastTarget_;
    fine_ = fine;
  }
  lastPointer_ = pointer;
  // The target is kept unclamped, as DragTo limits only its own copy: a pointer that overshoots
  // the range has to come back the same way before the point moves again.
  lastTarget_ = anchorTarget_ + (pointer - anchorPointer_) * (fine ? kFinePace : 1.0);
  DragTo(lastTarget_);
}

void EnvelopeGraph::mouseReleaseEvent(QMouseEvent*) { Release(); }

}  // namespace ws::ui
