#include "app/Startup.h"

#include <QMessageBox>

#include <exception>

#include "app/AboutBox.h"
#include "app/FlavourQuestion.h"
#include "app/Settings.h"
#include "app/Splash.h"
#include "app/Version.h"
#include "midi/MidiService.h"
#include "midi/Session.h"
#include "model/Flavour.h"
#include "ui/AStationForm.h"
#include "ui/CompactStyle.h"

namespace ws::app {

WaystationApplication::WaystationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool WaystationApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

void ShowException(const QString& message) {
  QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), message);
}

std::optional<int> FlavourOption(const QStringList& arguments, QString& error) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == QStringLiteral("--flavour") && i + 1 < arguments.size()) {
      value = arguments[i + 1];
    } else if (arguments[i].startsWith(QStringLiteral("--flavour="))) {
      value = arguments[i].mid(10);
    } else if (arguments[i] == QStringLiteral("--flavour")) {
      error = QStringLiteral("--flavour needs a or k");
      return std::nullopt;
    } else {
      continue;
    }
    if (const auto flavour = ParseFlavour(value)) return flavour;
    error = QStringLiteral("--flavour takes a or k, not \"%1\"").arg(value);
    return std::nullopt;
  }
  return std::nullopt;
}

int ChooseFlavour(std::optional<int> option, AppSettings& settings) {
  if (option) return *option;
  if (const auto stored = settings.StoredFlavour()) return *stored;
  FlavourQuestion question;
  question.exec();
  if (question.Choice() == kFlavourAStation || question.Choice() == kFlavourKStation) {
    settings.StoreFlavour(question.Choice());
  }
  return question.Choice();
}

int RunWaystation(int argc, char** argv) {
  const ProgramVersion version = ReadProgramVersion();
  WaystationApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Waystation"));
  QApplication::setStyle(new ui::CompactStyle);
  QApplication::setFont(ui::EditorFont());

  QString error;
  const std::optional<int> option = FlavourOption(QApplication::arguments(), error);
  if (!error.isEmpty()) {
    QMessageBox::critical(nullptr, QStringLiteral("Waystation"), error);
    return 2;
  }
  AppSettings settings;
  SetEditorFlavour(ChooseFlavour(option, settings));

  try {
    QWidget* splash = ShowSplash(EditorFlavour(), version);
    MidiService midi;
    Session session(midi);
    ui::TAStationForm form(session);
    QObject::connect(&form, &ui::TAStationForm::aboutRequested, &form,
                     [&form, version] { ShowAboutBox(EditorFlavour(), version, &form); });
    form.show();
    if (splash != nullptr) splash->close();
    QApplication::exec();
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QString());
  }
  return 0;
}

}  // namespace ws::app
