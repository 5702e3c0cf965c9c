/*
 * Builds the two flavour splashes from a shared layout and puts the right one on screen before the
 * main window is constructed. Each constructor makes its own labels and hands them to Compose,
 * which adds the picture, the background and the position. The version text is filled in by
 * showEvent, so it appears only once the window is shown.
 */
#include "app/Splash.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ProductPicture.h"
#include "model/Flavour.h"
#include "ui/widgets/Theme.h"

namespace ws::app {
namespace {

constexpr Qt::WindowFlags kSplashFlags = Qt::SplashScreen | Qt::FramelessWindowHint;

QLabel* ProductLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(20);
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The labels must already be children of `splash`; the layout only arranges them under the
// picture, in the order they are added.
void Compose(QWidget* splash, Flavour flavour, QLabel* product, QLabel* version) {
  splash->setWindowFlags(kSplashFlags);
  splash->setAutoFillBackground(true);
  QPalette palette = splash->palette();
  palette.setColor(QPalette::Window, ui::Pick({QColor(236, 239, 244), QColor(40, 43, 50)}, palette));
  splash->setPalette(palette);
  auto* layout = new QVBoxLayout(splash);
  layout->setContentsMargins(18, 18, 18, 14);
  layout->setSpacing(8);
  auto* picture = new ProgramIcon(flavour, splash);
  // The proportions are rounded to whole pixels first, then enlarged by a fifth: 100 x 50 would
  // become 120 x 60.
  picture->setFixedSize(ProductAspect(flavour).toSize() * 1.2);
  layout->addWidget(picture, 0, Qt::AlignHCenter);
  layout->addWidget(product);
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(version);
  // Takes the layout's size now, because the centring below reads rect() before the window has
  // been shown.
  splash->adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    splash->move(screen->availableGeometry().center() - splash->rect().center());
  }
}

}  // namespace

TFormSplashA::TFormSplashA(ProgramVersion version, QWidget* parent)
    : QWidget(parent), version_(version) {
  setObjectName(QStringLiteral("FormSplashA"));
  lblProductName = ProductLabel(QStringLiteral("A-Station"), this);
  lblProductName->setObjectName(QStringLiteral("lblProductName"));
  lblProductName->setText(QString::fromStdString(FullProgramName()));
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  Compose(this, Flavour::AStation, lblProductName, lblVersion);
}

void TFormSplashA::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  lblVersion->setText(VersionText(version_));
}

TFormSplashK::TFormSplashK(ProgramVersion version, QWidget* parent)
    : QWidget(parent), version_(version) {
  setObjectName(QStringLiteral("FormSplashK"));
  Label1 = ProductLabel(QStringLiteral("Waystation for K-Station"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  Compose(this, Flavour::KStation, Label1, lblVersion);
}

void TFormSplashK::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  lblVersion->setText(VersionText(version_));
}

// An empty optional equals neither flavour, so it falls through to the null return.
QWidget* ShowSplash(std::optional<Flavour> flavour, ProgramVersion version) {
  QWidget* splash = nullptr;
  if (flavour == Flavour::AStation) splash = new TFormSplashA(version);
  if (flavour == Flavour::KStation) splash = new TFormSplashK(version);
  if (splash == nullptr) return nullptr;
  // The splash deletes itself when closed: the caller closes it once and must not use the pointer
  // afterwards.
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  // Paints immediately instead of queueing a paint event, as no event loop is running yet.
  splash->repaint();
  // On screen before the slow part: the main window's construction.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return splash;
}

}  // namespace ws::app
