#include "ui/widgets/CompactStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

#include "ui/widgets/Theme.h"

namespace ws::ui {
namespace {
constexpr int kSpinButtonWidth = 13;
constexpr int kComboArrowWidth = 14;
constexpr int kFrame = 1;

int ControlHeight(const QFontMetrics& fm) { return fm.height() + 4; }

// The outline drawRect(r) draws with a one-pixel pen, as four filled lines: the raster engine fills
// a rectangle far quicker than it strokes one, and every group box draws two. A stroke is centred
// on the pixel's edge, which shows at pixel ratio 2: each line starts the 3/8 pixel up and left
// that rounds as the stroke does at ratios 1 and 2.
void Outline(QPainter* painter, const QRect& r, const QColor& colour) {
  constexpr qreal kEdge = 0.375;
  const qreal x = r.x() - kEdge;
  const qreal y = r.y() - kEdge;
  const qreal w = r.width() + 1;
  const qreal h = r.height() + 1;
  painter->fillRect(QRectF(x, y, w, 1), colour);
  painter->fillRect(QRectF(x, y + h - 1, w, 1), colour);
  painter->fillRect(QRectF(x, y + 1, 1, h - 2), colour);
  painter->fillRect(QRectF(x + w - 1, y + 1, 1, h - 2), colour);
}

QFont CaptionFont(const QWidget* widget, QFont font) {
  if (widget != nullptr && widget->property(kCaptionBoldProperty).toBool()) font.setBold(true);
  return font;
}
}  // namespace

QColor ShownTint(const QColor& tint, const QPalette& palette, bool enabled) {
  if (enabled) return tint;
  const QColor grey = palette.color(QPalette::Disabled, QPalette::WindowText);
  return QColor((tint.red() + grey.red()) / 2, (tint.green() + grey.green()) / 2, (tint.blue() + grey.blue()) / 2);
}

CompactStyle::CompactStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QFont EditorFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(10);
  // Latin captions and numbers need no OpenType shaping; glyphs and kerning come straight from
  // the font, which spares a shaping pass for each of the window's few hundred texts.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

QSize CompactStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                     const QSize& contents, const QWidget* widget) const {
  const QFontMetrics& fm = option->fontMetrics;
  switch (type) {
    case CT_SpinBox:
      // contents holds the widest value text plus the cursor.
      return {contents.width() + kSpinButtonWidth + 2 * kFrame + 3, ControlHeight(fm)};
    case CT_ComboBox:
      // contents holds the widest item text.
      return {contents.width() + kComboArrowWidth + 2 * kFrame + 5, ControlHeight(fm)};
    case CT_PushButton:
      return {contents.width() + 12, ControlHeight(fm) + 2};
    case CT_CheckBox:
    case CT_RadioButton: {
      QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
      size.setHeight(std::min(size.height(), ControlHeight(fm)));
      return size;
    }
    default:
      return QProxyStyle::sizeFromContents(type, option, contents, widget);
  }
}

int CompactStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                              const QWidget* widget) const {
  switch (metric) {
    case PM_LayoutLeftMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutBottomMargin:
      return 3;
    case PM_LayoutHorizontalSpacing:
    case PM_LayoutVerticalSpacing:
      return 2;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}

QRect CompactStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl sub, const QWidget* widget) const {
  const QRect r = option->rect;
  if (control == CC_SpinBox) {
    const int x = r.width() - kFrame - kSpinButtonWidth;
    const int center = r.height() / 2;
    switch (sub) {
      case SC_SpinBoxUp:
        return visualRect(option->direction, r, QRect(x, kFrame, kSpinButtonWidth, center - kFrame));
      case SC_SpinBoxDown:
        return visualRect(option->direction, r,
                          QRect(x, center, kSpinButtonWidth, r.height() - center - kFrame));
      case SC_SpinBoxEditField:
        return visualRect(option->direction, r,
                          QRect(kFrame + 1, kFrame, x - kFrame - 2, r.height() - 2 * kFrame));
      case SC_SpinBoxFrame: return r;
      default: break;
    }
  }
  if (control == CC_ComboBox) {
    switch (sub) {
      case SC_ComboBoxArrow:
        return visualRect(option->direction, r,
                          QRect(r.width() - kFrame - kComboArrowWidth, kFrame, kComboArrowWidth,
                                r.height() - 2 * kFrame));
      case SC_ComboBoxEditField:
        return visualRect(option->direction, r,
                          QRect(kFrame + 3, kFrame, r.width() - 2 * kFrame - kComboArrowWidth - 4,
                                r.height() - 2 * kFrame));
      case SC_ComboBoxFrame:
      case SC_ComboBoxListBoxPopup: return r;
      default: break;
    }
  }
  if (control == CC_GroupBox) {
    // The caption sits in the frame's top line, as a classic group box draws it, which spares
    // the line of height that Fusion's caption-above-the-frame takes.
    if (const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
      const QFontMetrics fm(CaptionFont(widget, widget != nullptr ? widget->font() : QFont()));
      const int th = box->text.isEmpty() ? 0 : fm.height();
      switch (sub) {
        case SC_GroupBoxLabel:
          return {r.left() + 6, r.top(), fm.horizontalAdvance(box->text) + 4, th};
        case SC_GroupBoxFrame: return r.adjusted(0, th / 2, 0, 0);
        case SC_GroupBoxContents: return r.adjusted(2, std::max(th, 2) + 1, -2, -2);
        default: break;
      }
    }
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

void CompactStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  painter->save();
  const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
  const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
  // An etched frame: a dark line with a light one inside it.
  const QColor dark = box->palette.color(QPalette::Window).darker(140);
  const QColor light = box->palette.color(QPalette::Window).lighter(115);
  Outline(painter, frame.adjusted(1, 1, -1, -1), light);
  Outline(painter, frame.adjusted(0, 0, -2, -2), dark);
  if (!box->text.isEmpty()) {
    painter->fillRect(label, box->palette.color(QPalette::Window));
    painter->setFont(CaptionFont(widget, painter->font()));
    const QVariant colour = widget != nullptr ? widget->property(kCaptionColorProperty) : QVariant();
    const bool enabled = (box->state & State_Enabled) != 0;
    painter->setPen(colour.isValid() ? ShownTint(Pick(colour.value<ColourPair>(), box->palette), box->palette, enabled)
                                     : box->palette.color(QPalette::WindowText));
    painter->drawText(label.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, box->text);
  }
  painter->restore();
}

void CompactStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  // Fusion shows a checked button a shade darker than the button, which on a dark window is no
  // difference anyone sees: a checked switch (Live, Compare, Keys) takes the highlight instead.
  // Tool buttons draw their panel through this one.
  if (element == PE_PanelButtonCommand && (option->state & State_On) && IsDark(option->palette)) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    // Disabled, halfway to the button: still blue, as greyed as the rest.
    const QColor highlight = option->palette.color(QPalette::Active, QPalette::Highlight);
    const QColor button = option->palette.color(QPalette::Button);
    const bool enabled = option->state & State_Enabled;
    painter->setBrush(enabled ? highlight
                              : QColor((highlight.red() + button.red()) / 2, (highlight.green() + button.green()) / 2,
                                       (highlight.blue() + button.blue()) / 2));
    painter->drawRoundedRect(QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    painter->restore();
    return;
  }
  // Fusion outlines check boxes and radio buttons in a shade darker than the window, which on a
  // dark window is about the box's own dark fill: an empty box would not show at all.
  const bool box = element == PE_IndicatorCheckBox;
  if ((!box && element != PE_IndicatorRadioButton) || !IsDark(option->palette)) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, !box);
  // A third of the way from the window to its text: plain, but plainly there.
  const QColor window = option->palette.color(QPalette::Window);
  const QColor text = option->palette.color(QPalette::WindowText);
  const QColor outline((2 * window.red() + text.red()) / 3, (2 * window.green() + text.green()) / 3,
                       (2 * window.blue() + text.blue()) / 3);
  painter->setPen(QPen(outline, 1));
  painter->setBrush(Qt::NoBrush);
  const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -1.5, -1.5);
  if (box) {
    painter->drawRect(r);
  } else {
    painter->drawEllipse(r);
  }
  painter->restore();
}

}  // namespace ws::ui
