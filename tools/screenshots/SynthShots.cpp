// Pictures of what the window knows of the synthesizer, for the screenshot script: the program
// list's marks after a Get All and a few edits, the Synthesizer view, the Set Changed question,
// and the question about programs changed on the synthesizer itself.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "midi/SynthModel.h"
#include "ui/librarian/ProgramListView.h"

using namespace ws;

namespace {

void Save(QWidget& widget, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  widget.grab().save(path);
  std::printf("saved %s\n", qPrintable(path));
}

int questionsSaved = 0;

// The next modal question, once it shows (it may wait for a read to end): saved, then answered
// with `answer`.
void SaveQuestion(const QDir& dir, const char* name, const QString& answer, int triesLeft = 300) {
  QTimer::singleShot(100, [dir, name, answer, triesLeft] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (triesLeft > 0) SaveQuestion(dir, name, answer, triesLeft - 1);
      return;
    }
    QTest::qWait(300);  // drawn
    Save(*box, dir, name);
    ++questionsSaved;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text().remove(QLatin1Char('&')) == answer) b->click();
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  SetEditorFlavour(Flavour::AStation);

  ws::test::FormFixture f;
  f.form.show();
  if (!f.ShowWithDeviceLists()) return 1;
  SynthModel& model = f.midi.Emulator(Flavour::AStation).Model();
  f.Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
  f.Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
  QTest::mouseClick(f.Find<QPushButton>("BtnConnect"), Qt::LeftButton);
  QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
  QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
  if (!finished.wait(30000)) return 1;

  // A few edits: a program pasted over another, one initialized, one renamed (same sound).
  Library& library = f.session.Library();
  Librarian librarian(library);
  librarian.Copy(3);
  librarian.Paste(5);
  librarian.Initialize(8);
  AStation renamed = library.Slot(10);
  SetProgramName(renamed, "Warm Pad");
  library.SetSlot(10, renamed);
  auto* list = f.Find<ui::ProgramListView>("lvPrograms");
  list->SelectRow(5);
  QTest::qWait(100);
  Save(f.form, dir, "synth-marks.png");

  // The Synthesizer view, after a program was changed on the synthesizer's own panel.
  model.Programs()[12].params[20] = static_cast<Byte>((model.Programs()[12].params[20] + 9) % 128);
  auto* more = f.Find<QToolButton>("BtnSetAllMore");
  more->menu()->findChild<QAction*>(QStringLiteral("ActSynthesizer"))->trigger();
  QTest::qWait(200);
  auto* view = f.form.findChild<QWidget*>(QStringLiteral("SynthesizerWindow"));
  if (view == nullptr) return 1;
  view->findChild<QTableView*>(QStringLiteral("SynthesizerTable"))->selectRow(5);
  QTest::qWait(100);
  Save(*view, dir, "synthesizer-view.png");

  // Set Changed, reading first: the change on the panel is found and asked about.
  SaveQuestion(dir, "set-changed-question.png", QStringLiteral("Yes"));
  more->menu()->findChild<QAction*>(QStringLiteral("ActSetChanged"))->trigger();
  SaveQuestion(dir, "changed-on-synth-question.png", QStringLiteral("Cancel"));
  // The read before writing ends in the question, whatever its pace on this machine.
  if (!ws::test::WaitFor([] { return questionsSaved == 2; }, 30000)) return 1;
  view->hide();
  return 0;
}
