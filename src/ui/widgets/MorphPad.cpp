/*
 * Shows a point in a square and lets the user move it by mouse or keys, or drop sounds on the
 * corners. Mouse and key input both go through MoveByUser, which calls SetPoint and then reports
 * the change to accessibility; SetPoint alone clamps, stores, repaints and emits moved.
 * Coordinates are fractions of the centred square that Square computes afresh for painting, clicks
 * and drops, so a resize needs no other bookkeeping.
 */
#include "ui/widgets/MorphPad.h"

#include <QAccessible>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ui/widgets/Accessibility.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {

MorphPad::MorphPad(QWidget* parent) : QWidget(parent) {
  InstallAccessibleInterfaces();
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  // Also keeps the side of the square well above zero, since MoveTo divides by it.
  setMinimumSize(220, 220);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void MorphPad::SetPoint(double x, double y) {
  x = std::clamp(x, 0.0, 1.0);
  y = std::clamp(y, 0.0, 1.0);
  // Compared after clamping, so pushing against an edge emits nothing, and a listener that sets
  // the same point again from moved does not start a loop.
  if (x == x_ && y == y_) return;
  x_ = x;
  y_ = y;
  update();
  emit moved(x_, y_);
}

void MorphPad::MoveByUser(double x, double y) {
  // Kept to compare with x_ and y_ after SetPoint: a move from 0.95 by 0.1 is clamped to 1 and
  // reported as 100, and a further one is not reported.
  const double oldX = x_, oldY = y_;
  SetPoint(x, y);
  // Each of X and Y that moved, as a percentage, the value its part gives.
  for (const auto& [child, before, now] : {std::tuple{0, oldX, x_}, std::tuple{1, oldY, y_}}) {
    if (before == now) continue;
    QAccessibleValueChangeEvent changed(this, static_cast<int>(std::lround(100 * now)));
    changed.setChild(child);
    QAccessible::updateAccessibility(&changed);
  }
}

// The corner has to be 0..3; it indexes the array unchecked.
void MorphPad::SetCornerName(int corner, const QString& name) {
  names_[static_cast<std::size_t>(corner)] = name;
  update();
}

QRectF MorphPad::Square() const {
  // Two pixels less than the shorter side, for the frame: a 320 by 240 widget gives a side of 238
  // at left 41, top 1.
  const qreal side = std::min(width(), height()) - 2;
  return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void MorphPad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF square = Square();
  p.setPen(QPen(palette().color(hasFocus() ? QPalette::Highlight : QPalette::Mid), 1));
  p.setBrush(palette().color(QPalette::Base));
  p.drawRect(square);
  // A faint grid at the quarters.
  p.setPen(QPen(palette().color(QPalette::Midlight), 1, Qt::DotLine));
  for (int i = 1; i < 4; ++i) {
    const qreal at = i / 4.0;
    p.drawLine(QPointF(square.left() + at * square.width(), square.top()), QPointF(square.left() + at * square.width(), square.bottom()));
    p.drawLine(QPointF(square.left(), square.top() + at * square.height()), QPointF(square.right(), square.top() + at * square.height()));
  }
  p.setPen(palette().color(QPalette::Text));
  const QRectF text = square.adjusted(6, 4, -6, -4);
  const std::array<Qt::Alignment, 4> places = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignRight | Qt::AlignTop,
                                               Qt::AlignLeft | Qt::AlignBottom, Qt::AlignRight | Qt::AlignBottom};
  static constexpr std::array<const char*, 4> letters = {"A", "B", "C", "D"};
  for (std::size_t c = 0; c < 4; ++c) {
    const QString name = QStringLiteral("%1  %2").arg(QString::fromLatin1(letters[c]), names_[c]);
    // Half the width less 4 keeps two names on one line from meeting.
    const QString shown = fontMetrics().elidedText(name, Qt::ElideRight, static_cast<int>(text.width() / 2) - 4);
    p.drawText(text, static_cast<int>(places[c]), shown);
  }
  const QPointF point(square.left() + x_ * square.width(), square.top() + y_ * square.height());
  p.setPen(QPen(palette().color(QPalette::Highlight).darker(130), 1.5));
  p.setBrush(palette().color(QPalette::Highlight));
  p.drawEllipse(point, 6, 6);
}

// Positions outside the square are allowed: the fractions fall below 0 or above 1, and SetPoint
// clamps them to the edge.
void MorphPad::MoveTo(QPointF at) {
  const QRectF square = Square();
  MoveByUser((at.x() - square.left()) / square.width(), (at.y() - square.top()) / square.height());
}

void MorphPad::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) MoveTo(event->position());
}

void MorphPad::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) MoveTo(event->position());
}

void MorphPad::keyPressEvent(QKeyEvent* event) {
  const double step = event->modifiers() & Qt::ShiftModifier ? 0.01 : 0.1;
  switch (event->key()) {
    case Qt::Key_Left: MoveByUser(x_ - step, y_); break;
    case Qt::Key_Right: MoveByUser(x_ + step, y_); break;
    case Qt::Key_Up: MoveByUser(x_, y_ - step); break;
    case Qt::Key_Down: MoveByUser(x_, y_ + step); break;
    // Other keys go to the base class, so that the parent can still handle them.
    default: QWidget::keyPressEvent(event); return;
  }
}

void MorphPad::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  // Only the format is checked here; the corner is not known until the drop, so corner A is turned
  // down there.
  if (!mime->hasFormat(QString::fromLatin1(kProgramRowMimeType)) && !mime->hasFormat(QString::fromLatin1(kSoundMimeType))) return;
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void MorphPad::dropEvent(QDropEvent* event) {
  const QRectF square = Square();
  const bool right = event->position().x() >= square.center().x();
  const bool bottom = event->position().y() >= square.center().y();
  // Right adds 1 and bottom adds 2, so the bottom right is 3, D. A drop exactly on the centre
  // counts as right and bottom.
  const int corner = (right ? 1 : 0) + (bottom ? 2 : 0);
  if (corner == 0) return;  // A is the editor's program
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The data belongs to the drag, so a receiver has to read it while the signal is being
  // delivered.
  emit droppedOnCorner(corner, event->mimeData());
}

}  // namespace ws::ui
