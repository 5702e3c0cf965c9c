#pragma once
// A dense variant of the Fusion style: the editor shows 150-odd controls in a 1018 x 739 window,
// so spin boxes, combo boxes and buttons are sized to their text with small frames, and group
// boxes can carry a coloured caption.

#include <QPalette>
#include <QProxyStyle>

namespace ws::ui {

// Dynamic property of a QGroupBox: the ColourPair (ui/Theme.h) of its caption.
inline constexpr const char* kCaptionColorProperty = "captionColor";
// Dynamic property of a QGroupBox: true for a bold caption.
inline constexpr const char* kCaptionBoldProperty = "captionBold";

class CompactStyle : public QProxyStyle {
 public:
  CompactStyle();

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl sub, const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// The colour text of `tint` is drawn in: the tint itself while enabled; disabled, halfway to the
// palette's disabled text, so a tinted control that waits for a transfer looks as greyed as the rest.
QColor ShownTint(const QColor& tint, const QPalette& palette, bool enabled);

// The window's font: a condensed sans serif of 10 pixels, about the size of an 8 pt dialog font.
QFont EditorFont();

}  // namespace ws::ui
