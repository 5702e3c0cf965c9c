// Set Program nr keeps the program it writes over, byte for byte, and Restore brings it back into
// the editor as an undo step; Set Globals keeps the global settings, and Restore brings them into
// the Globals group as an undo step; a read that fails or cannot be made asks before writing
// anyway; the last 50 are kept.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <memory>

#include "FormFixture.h"
#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "midi/EmulatedSynth.h"
#include "ui/librarian/OverwrittenPrograms.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::FormFixture;
using ws::test::WaitFor;

// Clicks the form's buttons against an emulated synthesizer and compares three places afterwards:
// the emulator's memory, the list of kept files and the editor's library. Before each test the
// kept files are removed, a new form is connected and program number 257 is set, so counts of kept
// files start at zero. The Restore dialog is answered from a timer queued before the click, and
// writes to the emulator are awaited before they are checked. The last test goes round the form
// and calls the keeping functions directly.
class OverwrittenTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<FormFixture> f;

  SynthModel& Synth() { return f->Synth(); }
  QPushButton* Button(const char* name) { return f->Find<QPushButton>(name); }

 private slots:
  void initTestCase() {
    // Has to come before the first init, which deletes the folder of overwritten programs with all
    // its contents: the data home must by then lie in the temporary directory.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    ws::test::UseEditorLook();
  }
  void init() {
    // The tests share one temporary directory, so entries left by one would be counted by the
    // next. On the first run the folder may not exist, which remove_all does not treat as an
    // error.
    std::filesystem::remove_all(ws::OverwrittenFolder());
    f = std::make_unique<FormFixture>();
    QVERIFY(f->ConnectToEmulator());
    f->Find<ui::ValueBox>("udProgramNumber")->setValue(257);
  }
  // The old form is destroyed here, before the next init clears the folder and builds another.
  void cleanup() { f.reset(); }

  void keptThenRestored() {
    // Programs are numbered from 100, so number 257 is index 257 - 100 = 157. The copy must be
    // taken before the click replaces that program.
    const AStation before = Synth().Programs()[157];
    const ProgramMemory memory = f->session.Library().Memory();
    f->Find<ui::ValueBox>("udVoiceLevel")->setValue(99);
    const AStation edited = f->Store();
    QTest::mouseClick(Button("BtnSetProgNr"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Synth().Programs()[157].params == edited.params; }, 5000));
    const auto kept = ws::ListOverwritten();
    QCOMPARE(kept.size(), std::size_t{1});
    QCOMPARE(kept[0].number, 257);
    AStation file;
    QVERIFY(LoadNativeProgramFile(kept[0].file, file));
    QCOMPARE(file.params, before.params);
    // Keeping the old program must not pass it through PC memory or the Program Buffer: both are
    // as they were before the click.
    QVERIFY(f->session.Library().Memory() == memory);
    QCOMPARE(f->session.Library().ProgramBuffer().params, edited.params);

    const int steps = f->rooms.history->Stack().count();
    // Queued before the click because the modal dialog holds up the click until it closes; the
    // timer then fires in the dialog's own event loop. Accepting without choosing a row restores
    // the only entry.
    QTimer::singleShot(0, [this] {
      WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
      auto* dialog = qobject_cast<ui::OverwrittenDialog*>(QApplication::activeModalWidget());
      if (dialog != nullptr) dialog->accept();
    });
    QTest::mouseClick(Button("BtnRestoreOverwritten"), Qt::LeftButton);
    QCOMPARE(f->session.Library().ProgramBuffer().params, before.params);
    QCOMPARE(f->Store().params, before.params);  // the editor shows it
    QCOMPARE(f->rooms.history->Stack().count(), steps + 1);
    f->rooms.history->Stack().undo();
    QCOMPARE(f->session.Library().ProgramBuffer().params, edited.params);
  }

  void globalsKeptThenRestored() {
    GlobalsRecord before = Synth().Globals();
    // The byte counts channels from 0, so 3 is channel 4 and also index 3 of cbChnIn, checked
    // after Restore.
    before.bytes[4] = 3;       // MIDI channel in 4
    // Shows that the whole record is kept and restored, not just what the controls can display.
    before.bytes[200] = 0x55;  // a byte without a control
    Synth().Globals() = before;
    f->Find<QComboBox>("cbChnIn")->setCurrentIndex(9);
    const GlobalsRecord sent = f->session.Library().Globals();
    QTest::mouseClick(Button("BtnSetGlobals"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Synth().Globals() == sent; }, 5000));
    const auto kept = ws::ListOverwritten();
    QCOMPARE(kept.size(), std::size_t{1});
    // Programs and global settings share one list; this special number marks the entry as globals.
    QCOMPARE(kept[0].number, ws::kOverwrittenGlobals);
    GlobalsRecord file;
    QVERIFY(LoadGlobalsDumpFile(kept[0].file, file));
    QVERIFY(file == before);
    QVERIFY(f->Status().contains(QStringLiteral("are kept (Restore...)")));

    // Restore fills the Globals group as one undo step; nothing is sent until Set Globals.
    QTimer::singleShot(0, [] {
      WaitFor([] { return qobject_cast<ui::OverwrittenDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
      if (auto* dialog = qobject_cast<ui::OverwrittenDialog*>(QApplication::activeModalWidget())) dialog->accept();
    });
    QTest::mouseClick(Button("BtnRestoreOverwritten"), Qt::LeftButton);
    QVERIFY(f->session.Library().Globals() == before);
    QCOMPARE(f->Find<QComboBox>("cbChnIn")->currentIndex(), 3);
    QVERIFY(Synth().Globals() == sent);
    f->rooms.history->Stack().undo();
    QVERIFY(f->session.Library().Globals() == sent);
    QCOMPARE(f->Find<QComboBox>("cbChnIn")->currentIndex(), 9);
  }

  // Without an input nothing can be read to keep: the write waits for the user's word.
  void noInputAsksFirst() {
    // Only the input is closed: the output still works, so the settings arrive once Yes is
    // clicked.
    f->midi.CloseInput();
    QTest::mouseClick(Button("BtnSetGlobals"), Qt::LeftButton);
    QMessageBox* question = f->VisibleBox("WriteAnywayQuestion");
    QVERIFY(question != nullptr);
    QCOMPARE(question->text(), QStringLiteral("The synthesizer's global settings could not be kept before they are "
                                              "written over (no MIDI input is open to read it).\nSend them anyway?"));
    question->button(QMessageBox::Yes)->click();
    QVERIFY(WaitFor([&] { return Synth().Globals() == f->session.Library().Globals(); }, 5000));
    QVERIFY(ws::ListOverwritten().empty());
  }

  // The synthesizer does not answer the read: the write waits for the user's word.
  void readFailsAsksFirst() {
    SynthFaults silent;
    silent.answerLimit = 0;
    Synth().SetFaults(silent);
    // No must come first. DumpsStored adds up over both rounds, so it has to be 0 still when the
    // second question appears; after Yes it is 1.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
      QTest::mouseClick(Button("BtnSetProgNr"), Qt::LeftButton);
      QMessageBox* question = f->VisibleBox("WriteAnywayQuestion");
      QVERIFY(question != nullptr);
      QCOMPARE(question->windowTitle(), QStringLiteral("Warning"));
      QVERIFY(question->text().startsWith(QStringLiteral("Program 257 could not be kept")));
      QCOMPARE(Synth().DumpsStored(), 0);
      question->button(answer)->click();
      // The clock is advanced equally after both answers, so No is checked after the same interval
      // in which Yes gets its dump stored.
      f->clock.AdvanceBy(std::chrono::milliseconds(50));
      QCOMPARE(Synth().DumpsStored(), answer == QMessageBox::Yes ? 1 : 0);
    }
    QVERIFY(ws::ListOverwritten().empty());
  }

  // With a limit of 50, i runs from 0 to 51 and the numbers from 100 to 151. The two oldest, 100
  // and 101, drop out, leaving 151 at the front and 102 at the back. Times one second apart make
  // the order definite.
  void keepsTheNewestFifty() {
    const QDateTime start(QDate(2026, 12, 16), QTime(21, 0));
    for (int i = 0; i < ws::kOverwrittenKept + 2; ++i) {
      AStation program;
      program.params[0] = static_cast<Byte>(i);
      QVERIFY(ws::KeepOverwritten(program, 100 + i, start.addSecs(i)));
    }
    const auto kept = ws::ListOverwritten();
    QCOMPARE(kept.size(), std::size_t{ws::kOverwrittenKept});
    QCOMPARE(kept.front().number, 100 + ws::kOverwrittenKept + 1);
    QCOMPARE(kept.front().when, start.addSecs(ws::kOverwrittenKept + 1));
    QCOMPARE(kept.back().number, 102);
  }
};

QTEST_MAIN(OverwrittenTest)
#include "OverwrittenTest.moc"
