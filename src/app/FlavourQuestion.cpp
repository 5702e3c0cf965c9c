/*
 * Builds the dialog that asks for the synthesizer model, with one picture button for each. A click
 * stores the flavour and then accepts the dialog, so the choice is there once the dialog has
 * finished. Closing it any other way leaves the choice empty.
 */
#include "app/FlavourQuestion.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "app/ProductPicture.h"

namespace ws::app {
namespace {

// The pixmap has size times ratio real pixels, but the painter works in logical units: at ratio 2,
// 150 x 70 becomes 300 x 140 pixels and the target rectangle stays 150 x 70.
QIcon Picture(Flavour flavour, QSize size, qreal pixelRatio) {
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  PaintProduct(painter, QRectF(QPointF(0, 0), QSizeF(size)), flavour);
  return QIcon(pixmap);
}

}  // namespace

FlavourQuestion::FlavourQuestion(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FlavourQuestion"));
  setWindowTitle(QStringLiteral("Waystation"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setHorizontalSpacing(12);
  layout->setVerticalSpacing(10);
  auto* question = new QLabel(QStringLiteral("Which synthesizer do you have?"), this);
  QFont font = question->font();
  font.setPixelSize(14);
  font.setBold(true);
  question->setFont(font);
  layout->addWidget(question, 0, 0, 1, 2);
  const QSize iconSize(150, 70);
  const qreal ratio = devicePixelRatioF();
  AStationButton = new QPushButton(QStringLiteral("A-Station"), this);
  AStationButton->setObjectName(QStringLiteral("AStationButton"));
  KStationButton = new QPushButton(QStringLiteral("K-Station"), this);
  KStationButton->setObjectName(QStringLiteral("KStationButton"));
  for (auto [button, flavour] : {std::pair{AStationButton, Flavour::AStation}, std::pair{KStationButton, Flavour::KStation}}) {
    button->setIcon(Picture(flavour, iconSize, ratio));
    button->setIconSize(iconSize);
    button->setMinimumHeight(iconSize.height() + 16);
    // Buttons in a dialog are auto-default otherwise, and Enter could then pick a model by
    // accident.
    button->setAutoDefault(false);
    // The lambda keeps its own copy of the flavour, as the loop variable is gone by the time of a
    // click.
    connect(button, &QPushButton::clicked, this, [this, flavour = flavour] {
      choice_ = flavour;
      accept();
    });
  }
  layout->addWidget(AStationButton, 1, 0);
  layout->addWidget(KStationButton, 1, 1);
  auto* note = new QLabel(
      QStringLiteral("The answer is kept. To edit the other one for a single run, start Waystation "
                     "with --flavour a or --flavour k."),
      this);
  note->setWordWrap(true);
  layout->addWidget(note, 2, 0, 1, 2);
}

}  // namespace ws::app
