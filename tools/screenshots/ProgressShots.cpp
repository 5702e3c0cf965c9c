// Saves the window in the middle of a Set All with a backup and a verify, for the screenshot
// script: the progress bar names the phase, its place among the three and the time left
// (set-all-phases.png, and the bar and its buttons close up in set-all-phases-bar.png).

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "FormFixture.h"
#include "SavePicture.h"
#include "midi/EmulatedSynth.h"
#include "midi/SynthModel.h"
#include "ui/common/Preferences.h"
#include "ui/transfers/SetAllBackup.h"

using namespace ws;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  // The backup goes to a folder of this run, the choices to a file of its own.
  QTemporaryDir work;
  qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
  ui::UsePreferencesFile(work.filePath(QStringLiteral("shots.ini")));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  // A store time that makes the writing take a few seconds, as a real one takes half a minute.
  TransferTimings timings = ws::test::FormFixture::FastTimings();
  timings.storeTime = std::chrono::milliseconds(25);
  f.Synth().SetStoreTime(timings.storeTime);
  if (!f.ConnectToEmulator(timings)) return 1;

  QTimer::singleShot(0, [] {
    ws::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (question == nullptr) return;
    ui::BackupChoice(*question)->setChecked(true);
    ui::VerifyChoice(*question)->setChecked(true);
    question->button(QMessageBox::Yes)->click();
  });
  QTest::mouseClick(f.Find<QPushButton>("BtnSetAll"), Qt::LeftButton);
  auto* bar = f.Find<QProgressBar>("pgProgramsList");
  const auto writing = [&] { return bar->format().startsWith(QStringLiteral("Write")) && bar->value() >= 120; };
  if (!ws::test::WaitFor(writing, 60000)) return 1;
  shots::SavePicture(f.form.grab(), dir, "set-all-phases");
  const QRect area(bar->mapTo(&f.form, QPoint(0, -4)), QSize(bar->width(), 4 + bar->height() + 60));
  shots::SavePicture(f.form.grab(area), dir, "set-all-phases-bar");
  return 0;
}
