#pragma once
// The about boxes, one per flavour: the picture, "Product Name: " and the product name, the
// version, and "OK". The K-Station box is wider, its picture scaled in proportion.

#include <QDialog>

#include "model/Flavour.h"
#include "app/Version.h"

class QLabel;
class QPushButton;

namespace ws::app {

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  QLabel* lblProductName = nullptr;
  QLabel* lblVersion = nullptr;
  QPushButton* OKButton = nullptr;

 protected:
  AboutBox(Flavour flavour, QSize pictureSize, ProgramVersion version, QWidget* parent);
};

class TAboutBoxA : public AboutBox {
  Q_OBJECT
 public:
  TAboutBoxA(ProgramVersion version, QWidget* parent);
};

class TAboutBoxK : public AboutBox {
  Q_OBJECT
 public:
  TAboutBoxK(ProgramVersion version, QWidget* parent);
};

// "About": a new box for the flavour (K for 1, A otherwise), shown modally, then destroyed.
void ShowAboutBox(std::optional<Flavour> flavour, ProgramVersion version, QWidget* owner);

}  // namespace ws::app
