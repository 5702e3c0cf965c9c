// The transfer buttons against the emulated synthesizer: Get All and Set All, the "Warning"
// question, the progress bar while the window keeps painting, cancel, the stall report with
// its resume, and the "Error" box.

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "ui/common/Preferences.h"
#include "ui/transfers/SetAllBackup.h"

using namespace ws;
using ws::test::FormFixture;
using ws::test::WaitFor;
using ws::test::WaitForSignal;

namespace {

// Answers the next modal question with the button of this role once it is up.
void AnswerQuestion(QMessageBox::StandardButton answer, QString* seenText = nullptr) {
  QTimer::singleShot(0, [answer, seenText] {
    ws::test::WaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    if (seenText != nullptr) *seenText = box->windowTitle() + QLatin1Char('|') + box->text();
    box->button(answer)->click();
  });
}

// Answers the modal questions as they come, in turn; each one's text and informative text,
// "TEXT|INFORMATIVE", go to `seen`.
void AnswerQuestions(QList<QMessageBox::StandardButton> answers, QStringList* seen) {
  if (answers.isEmpty()) return;
  QTimer::singleShot(0, [answers, seen]() mutable {
    QMessageBox* box = nullptr;
    ws::test::WaitFor([&] {
      box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      return box != nullptr && box->isVisible();
    }, 5000);
    if (box == nullptr) return;
    *seen << box->text() + QLatin1Char('|') + box->informativeText();
    const QMessageBox::StandardButton answer = answers.takeFirst();
    AnswerQuestions(answers, seen);
    box->button(answer)->click();
  });
}


}  // namespace

class TransfersTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<FormFixture> f;

  SynthModel& Synth() { return f->Synth(); }
  QPushButton* Button(const char* name) { return f->Find<QPushButton>(name); }
  QProgressBar* Progress() { return f->Find<QProgressBar>("pgProgramsList"); }

 private slots:
  void initTestCase() {
    // Set All without the backup first (BackupTest has it); what Set Program nr keeps goes here.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
    ui::Preferences().setValue(QString::fromLatin1(ui::kBackupBeforeSetAllKey), false);
    ws::test::UseEditorLook();
  }
  void init() {
    f = std::make_unique<FormFixture>();
    TransferTimings timings = FormFixture::FastTimings();
    timings.retryInterval = TransferTimings{}.retryInterval;
    timings.replyTimeout = std::chrono::milliseconds(300);
    QVERIFY(f->ConnectToEmulator(timings));
    QVERIFY(Button("BtnGetAll")->isEnabled());
  }
  void cleanup() { f.reset(); }

  void getAll() {
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QList<int> progress;
    connect(Progress(), &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitForSignal(finished, 20000));
    for (int slot = 0; slot < kProgramCount; ++slot) {
      QCOMPARE(f->session.Library().Slot(slot).params, Synth().Programs()[slot].params);
    }
    QCOMPARE(progress.size(), 201);
    QCOMPARE(progress.at(199), 400);
    QCOMPARE(Progress()->value(), 0);
    // The editor shows program 100 at the end.
    QCOMPARE(f->Store().params, Synth().Programs()[0].params);
  }

  // At cable speed each pair takes its request and its reply on the cable (90.88 ms): halfway,
  // the words give the time the rest needs at that pace, rounded up.
  void getAllTellsTheTimeLeftAtTheCablesPace() {
    f->midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Progress()->value() >= 200; }, 30000));
    QCOMPARE(Progress()->text(), QStringLiteral("Get All: 200/400, 10 s left"));
    f->session.Transfers().Cancel();
  }

  // An edit that no slot holds stays in the editor through a Get All: the buffer is not even
  // announced, so Live has nothing to send. The list selects program 100; the report says why
  // the editor does not show it.
  void getAllKeepsAnEditStoredNowhere() {
    f->Find<ui::ValueBox>("udVoiceLevel")->setValue(3);
    const AStation edit = f->Store();
    QVERIFY(f->session.Library().HoldsUnstoredEdit());
    QSignalSpy replaced(&f->session.Library(), &Library::bufferChanged);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(replaced.count(), 0);
    QVERIFY(f->session.Library().ProgramBuffer() == edit);
    QCOMPARE(f->Store().params, edit.params);
    QCOMPARE(f->rooms.list->SelectedSlot(), 0);
    QVERIFY2(f->Status().endsWith(QStringLiteral("; the editor keeps its edited sound, stored nowhere, instead of program 100")),
             qPrintable(f->Status()));
  }

  void setAll() {
    ProgramMemory memory;
    for (int slot = 0; slot < kProgramCount; ++slot) {
      AStation& record = memory[static_cast<std::size_t>(slot)];
      record = EmulatedProgram(499 - slot + 100);
      record.params[125] = static_cast<Byte>(slot % 128);
    }
    f->session.Library().SetMemory(memory);
    // An edit only in the controls is not part of Set All.
    f->Find<ui::ValueBox>("udVoiceLevel")->setValue(3);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::setAllFinished);
    QString question;
    AnswerQuestion(QMessageBox::Yes, &question);
    QList<int> progress;
    connect(Progress(), &QProgressBar::valueChanged, this, [&](int v) { progress << v; });
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QCOMPARE(question, QStringLiteral("Warning|") + QString::fromLatin1(ui::kSetAllQuestion));
    // The window keeps painting while the bar moves.
    int paints = 0;
    struct PaintCounter : QObject {
      int* count;
      explicit PaintCounter(int* c) : count(c) {}
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++*count;
        return false;
      }
    } counter(&paints);
    Progress()->installEventFilter(&counter);
    QVERIFY(WaitForSignal(finished, 30000));
    QCOMPARE(finished.front().front().toBool(), true);
    QVERIFY(paints > 5);
    for (int slot = 0; slot < kProgramCount; ++slot) {
      QCOMPARE(Synth().Programs()[slot].params, f->session.Library().Slot(slot).params);
    }
    // The bar starts at 0 and moves 2, 4, ... 398, then 2 ... 400 as it verifies, then returns to 0.
    QCOMPARE(progress.size(), 400);
    QCOMPARE(progress.at(398), 400);
    QCOMPARE(progress.front(), 2);
    QCOMPARE(progress.at(198), 398);
    QCOMPARE(progress.back(), 0);
    QVERIFY(!Button("BtnCancelTransfer")->isEnabled());
  }

  void setAllAnsweredNo() {
    const std::size_t before = Synth().MessagesReceived();
    AnswerQuestion(QMessageBox::No);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    f->clock.AdvanceBy(std::chrono::milliseconds(50));
    QCOMPARE(Synth().MessagesReceived(), before);
    QCOMPARE(Progress()->value(), 0);
  }

  void setAllCancelled() {
    TransferTimings slow = f->session.Transfers().Timings();
    slow.storeTime = std::chrono::milliseconds(20);
    f->session.Transfers().SetTimings(slow);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::setAllFinished);
    AnswerQuestion(QMessageBox::Yes);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Progress()->value() >= 20; }));
    QVERIFY(Button("BtnCancelTransfer")->isEnabled());
    QTest::mouseClick(Button("BtnCancelTransfer"), Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.front().front().toBool(), false);
    const std::size_t sent = Synth().MessagesReceived();
    QVERIFY(sent < 200);
    f->clock.AdvanceBy(std::chrono::milliseconds(100));
    QCOMPARE(Synth().MessagesReceived(), sent);
    QCOMPARE(Progress()->value(), 0);
    // The line says how far it came, as the synthesizer heard it.
    const QRegularExpressionMatch said =
        QRegularExpression(QStringLiteral("^Set All cancelled: programs 100–(\\d+) are written, (\\d+)–499 not yet\\.$"))
            .match(f->Status());
    QVERIFY2(said.hasMatch(), qPrintable(f->Status()));
    QCOMPARE(said.captured(2).toInt(), said.captured(1).toInt() + 1);
    QCOMPARE(static_cast<std::size_t>(said.captured(2).toInt() - 100) / 2, sent);
  }

  // Close and Disconnect during a Set All ask first, naming what is written: No keeps it running
  // and the window as it was; Yes stops it, and nothing more is sent.
  void closeOrDisconnectDuringSetAllAsksFirst_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stop");
    QTest::newRow("Close, No") << QStringLiteral("BitBtn1") << QStringLiteral("close") << false;
    QTest::newRow("Close, Yes") << QStringLiteral("BitBtn1") << QStringLiteral("close") << true;
    QTest::newRow("Disconnect, No") << QStringLiteral("BtnDisconnect") << QStringLiteral("disconnect") << false;
    QTest::newRow("Disconnect, Yes") << QStringLiteral("BtnDisconnect") << QStringLiteral("disconnect") << true;
  }
  void closeOrDisconnectDuringSetAllAsksFirst() {
    QFETCH(QString, button);
    QFETCH(QString, action);
    QFETCH(bool, stop);
    TransferTimings slow = f->session.Transfers().Timings();
    slow.storeTime = std::chrono::milliseconds(20);
    f->session.Transfers().SetTimings(slow);
    AnswerQuestion(QMessageBox::Yes);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Progress()->value() >= 20; }));
    QStringList seen;
    AnswerQuestions({stop ? QMessageBox::Yes : QMessageBox::No}, &seen);
    QTest::mouseClick(f->Find<QAbstractButton>(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(seen.size(), 1);
    const QRegularExpressionMatch asked =
        QRegularExpression(QStringLiteral("^Set All is writing: programs 100–(\\d+) are written, (\\d+)–499 not yet\\. "
                                          "Stop and %1\\?\\|$").arg(action))
            .match(seen.front());
    QVERIFY2(asked.hasMatch(), qPrintable(seen.front()));
    const bool closing = action == QStringLiteral("close");
    if (!stop) {
      QCOMPARE(f->session.Transfers().Running(), BulkTransfer::SetAll);
      QVERIFY(f->form.isVisible());
      QVERIFY(f->midi.IsOutputOpen());
      QTest::mouseClick(Button("BtnCancelTransfer"), Qt::LeftButton);
      return;
    }
    QCOMPARE(f->session.Transfers().Running(), BulkTransfer::None);
    QCOMPARE(f->form.isVisible(), !closing);
    const std::size_t sent = Synth().MessagesReceived();
    QVERIFY(sent < 200);
    QTest::qWait(100);
    QCOMPARE(Synth().MessagesReceived(), sent);
    if (!closing) {
      QVERIFY2(QRegularExpression(QStringLiteral("^Disconnected from the MIDI ports\\. Set All stopped before disconnecting: "
                                                 "programs 100–\\d+ are written, \\d+–499 not yet\\.$"))
                   .match(f->Status())
                   .hasMatch(),
               qPrintable(f->Status()));
    }
  }

  // Close during a Get All: once it stopped, the library question says that only part came.
  void closeDuringGetAllSaysTheLibraryIsPartFetched() {
    TransferTimings slow = f->session.Transfers().Timings();
    slow.getAllPause = std::chrono::milliseconds(10);
    f->session.Transfers().SetTimings(slow);
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Progress()->value() >= 20; }));
    QStringList seen;
    AnswerQuestions({QMessageBox::Yes, QMessageBox::Cancel}, &seen);
    QTest::mouseClick(f->Find<QAbstractButton>("BitBtn1"), Qt::LeftButton);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].startsWith(QStringLiteral("Get All is reading: PC memory holds ")), qPrintable(seen[0]));
    QVERIFY2(QRegularExpression(QStringLiteral("\\|The library is only part fetched\\. Get All stopped before closing: "
                                               "PC memory holds (\\d+) of the synthesizer's 400 programs, \\d+ not yet\\.$"))
                 .match(seen[1])
                 .hasMatch(),
             qPrintable(seen[1]));
    // Cancelled there: the window stays, and the Get All can go on from where it stopped.
    QVERIFY(f->form.isVisible());
    QVERIFY(Button("BtnResumeGetAll")->isEnabled());
  }

  // While Set All runs, what would send or change programs is disabled and a line says why.
  void setAllLocksTheCommandsThatWouldDisturbIt() {
    TransferTimings slow = f->session.Transfers().Timings();
    slow.storeTime = std::chrono::milliseconds(20);
    f->session.Transfers().SetTimings(slow);
    AnswerQuestion(QMessageBox::Yes);
    QTest::mouseClick(Button("BtnSetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Progress()->value() >= 10; }));
    const char* locked[] = {"BtnGetCurrSound", "BtnGetProgNr", "BtnGetGlobals", "BtnGetAll", "BtnSetCurrSound",
                            "BtnSetProgNr", "BtnSetGlobals", "BtnSetAll", "BtnLoadSingle", "BtnLoadAll",
                            "BtnImportSysEx", "BtnUpdateSorting", "BitBtnInitialize", "BitBtnCopyBuff", "BtnTest1"};
    for (const char* name : locked) QVERIFY2(!Button(name)->isEnabled(), name);
    for (const char* name : {"BtnSaveAll", "BtnSaveSingle", "BtnExportSysEx", "BtnCancelTransfer", "BtnDisconnect"}) {
      QVERIFY2(Button(name)->isEnabled(), name);
    }
    QVERIFY(!f->Find<QWidget>("cbOSC1WF")->isEnabled());  // the editor waits too
    auto* line = f->Find<QLabel>("lblTransferState");
    QVERIFY(line->text().startsWith(QStringLiteral("Set All is running")));
    QTest::mouseClick(Button("BtnCancelTransfer"), Qt::LeftButton);
    for (const char* name : locked) QVERIFY2(Button(name)->isEnabled(), name);
    QVERIFY2(f->Status().startsWith(QStringLiteral("Set All cancelled: ")), qPrintable(f->Status()));
    QVERIFY(!Button("BtnResumeGetAll")->isEnabled());
  }

  // Get All has a Cancel too; what arrived is kept and Resume is offered in the window.
  void getAllCancelledThenResumed() {
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    // Cancelled from the bar's own signal: a loaded machine could otherwise see the whole Get All
    // end between two looks at the bar.
    bool clicked = false;
    connect(Progress(), &QProgressBar::valueChanged, this, [&](int v) {
      if (v >= 40 && !clicked) {
        clicked = true;
        Button("BtnCancelTransfer")->click();
      }
    });
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return f->session.Transfers().GetAllStatus() == GetAllState::Stalled; }));
    QVERIFY(Button("BtnResumeGetAll")->isEnabled());
    QVERIFY(Button("BtnGetAll")->isEnabled());
    const int cursor = f->session.Transfers().GetAllCursor();
    QVERIFY(f->Find<QLabel>("lblTransferState")->text().startsWith(
        QStringLiteral("Get All stopped at program %1").arg(cursor + 100)));
    QTest::mouseClick(Button("BtnResumeGetAll"), Qt::LeftButton);
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(f->session.Library().Slot(0).params, Synth().Programs()[0].params);
    QCOMPARE(f->session.Library().Slot(399).params, Synth().Programs()[399].params);
    QVERIFY(!Button("BtnResumeGetAll")->isEnabled());
  }

  // Get Missing is a button of the window: off while nothing is missing, on once a cancelled Get
  // All left programs missing, and it fetches exactly those.
  void getMissingButton() {
    QVERIFY(Button("BtnGetMissing")->isVisible());
    QVERIFY(!Button("BtnGetMissing")->isEnabled());
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    bool clicked = false;
    connect(Progress(), &QProgressBar::valueChanged, this, [&](int v) {
      if (v >= 40 && !clicked) {
        clicked = true;
        Button("BtnCancelTransfer")->click();
      }
    });
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return f->session.Transfers().GetAllStatus() == GetAllState::Stalled; }));
    const SlotStates& states = f->session.Transfers().States();
    QVERIFY(states.Count(SlotState::Missing) > 0);
    QVERIFY(Button("BtnGetMissing")->isEnabled());
    f->midi.CloseInput();  // nothing could be heard
    f->rooms.gate->Recheck();
    QVERIFY(!Button("BtnGetMissing")->isEnabled());
    QTest::mouseClick(Button("BtnDisconnect"), Qt::LeftButton);
    f->Find<QComboBox>("cbMidiIn")->setCurrentText(kEmulatedAStationPort);
    f->Find<QComboBox>("cbMidiOut")->setCurrentText(kEmulatedAStationPort);
    QTest::mouseClick(Button("BtnConnect"), Qt::LeftButton);
    QVERIFY(Button("BtnGetMissing")->isEnabled());
    QTest::mouseClick(Button("BtnGetMissing"), Qt::LeftButton);
    QVERIFY(!Button("BtnGetMissing")->isEnabled());  // a transfer is running
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(states.Count(SlotState::Missing), 0);
    QCOMPARE(f->session.Library().Slot(399).params, Synth().Programs()[399].params);
    QVERIFY(!Button("BtnGetMissing")->isEnabled());
  }

  // A synthesizer that stops answering: the stall is reported and Resume fetches the rest. The
  // report counts the whole Get All, the part before the stall too.
  void getAllStallAndResume() {
    SynthFaults faults;
    faults.answerLimit = 31;  // the globals and 30 pairs
    Synth().SetFaults(faults);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QElapsedTimer beforeStall;
    beforeStall.start();
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QMessageBox* stall = f->VisibleBox("GetAllStallBox");
    const qint64 untilStallMs = beforeStall.elapsed();
    QVERIFY(stall != nullptr);
    QCOMPARE(stall->text(), QStringLiteral("Get All stopped at program 160: no reply from the synthesizer after asking 3 times"));
    Synth().SetFaults({});
    for (QAbstractButton* b : stall->buttons()) {
      if (b->text() == QStringLiteral("Resume")) b->click();
    }
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(f->session.Library().Slot(399).params, Synth().Programs()[399].params);
    const QRegularExpressionMatch report =
        QRegularExpression(QStringLiteral("^Get All: 400 programs and the global settings received in ([0-9.]+) s$"))
            .match(f->Status());
    QVERIFY2(report.hasMatch(), qPrintable(f->Status()));
    // The stall alone took longer than the rest: the time counts from the first request, less
    // the time the stall box waited for its answer.
    QVERIFY2(report.captured(1).toDouble() * 1000 + 100 >= static_cast<double>(untilStallMs - 100),
             qPrintable(QStringLiteral("%1 before the stall: %2 ms").arg(f->Status()).arg(untilStallMs)));
  }

  // A send the port refuses shows the driver's text in the "Error" box.
  void errorBox() {
    f->midi.Emulator(Flavour::AStation).SetVanishAfter(0);
    QTest::mouseClick(Button("BtnSetCurrSound"), Qt::LeftButton);
    QMessageBox* error = f->VisibleBox("ErrorBox");
    QVERIFY(error != nullptr);
    QCOMPARE(error->windowTitle(), QStringLiteral("Error"));
    QVERIFY(!error->text().isEmpty());
    error->button(QMessageBox::Ok)->click();
  }

  // "Set Program nr" sends what the controls show, at the chosen number.
  void setProgramNumber() {
    f->Find<ui::ValueBox>("udProgramNumber")->setValue(257);
    f->Find<ui::ValueBox>("udVoiceLevel")->setValue(99);
    QTest::mouseClick(Button("BtnSetProgNr"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return Synth().Programs()[157].params[125] == 99; }, 5000));
    QCOMPARE(f->session.Library().Slot(157).params[125], Byte{0});  // PC memory is not touched
  }
};

QTEST_MAIN(TransfersTest)
#include "TransfersTest.moc"
