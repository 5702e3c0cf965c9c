// Saves a picture of each dialog of the program (flavour question, splash windows, about boxes,
// the "Set All" and "Update Sorting" warnings, the MIDI settings with a connection test's result)
// into a folder, for the screenshot script; then the settings with the dark theme chosen in them,
// and the "Set All" warning in it.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "FormFixture.h"
#include "app/AboutBox.h"
#include "app/FlavourQuestion.h"
#include "app/Splash.h"
#include "midi/EmulatedSynth.h"
#include "ui/transfers/MidiSettings.h"
#include "ui/common/Preferences.h"

using namespace ws;

namespace {

void Save(QWidget& widget, const QDir& dir, const char* name) {
  widget.show();
  QTest::qWait(100);
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  widget.grab().save(path);
  std::printf("saved %s\n", qPrintable(path));
  widget.hide();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  // The choices as a first run shows them.
  QTemporaryDir preferences;
  ui::UsePreferencesFile(preferences.filePath(QStringLiteral("preferences.ini")));
  const app::ProgramVersion version = app::ReadProgramVersion();

  app::FlavourQuestion question;
  Save(question, dir, "flavour-question");
  for (Flavour flavour : {Flavour::AStation, Flavour::KStation}) {
    SetEditorFlavour(flavour);
    const bool k = flavour == Flavour::KStation;
    QWidget* splash = app::ShowSplash(flavour, version);
    Save(*splash, dir, k ? "splash-k" : "splash-a");
    splash->close();
    std::unique_ptr<app::AboutBox> about;
    if (k) {
      about = std::make_unique<app::TAboutBoxK>(version, nullptr);
    } else {
      about = std::make_unique<app::TAboutBoxA>(version, nullptr);
    }
    Save(*about, dir, k ? "about-k" : "about-a");
  }
  auto warning = ui::SetAllQuestion(nullptr);
  Save(*warning, dir, "set-all-warning");
  auto sorting = ui::UpdateSortingQuestion(nullptr);
  Save(*sorting, dir, "update-sorting-warning");

  MidiService midi;
  Session session(midi);
  session.SetFlavour(Flavour::AStation);
  midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);  // a round trip as over a cable
  if (!session.Connect(kEmulatedAStationPort, kEmulatedAStationPort)) return 1;
  ui::MidiSettingsDialog settings(session);
  Save(settings, dir, "midi-settings");
  settings.show();
  auto* test = settings.findChild<QPushButton*>(QStringLiteral("BtnTestConnection"));
  test->click();
  test::WaitFor([&] { return test->isEnabled(); }, 5000);
  Save(settings, dir, "midi-settings-test-connection");
  settings.findChild<QComboBox*>(QStringLiteral("Theme"))->setCurrentText(QStringLiteral("Dark"));
  Save(settings, dir, "dark-dialog");
  auto darkWarning = ui::SetAllQuestion(nullptr);
  Save(*darkWarning, dir, "dark-set-all-warning");
  return 0;
}
