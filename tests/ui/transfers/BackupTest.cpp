// Set All with a backup first, against the emulated synthesizer: a backup that fails writes
// nothing; one that succeeds keeps what the synthesizer held in a dated library file and leaves
// PC memory, the Program Buffer and the history as they were. The question remembers its choices.

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <memory>

#include "FormFixture.h"
#include "files/ProgramFiles.h"
#include "library/DataFolders.h"
#include "midi/EmulatedSynth.h"
#include "sysex/Message.h"
#include "ui/common/Preferences.h"
#include "ui/transfers/SetAllBackup.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::FormFixture;
using ws::test::WaitFor;

namespace {

// Once the Set All question is up: sets its two choices, then answers Yes.
void AnswerSetAll(bool backup, bool verify) {
  QTimer::singleShot(0, [backup, verify] {
    WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    ui::BackupChoice(*box)->setChecked(backup);
    ui::VerifyChoice(*box)->setChecked(verify);
    box->button(QMessageBox::Yes)->click();
  });
}

ProgramMemory Distinct() {
  ProgramMemory memory;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    memory[static_cast<std::size_t>(slot)] = EmulatedProgram(499 - slot + 100);
    memory[static_cast<std::size_t>(slot)].params[125] = static_cast<Byte>(slot % 128);
  }
  return memory;
}

}  // namespace

class BackupTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<FormFixture> f;

  SynthModel& Synth() { return f->Synth(); }
  QPushButton* Button(const char* name) { return f->Find<QPushButton>(name); }
  QStringList Backups() {
    return QDir(QString::fromStdString(ws::BackupFolder().string())).entryList(QDir::Files);
  }

 private slots:
  void initTestCase() {
    // The data folder and the preferences of this run only.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    ws::test::UseEditorLook();
  }
  void init() {
    std::filesystem::remove_all(ws::BackupFolder());
    f = std::make_unique<FormFixture>();
    QVERIFY(f->ConnectToEmulator());
    f->session.Library().SetMemory(Distinct());
  }
  void cleanup() { f.reset(); }

  // A Set All cancelled after its backup says how far it came and where the backup is.
  void cancelledAfterTheBackupNamesIt() {
    Transfers& t = f->session.Transfers();
    TransferTimings slow = t.Timings();
    slow.storeTime = std::chrono::milliseconds(20);
    t.SetTimings(slow);
    AnswerSetAll(true, false);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return t.Running() == BulkTransfer::SetAll && Synth().DumpsStored() >= 5; }, 30000));
    QTest::mouseClick(Button("BtnCancelTransfer"), Qt::LeftButton);
    QCOMPARE(Backups().size(), 1);
    QVERIFY2(f->Status().startsWith(QStringLiteral("Set All cancelled: programs 100–")), qPrintable(f->Status()));
    QVERIFY2(f->Status().endsWith(QString::fromStdString((ws::BackupFolder() / Backups()[0].toStdString()).string())),
             qPrintable(f->Status()));
  }

  void backupThenSetAll() {
    const auto before = Synth().Programs();
    GlobalsRecord globalsBefore = Synth().Globals();
    globalsBefore.bytes[7] ^= 1;  // the backup must hold the synthesizer's globals, not the library's
    Synth().Globals() = globalsBefore;
    const ProgramMemory memory = f->session.Library().Memory();
    const AStation buffer = f->session.Library().ProgramBuffer();
    const int steps = f->rooms.history->Stack().count();
    Transfers& t = f->session.Transfers();
    // What runs at each change, and how many dumps the synthesizer had stored by then.
    QList<std::pair<BulkTransfer, int>> phases;
    connect(&t, &Transfers::stateChanged, this, [&] { phases.append({t.Running(), Synth().DumpsStored()}); });
    // The progress bar's words as they change: the phases in order, each counting its own.
    auto* bar = f->Find<QProgressBar>("pgProgramsList");
    QStringList shownPhases;
    bool timeLeftShown = false;
    connect(&t, &Transfers::progressChanged, this, [&] {
      if (!bar->isTextVisible()) return;
      const QString phase = bar->format().section(QLatin1Char(':'), 0, 0);
      if (shownPhases.isEmpty() || shownPhases.back() != phase) shownPhases << phase;
      timeLeftShown = timeLeftShown || bar->format().endsWith(QStringLiteral(" s left"));
    });
    QSignalSpy finished(&t, &Transfers::setAllFinished);
    AnswerSetAll(true, true);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return !finished.isEmpty() && t.Running() == BulkTransfer::None; }, 30000));
    QCOMPARE(finished.front().front().toBool(), true);
    QCOMPARE(phases.mid(0, 3), (QList<std::pair<BulkTransfer, int>>{
                                   {BulkTransfer::Backup, 0}, {BulkTransfer::None, 0}, {BulkTransfer::SetAll, 0}}));
    QCOMPARE(shownPhases, (QStringList{QStringLiteral("Backup (1 of 3)"), QStringLiteral("Write (2 of 3)"),
                                       QStringLiteral("Verify (3 of 3)")}));
    QVERIFY(timeLeftShown);
    QVERIFY(!bar->isTextVisible());

    // The file holds what the synthesizer held before.
    const QStringList files = Backups();
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^backup \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.asa$")).match(files[0]).hasMatch(),
             qPrintable(files[0]));
    const std::filesystem::path file = ws::BackupFolder() / files[0].toStdString();
    GlobalsRecord globals;
    auto saved = std::make_unique<ProgramMemory>();
    QVERIFY(LoadLibraryFile(file, globals, *saved));
    QCOMPARE(globals, globalsBefore);
    for (int slot = 0; slot < kProgramCount; ++slot) QCOMPARE((*saved)[slot].params, before[slot].params);
    QVERIFY(f->Status().contains(QString::fromStdString(file.string())));

    // The synthesizer has the library; the library, the editor and the history are as they were.
    for (int slot = 0; slot < kProgramCount; ++slot) QCOMPARE(Synth().Programs()[slot].params, memory[slot].params);
    QVERIFY(f->session.Library().Memory() == memory);
    QVERIFY(f->session.Library().ProgramBuffer() == buffer);
    QCOMPARE(f->rooms.history->Stack().count(), steps);
    QVERIFY(!Button("BtnResumeGetAll")->isEnabled());
  }

  // A synthesizer that stops answering in the middle of the backup: nothing is written.
  void failedBackupWritesNothing() {
    SynthFaults faults;
    faults.answerLimit = 31;  // the globals and 30 pairs
    Synth().SetFaults(faults);
    const std::size_t received = Synth().MessagesReceived();
    const ProgramMemory memory = f->session.Library().Memory();
    QSignalSpy finished(&f->session.Transfers(), &Transfers::setAllFinished);
    AnswerSetAll(true, false);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QMessageBox* error = nullptr;
    QVERIFY(WaitFor([&] {
      error = f->form.findChild<QMessageBox*>(QStringLiteral("ErrorBox"));
      return error != nullptr && error->isVisible();
    }, 10000));
    QCOMPARE(error->text(), QStringLiteral("Set All did not start: the backup stopped (no reply from the synthesizer after "
                                           "asking 3 times for program 160). Nothing was written."));
    f->clock.AdvanceBy(std::chrono::milliseconds(50));
    QCOMPARE(Synth().DumpsStored(), 0);
    for (std::size_t i = received; i < Synth().MessagesReceived(); ++i) {
      const auto m = ParseMessage(Synth().Received()[i], Flavour::AStation);
      QVERIFY(m && !m->IsDump());
    }
    QVERIFY(finished.isEmpty());
    QVERIFY(Backups().isEmpty());
    QVERIFY(f->session.Library().Memory() == memory);
    QCOMPARE(f->session.Transfers().Running(), BulkTransfer::None);
    QVERIFY(!Button("BtnResumeGetAll")->isEnabled());  // a backup is not a Get All to resume
  }

  void choicesAreRemembered() {
    for (const bool on : {false, true}) {
      AnswerSetAll(on, !on);
      QSignalSpy finished(&f->session.Transfers(), &Transfers::setAllFinished);
      QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
      QVERIFY(WaitFor([&] { return !finished.isEmpty() && f->session.Transfers().Running() == BulkTransfer::None; }, 30000));
      const auto question = ui::SetAllQuestion(nullptr);
      QCOMPARE(ui::BackupChoice(*question)->isChecked(), on);
      QCOMPARE(ui::VerifyChoice(*question)->isChecked(), !on);
    }
  }
};

QTEST_MAIN(BackupTest)
#include "BackupTest.moc"
