// Pictures of unsaved work and its feedback, for the screenshot script: the window with a library
// file and the unsaved mark in its title (with the window manager's frame when there is one), the
// save question, the recovery offer (whole, and with a damaged file), Close's questions with an
// edited sound that no slot holds, and the status line after a Get All that left that edit in the
// editor.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "ListFixture.h"
#include "files/ProgramFiles.h"
#include "midi/EmulatedSynth.h"
#include "sounds/SoundStore.h"
#include "ui/editor/EditKeeping.h"
#include "ui/common/Preferences.h"
#include "ui/librarian/Recovery.h"

using namespace ws;

namespace {

void Saved(const QPixmap& picture, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
  picture.save(path);
  std::printf("saved %s\n", qPrintable(path));
}

// The window with its frame where a window manager draws one (the screen's pixels), else the window.
QPixmap Framed(QWidget& window) {
  QTest::qWait(300);
  const QRect frame = window.frameGeometry();
  if (QGuiApplication::platformName() == QStringLiteral("xcb") && frame != window.geometry()) {
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  }
  return window.grab();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ws::test::UseEditorLook();
  SetEditorFlavour(Flavour::AStation);
  const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  QTemporaryDir work;
  ui::UsePreferencesFile(work.filePath(QStringLiteral("shots.ini")));

  ws::test::ListFixture f;
  f.session.SetFlavour(Flavour::AStation);
  TransferTimings fast;
  fast.getAllPause = std::chrono::milliseconds(2);
  f.session.Transfers().SetTimings(fast);
  if (!f.session.Connect(kEmulatedAStationPort, kEmulatedAStationPort)) return 1;
  for (int slot = 0; slot < kProgramCount; ++slot) f.session.Library().SetSlot(slot, ws::test::Numbered(slot + 100));
  const QString library = work.filePath(QStringLiteral("Live set.asa"));
  if (!SaveLibraryFile(QFile::encodeName(library).toStdString(), f.session.Library().Globals(),
                       f.session.Library().Memory())) {
    return 1;
  }
  f.rooms.document->MarkSaved({});
  f.form.move(20, 20);
  f.form.show();
  if (!QTest::qWaitForWindowExposed(&f.form)) return 1;
  f.rooms.files->OpenFile(library);
  // An edit: the title gets its mark, row 107 is the editor's source and the buffer is edited.
  f.session.Library().SetProgramBuffer(f.session.Library().Slot(7), BufferChange::Replaced, 7);
  AStation edited = f.session.Library().ProgramBuffer();
  edited.params[20] = static_cast<Byte>((edited.params[20] + 9) % 128);
  f.session.Library().SetProgramBuffer(edited, BufferChange::Edited);
  f.List()->SelectRow(12);
  f.rooms.list->Menu()->findChild<QAction*>(QStringLiteral("Initialize1"))->trigger();
  Saved(Framed(f.form), dir, "unsaved-title");

  auto question = ui::SaveChangesQuestion(QStringLiteral("Live set.asa"), &f.form);
  question->show();
  QTest::qWait(200);
  Saved(question->grab(), dir, "save-changes-question");
  question->hide();

  RecoveredWork leftover;
  leftover.time = QDateTime::currentDateTime().addSecs(-120);
  leftover.libraryFile = "/home/me/Sounds/Live set.asa";
  leftover.memory = std::make_unique<ProgramMemory>();
  leftover.buffer = edited;
  auto offer = ui::RecoveryQuestion(leftover, &f.form);
  offer->show();
  QTest::qWait(200);
  Saved(offer->grab(), dir, "recovery-offer");
  offer->hide();

  // A copy whose library file was cut short: the Program Buffer is offered, the rest set aside.
  const std::filesystem::path copy = QFile::encodeName(work.filePath(QStringLiteral("recovery/window-4711-1"))).toStdString();
  std::filesystem::create_directories(copy);
  WorkCopy kept{f.session.Library().Memory(), f.session.Library().Globals(), edited, f.session.Library().Origin(),
                "/home/me/Sounds/Live set.asa", leftover.time, {}};
  if (!WriteWorkCopy(copy, kept)) return 1;
  std::filesystem::resize_file(copy / "library.asa", 1000);
  const std::optional<RecoveredWork> damaged = ReadWorkCopy(copy);
  if (!damaged) return 1;
  auto damagedOffer = ui::RecoveryQuestion(*damaged, &f.form, 1);
  damagedOffer->show();
  QTest::qWait(200);
  Saved(damagedOffer->grab(), dir, "recovery-offer-damaged");
  damagedOffer->hide();

  // Close as the window asks it, answered Cancel: with the library unsaved too one question, with
  // it saved the edit's own.
  SoundStore sounds(work.filePath(QStringLiteral("sounds.sqlite")));
  f.rooms.edits->SetStore(&sounds);
  const auto closeQuestion = [&](const char* name) {
    QTimer::singleShot(300, [&dir, name] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        Saved(box->grab(), dir, name);
        box->button(QMessageBox::Cancel)->click();
      }
    });
    f.form.close();
  };
  closeQuestion("close-question-edited-sound-and-library");
  f.rooms.document->MarkSaved({});  // no question before the Get All
  closeQuestion("close-question-edited-sound");

  QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
  QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
  finished.wait(30000);
  QTest::qWait(200);
  Saved(Framed(f.form), dir, "status-after-get-all");
  return 0;
}
