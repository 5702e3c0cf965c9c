#pragma once
// The picture of the synthesizer on the splash windows, the about boxes and the flavour question:
// a desktop module with its display, knobs and buttons, and for the K-Station its two octaves of
// keys. Drawn, not loaded, so it scales to any size and pixel ratio.

#include <QSizeF>
#include <QWidget>

#include "model/Flavour.h"

class QPainter;

namespace ws::app {

// The picture's own proportions for a flavour (any flavour but 1 draws the A-Station).
QSizeF ProductAspect(Flavour flavour);
// Draws the picture into `target`, keeping its proportions, centred.
void PaintProduct(QPainter& painter, const QRectF& target, Flavour flavour);

// `ProgramIcon` of the splash windows and about boxes.
class ProgramIcon : public QWidget {
 public:
  ProgramIcon(Flavour flavour, QWidget* parent);
  Flavour ShownFlavour() const { return flavour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Flavour flavour_;
};

}  // namespace ws::app
