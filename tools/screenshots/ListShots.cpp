// Saves pictures of the program list into a folder, for the screenshot script: after a Get All
// from the emulated synthesizer, sorted on "Category", with its context menu open, and the
// "Differences" dialog of a row against the Program Buffer and of two rows.

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

#include "FormFixture.h"
#include "SavePicture.h"
#include "library/ProgramRow.h"
#include "midi/EmulatedSynth.h"
#include "midi/SynthModel.h"
#include "model/ParameterMap.h"
#include "ui/librarian/DifferencesDialog.h"
#include "ui/librarian/ProgramListView.h"

using namespace ws;

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  f.form.show();
  if (!f.ShowWithDeviceLists()) return 1;
  f.Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
  f.Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
  QTest::mouseClick(f.Find<QPushButton>("BtnConnect"), Qt::LeftButton);
  QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
  QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
  if (!finished.wait(60000)) return 1;
  f.rooms.editor->ProgramBufferToControls();
  QTest::qWait(100);
  shots::SavePicture(f.form.grab(), dir, "program-list-get-all");

  // Names and categories stay on the computer; as a library saved earlier would give them.
  ProgramMemory memory = f.session.Library().Memory();
  for (int slot = 0; slot < kProgramCount; ++slot) {
    const AStation named = EmulatedProgram(slot + 100);
    memory[static_cast<std::size_t>(slot)].name = named.name;
    memory[static_cast<std::size_t>(slot)].category = named.category;
  }
  f.session.Library().SetMemory(memory);
  auto* list = f.Find<ui::ProgramListView>("lvPrograms");
  QHeaderView* header = list->horizontalHeader();
  const QPoint category(header->sectionViewportPosition(ColCategory) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, category);
  list->SelectRow(3);
  QTest::qWait(100);
  shots::SavePicture(f.form.grab(), dir, "program-list-sorted");

  // The menu is a window of its own: drawn onto the window where it opened.
  const QPoint at = list->visualRect(list->model()->index(5, 1)).center();
  list->SelectRow(5);
  f.session.Library().SetClipboard(f.session.Library().Slot(0));
  QMenu* menu = f.rooms.list->Menu();
  menu->popup(list->viewport()->mapToGlobal(at));
  QTest::qWait(200);
  QPixmap picture = f.form.grab();
  QPainter painter(&picture);
  painter.drawPixmap(f.form.mapFromGlobal(menu->pos()), menu->grab());
  painter.end();
  shots::SavePicture(picture, dir, "program-list-menu");
  menu->close();

  // "Differences" of the row against the Program Buffer, which holds that row's program edited
  // in a few places, and of two rows.
  const int edited = list->SelectedSlot();
  ProgramControls values = DecodeProgram(f.session.Library().Slot(edited));
  values["udFltFreq"] = 20;
  values["udFltRes"] = 90;
  values["cbOSC2WF"] = 1;
  values["udOsc2ST"] = -12;
  values["cbEQSyncMode"] = 3;
  values["cbArpDestination"] = 3;
  values["cbArpOn"] = 1;
  AStation buffer = f.session.Library().Slot(edited);
  EncodeProgram(values, buffer);
  f.session.Library().SetProgramBuffer(buffer, BufferChange::Edited);
  QAction* differences = menu->findChild<QAction*>(QStringLiteral("Differences1"));
  differences->trigger();
  auto* dialog = f.form.findChild<ui::DifferencesDialog*>(QStringLiteral("DifferencesDialog"));
  if (dialog == nullptr) return 1;
  dialog->resize(560, 420);
  QTest::qWait(200);
  shots::SavePicture(dialog->grab(), dir, "differences-buffer");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualRect(list->model()->index(3, 1)).center());
  differences->trigger();
  QTest::qWait(200);
  shots::SavePicture(dialog->grab(), dir, "differences-two-rows");
  dialog->close();

  // A Set All at cable speed, a few seconds in: what would disturb it is disabled, and a line
  // says why.
  EmulatedSynth& synth = f.midi.Emulator(Flavour::AStation);
  synth.SetByteTime(kCableByteTime);
  synth.Model().SetStoreTime(std::chrono::milliseconds(80));
  if (!f.session.Transfers().StartSetAll()) return 1;
  auto* progress = f.Find<QProgressBar>("pgProgramsList");
  if (!ws::test::WaitFor([&] { return progress->value() >= 60; }, 30000)) return 1;
  shots::SavePicture(f.form.grab(), dir, "set-all-running");
  f.session.Transfers().Cancel();
  return 0;
}
