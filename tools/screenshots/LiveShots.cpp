// Saves the window with Compare on for the screenshot script: a program brought in from PC
// memory, edited, then compared with Live on against the emulated synthesizer:
//   ui_live_shots FOLDER        (writes FOLDER/compare-on.png)

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>

#include "ListFixture.h"
#include "model/Flavour.h"
#include "ui/common/Preferences.h"

using namespace ws;

// Puts slot 7 of a small library into the Program Buffer, turns Live on, moves three controls and
// turns Compare on before grabbing the window. The edits must follow the filling of the buffer, or
// there would be no difference to compare. A missing folder argument exits with 2, a failed
// connection or missing control with 1.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_live_shots FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  QTemporaryDir preferences;
  ui::UsePreferencesFile(preferences.filePath(QStringLiteral("preferences.ini")));
  SetEditorFlavour(Flavour::AStation);

  ws::test::ListFixture f;
  f.session.SetFlavour(Flavour::AStation);
  for (int slot = 0; slot < 12; ++slot) f.session.Library().SetSlot(slot, ws::test::Numbered(100 + slot));
  f.ShowAndWait();
  if (!f.session.Connect(kEmulatedAStationPort, kEmulatedAStationPort)) return 1;
  f.rooms.gate->Recheck();
  f.List()->SelectRow(7);
  f.session.Library().SetProgramBuffer(f.session.Library().Slot(7), BufferChange::Replaced, 7);
  f.Find<QToolButton>("BtnLive")->click();
  for (const char* name : {"udVoiceLevel", "udOsc1PW", "udFltFreq"}) {
    auto* box = f.Find<ui::ValueBox>(name);
    if (box == nullptr) {
      std::fprintf(stderr, "no control %s\n", name);
      return 1;
    }
    // The middle of the control's own limits is valid for any range; 0 to 127 would give 63.
    box->setValue((box->minimum() + box->maximum()) / 2);
  }
  f.Find<QToolButton>("BtnCompare")->click();
  // Lets the event loop handle what the click set off before the window is grabbed.
  QTest::qWait(200);
  const QString path = dir.filePath(QStringLiteral("compare-on.png"));
  f.form.grab().save(path);
  std::printf("saved %s\n", qPrintable(path));
  return 0;
}
