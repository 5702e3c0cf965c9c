/*
 * Builds and shows the modal about box. ShowAboutBox picks a subclass by flavour, the subclass
 * works out the picture size from ProductAspect, and the shared constructor lays out the rest and
 * centres the box. Nothing is kept between calls.
 */
#include "app/AboutBox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

#include "app/ProductPicture.h"
#include "model/Flavour.h"

namespace ws::app {

AboutBox::AboutBox(Flavour flavour, QSize pictureSize, ProgramVersion version, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("About"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setFrameShadow(QFrame::Sunken);
  auto* inside = new QVBoxLayout(panel);
  inside->setContentsMargins(10, 10, 10, 10);
  inside->setSpacing(6);
  auto* picture = new ProgramIcon(flavour, panel);
  picture->setFixedSize(pictureSize);
  inside->addWidget(picture, 0, Qt::AlignHCenter);
  lblProductName = new QLabel(panel);
  lblProductName->setObjectName(QStringLiteral("lblProductName"));
  lblProductName->setText(QStringLiteral("Product Name: ") + QString::fromStdString(FullProgramName()));
  lblVersion = new QLabel(panel);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setText(VersionText(version));
  inside->addWidget(lblProductName);
  inside->addWidget(lblVersion);
  layout->addWidget(panel);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  OKButton->setMinimumWidth(75);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);
  // Must follow the last addWidget, since the size hint covers only what is in the layout by then.
  // The centring below reads the resulting rect().
  setFixedSize(sizeHint());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

// The aspect of 300 x 96 times 0.8 gives a picture of 240 x 77, rounded.
TAboutBoxA::TAboutBoxA(ProgramVersion version, QWidget* parent)
    : AboutBox(Flavour::AStation, ProductAspect(Flavour::AStation).toSize() * 0.8, version, parent) {
  setObjectName(QStringLiteral("AboutBoxA"));
}

// Here 300 x 148 times 1.1 gives 330 x 163, rounded.
TAboutBoxK::TAboutBoxK(ProgramVersion version, QWidget* parent)
    : AboutBox(Flavour::KStation, ProductAspect(Flavour::KStation).toSize() * 1.1, version, parent) {
  setObjectName(QStringLiteral("AboutBoxK"));
}

void ShowAboutBox(std::optional<Flavour> flavour, ProgramVersion version, QWidget* owner) {
  std::unique_ptr<AboutBox> box;
  // An empty flavour compares unequal and so gets the A-Station box.
  if (flavour == Flavour::KStation) {
    box = std::make_unique<TAboutBoxK>(version, owner);
  } else {
    box = std::make_unique<TAboutBoxA>(version, owner);
  }
  // Blocks until the box is closed; the unique_ptr then deletes it, ahead of its owner.
  box->exec();
}

}  // namespace ws::app
