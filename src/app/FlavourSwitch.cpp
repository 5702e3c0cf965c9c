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
  const Flavour current = EditorFlavour().value_or(Flavour::AStation);
  const Flavour other = current == Flavour::KStation ? Flavour::AStation : Flavour::KStation;
  const QString name = other == Flavour::KStation ? QStringLiteral("K-Station") : QStringLiteral("A-Station");
  auto* question = new QMessageBox(QMessageBox::Question, QStringLiteral("Waystation"),
                                   QStringLiteral("Switch to the %1? The window restarts to serve it.").arg(name),
                                   QMessageBox::Yes | QMessageBox::No, &form_);
  question->setObjectName(QStringLiteral("RestartQuestion"));
  question->setDefaultButton(QMessageBox::Yes);
  question->setAttribute(Qt::WA_DeleteOnClose);
  connect(question, &QMessageBox::finished, this, [this, current, other](int button) {
    if (button != QMessageBox::Yes) return;
    // Stored before closing, which may end the program; closing asks about a running transfer
    // and unsaved work, and a No there keeps this model.
    settings_.StoreFlavour(other);
    if (form_.close()) {
      restartWanted_ = true;
    } else {
      settings_.StoreFlavour(current);
    }
  });
  question->open();
}

}  // namespace ws::app
