/*
 * Draws the synthesizer with vector shapes, so it is sharp at any size. Module and Keys paint in
 * fixed design units, and PaintProduct scales and centres that drawing in the target rectangle.
 * The ProgramIcon widget and other callers all go through PaintProduct, with ProductAspect giving
 * the proportions.
 */
#include "app/ProductPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace ws::app {
namespace {

// Design units, not screen pixels. The fixed offsets below are fitted to them, so a change here
// means checking the layout.
constexpr double kWidth = 300;
constexpr double kModuleHeight = 96;
constexpr double kKeysHeight = 52;

// Angle 0 points straight up and positive angles turn clockwise. The rotation is undone at the
// end, so the next knob starts from the design coordinates.
void Knob(QPainter& p, QPointF centre, double radius, double angleDegrees) {
  QRadialGradient cap(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
  cap.setColorAt(0, QColor(235, 238, 242));
  cap.setColorAt(1, QColor(120, 126, 136));
  p.setPen(QPen(QColor(30, 34, 42), 0.8));
  p.setBrush(cap);
  p.drawEllipse(centre, radius, radius);
  p.save();
  p.translate(centre);
  p.rotate(angleDegrees);
  p.setPen(QPen(QColor(40, 40, 48), 1.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, -radius * 0.2), QPointF(0, -radius * 0.85));
  p.restore();
}

void Module(QPainter& p, const QRectF& r, Flavour flavour) {
  // End cheeks, then the blue panel between them.
  QLinearGradient cheek(r.topLeft(), r.bottomLeft());
  cheek.setColorAt(0, QColor(200, 204, 210));
  cheek.setColorAt(1, QColor(110, 114, 122));
  p.setPen(Qt::NoPen);
  p.setBrush(cheek);
  p.drawRoundedRect(r, 6, 6);
  const QRectF panel = r.adjusted(12, 4, -12, -4);
  QLinearGradient blue(panel.topLeft(), panel.bottomLeft());
  blue.setColorAt(0, QColor(58, 82, 128));
  blue.setColorAt(1, QColor(28, 40, 68));
  p.setBrush(blue);
  p.drawRoundedRect(panel, 3, 3);

  // Display with the program number.
  const QRectF display(panel.left() + 10, panel.top() + 10, 46, 20);
  p.setBrush(QColor(18, 10, 12));
  p.setPen(QPen(QColor(12, 16, 26), 1));
  p.drawRoundedRect(display, 2, 2);
  QFont digits(QStringLiteral("DejaVu Sans Mono"));
  // A pixel size counts in design units here, so the text scales with the drawing; a point size
  // would depend on the screen's resolution.
  digits.setPixelSize(15);
  digits.setBold(true);
  p.setFont(digits);
  p.setPen(QColor(255, 64, 48));
  p.drawText(display, Qt::AlignCenter, QStringLiteral("100"));

  // Name on the panel.
  QFont name(QStringLiteral("DejaVu Sans"));
  name.setPixelSize(8);
  name.setBold(true);
  name.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  p.setFont(name);
  p.setPen(QColor(220, 228, 240));
  p.drawText(QRectF(display.left(), display.bottom() + 6, 56, 12), Qt::AlignLeft | Qt::AlignVCenter,
             flavour == Flavour::KStation ? QStringLiteral("K-STATION") : QStringLiteral("A-STATION"));

  // Two rows of knobs, one row of buttons with their lights.
  const double left = panel.left() + 76;
  // Nine columns have eight gaps. With the panel from 12 to 288, `left` is 88 and the step 23.5,
  // so the last column is centred at 276.
  const double step = (panel.right() - 12 - left) / 8.0;
  for (int row = 0; row < 2; ++row) {
    for (int i = 0; i < 9; ++i) {
      const QPointF c(left + i * step, panel.top() + 16 + row * 26);
      // Scatters the pointers in a fixed pattern between -130 and 129 degrees, the same at every
      // repaint: column 8 of row 0 gives 296 % 260 = 36, so -94.
      Knob(p, c, 7.5, -130 + ((i * 37 + row * 61) % 260));
    }
  }
  for (int i = 0; i < 9; ++i) {
    const QRectF button(left + i * step - 7, panel.bottom() - 18, 14, 7);
    p.setPen(QPen(QColor(20, 24, 32), 0.8));
    p.setBrush(QColor(170, 176, 186));
    p.drawRoundedRect(button, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    // Columns 0, 3 and 6 are lit.
    p.setBrush((i % 3 == 0) ? QColor(255, 70, 40) : QColor(80, 30, 30));
    p.drawEllipse(QPointF(left + i * step, panel.bottom() - 24), 1.6, 1.6);
  }
  // The wheel well at the left, below the display.
  p.setPen(QPen(QColor(14, 18, 28), 1));
  p.setBrush(QColor(20, 26, 40));
  p.drawRoundedRect(QRectF(display.left(), panel.bottom() - 30, 20, 24), 3, 3);
  QLinearGradient wheel(QPointF(display.left() + 4, 0), QPointF(display.left() + 16, 0));
  wheel.setColorAt(0, QColor(60, 60, 66));
  wheel.setColorAt(0.5, QColor(130, 130, 140));
  wheel.setColorAt(1, QColor(60, 60, 66));
  p.setBrush(wheel);
  p.drawRoundedRect(QRectF(display.left() + 5, panel.bottom() - 28, 10, 20), 2, 2);
}

void Keys(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(34, 36, 42));
  p.drawRoundedRect(r, 4, 4);
  const QRectF bed = r.adjusted(12, 2, -12, -4);
  constexpr int kWhite = 15;  // two octaves and the top C
  const double w = bed.width() / kWhite;
  for (int i = 0; i < kWhite; ++i) {
    QLinearGradient ivory(QPointF(0, bed.top()), QPointF(0, bed.bottom()));
    ivory.setColorAt(0, QColor(250, 250, 246));
    ivory.setColorAt(1, QColor(214, 214, 208));
    p.setBrush(ivory);
    p.setPen(QPen(QColor(90, 90, 90), 0.7));
    p.drawRect(QRectF(bed.left() + i * w, bed.top(), w, bed.height()));
  }
  // Black keys come after all the white ones, or the next white key would cover half of each.
  // Stopping one short leaves none after the top C.
  for (int i = 0; i < kWhite - 1; ++i) {
    const int inOctave = i % 7;
    if (inOctave == 2 || inOctave == 6) continue;  // no black key after E and B
    p.setBrush(QColor(24, 24, 28));
    p.setPen(Qt::NoPen);
    // Centred on the border between two white keys: it starts 0.3 of a key before the border and
    // is 0.6 wide.
    p.drawRect(QRectF(bed.left() + (i + 1) * w - w * 0.3, bed.top(), w * 0.6, bed.height() * 0.6));
  }
}

}  // namespace

QSizeF ProductAspect(Flavour flavour) {
  return flavour == Flavour::KStation ? QSizeF(kWidth, kModuleHeight + kKeysHeight) : QSizeF(kWidth, kModuleHeight);
}

void PaintProduct(QPainter& painter, const QRectF& target, Flavour flavour) {
  const QSizeF design = ProductAspect(flavour);
  // The smaller ratio keeps the proportions and fits the whole picture. A 150 x 70 target gives
  // the A-Station min(0.5, 0.73) = 0.5, so it is 48 high with 11 free above and below.
  const double scale = std::min(target.width() / design.width(), target.height() / design.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(target.center().x() - design.width() * scale / 2,
                    target.center().y() - design.height() * scale / 2);
  painter.scale(scale, scale);
  Module(painter, QRectF(0, 0, kWidth, kModuleHeight), flavour);
  // Starts two units up, over the module's lower edge, so no gap shows between them; the keys must
  // therefore be painted second.
  if (flavour == Flavour::KStation) Keys(painter, QRectF(0, kModuleHeight - 2, kWidth, kKeysHeight));
  painter.restore();
}

// The widget sets no size of its own, so its owner has to, as the about box does.
ProgramIcon::ProgramIcon(Flavour flavour, QWidget* parent) : QWidget(parent), flavour_(flavour) {
  setObjectName(QStringLiteral("ProgramIcon"));
}

void ProgramIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintProduct(painter, QRectF(rect()), flavour_);
}

}  // namespace ws::app
