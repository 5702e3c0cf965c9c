#include "app/FlavourSwitch.h"

#include <QMessageBox>

#include "app/Settings.h"
#include "model/Flavour.h"
#include "ui/shell/MainWindow.h"

namespace ws::app {

QStringList RestartArguments(const QStringList& arguments) {
  QStringList kept;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (!optionsEnded) {
      if (a == QStringLiteral("--")) optionsEnded = true;
      if (a == QStringLiteral("--flavour")) {
        ++i;  // and its value
        continue;
      }
      if (a.startsWith(QStringLiteral("--flavour="))) continue;
    }
    kept << a;
  }
  return kept;
}

FlavourSwitch::FlavourSwitch(ui::MainWindow& form, AppSettings& settings)
    : QObject(&form), form_(form), settings_(settings) {
  connect(&form_, &ui::MainWindow::flavourSwitchRequested, this, &FlavourSwitch::Switch);
}

void FlavourSwitch::Switch() {
  // The engine serves one model for the whole run: the other one needs a new start.
  const Flavour other = EditorFlavour() == Flavour::KStation ? Flavour::AStation : Flavour::KStation;
  settings_.StoreFlavour(other);
  const QString name = other == Flavour::KStation ? QStringLiteral("K-Station") : QStringLiteral("A-Station");
  auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Waystation"),
                                   QStringLiteral("The window serves the %1 from its next start.\nRestart now?").arg(name),
                                   QMessageBox::Yes | QMessageBox::No, &form_);
  question->setObjectName(QStringLiteral("RestartQuestion"));
  question->setDefaultButton(QMessageBox::Yes);
  question->setAttribute(Qt::WA_DeleteOnClose);
  connect(question, &QMessageBox::finished, this, [this](int button) {
    // Closing asks about unsaved work; Cancel there keeps the window and the next start switches.
    if (button == QMessageBox::Yes && form_.close()) restartWanted_ = true;
  });
  question->open();
}

}  // namespace ws::app
