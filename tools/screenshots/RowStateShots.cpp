// Saves a picture of the program list after a Get All that stalled, for the screenshot script:
// each row carries the mark of its state (received, received and different, missing). The same
// window in the dark theme is dark-main-window.png.

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "midi/SynthModel.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/widgets/Theme.h"

using namespace ws;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  f.form.show();
  if (!f.ShowWithDeviceLists()) return 1;
  SynthModel& model = f.midi.Emulator(Flavour::AStation).Model();
  // The synthesizer holds what the library holds in every third slot.
  for (int slot = 0; slot < kProgramCount; slot += 3) {
    model.Programs()[static_cast<std::size_t>(slot)].params = f.session.Library().Slot(slot).params;
  }
  SynthFaults faults;
  faults.answerLimit = 1 + 20;  // the globals and 20 pairs: stops at program 140
  model.SetFaults(faults);
  TransferTimings timings;
  timings.retryInterval = std::chrono::milliseconds(100);
  timings.replyTimeout = std::chrono::milliseconds(300);
  f.session.Transfers().SetTimings(timings);
  f.Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
  f.Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
  QTest::mouseClick(f.Find<QPushButton>("BtnConnect"), Qt::LeftButton);
  QSignalSpy stalled(&f.session.Transfers(), &Transfers::getAllStalled);
  QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
  if (!stalled.wait(30000)) return 1;
  QTest::qWait(100);
  if (auto* box = f.form.findChild<QMessageBox*>(QStringLiteral("GetAllStallBox"))) box->close();
  auto* list = f.Find<ui::ProgramListView>("lvPrograms");
  list->SelectRow(38);
  list->scrollTo(list->model()->index(38, 0), QAbstractItemView::PositionAtCenter);
  QTest::qWait(100);
  const auto save = [&](const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    f.form.grab().save(path);
    std::printf("saved %s\n", qPrintable(path));
  };
  save("row-states.png");
  ui::ApplyTheme(ui::Theme::Dark);
  QTest::qWait(100);
  save("dark-main-window.png");
  return 0;
}
