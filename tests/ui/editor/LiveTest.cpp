// Live, Compare and Play on select against the emulated synthesizer: what the synthesizer
// receives during a burst of edits, while Get All runs and when the output closes; Compare's
// round trip and what ends it; rows picked with the mouse and the arrow keys.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <memory>

#include "ListFixture.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "transfers/LiveSender.h"
#include "ui/editor/LiveControls.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;
using ws::test::WaitFor;

class LiveTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<ListFixture> f;

  SynthModel& Synth() { return f->midi.Emulator(Flavour::AStation).Model(); }
  QToolButton* Switch(const char* name) { return f->Find<QToolButton>(name); }
  ui::ValueBox* Box(const char* name) { return f->Find<ui::ValueBox>(name); }
  Library& Lib() { return f->session.Library(); }

  // Current-sound dumps the synthesizer has received.
  int CurrentSoundDumps() {
    int n = 0;
    for (const Bytes& m : Synth().Received()) {
      if (m.size() > kSysExHeaderSize && m[kSysExHeaderSize] == CurrentSoundDump) ++n;
    }
    return n;
  }
  // Everything Live sends has reached the synthesizer.
  bool Settled() {
    return WaitFor([&] { return !f->rooms.live->Sender().Pending() && f->session.Queue().IsEmpty(); }, 5000);
  }
  void Connect() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    f->rooms.gate->Recheck();
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void init() {
    ui::Preferences().clear();
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    TransferTimings fast;
    fast.storeTime = std::chrono::milliseconds(2);
    fast.getAllPause = std::chrono::milliseconds(2);
    f->session.Transfers().SetTimings(fast);
    f->midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
    for (int slot = 0; slot < 20; ++slot) Lib().SetSlot(slot, Numbered(100 + slot));
    f->ShowAndWait();
  }
  void cleanup() { f.reset(); }

  // The switch is enabled only with an open output and is remembered by the next window.
  void liveSwitchFollowsOutputAndIsRemembered() {
    QVERIFY(!Switch("BtnLive")->isEnabled());
    Connect();
    QVERIFY(Switch("BtnLive")->isEnabled());
    Switch("BtnLive")->click();
    Switch("BtnPlayOnSelect")->click();
    f.reset();
    f = std::make_unique<ListFixture>();
    QVERIFY(Switch("BtnLive")->isChecked());
    QVERIFY(Switch("BtnPlayOnSelect")->isChecked());
    QVERIFY(!Switch("BtnCompare")->isChecked());
  }

  // 100 key steps about as fast as a drag: far fewer dumps than edits, never more than one
  // waiting, and the synthesizer ends on the last value.
  void burstOfEditsEndsOnTheLastState() {
    Connect();
    ui::ValueBox* box = Box("udVoiceLevel");
    box->setValue(box->minimum());
    QVERIFY(box->maximum() - box->value() >= 100);
    Switch("BtnLive")->click();
    QVERIFY(Settled());
    const int before = CurrentSoundDumps();
    box->setFocus();
    std::size_t mostWaiting = 0;
    for (int i = 0; i < 100; ++i) {
      QTest::keyClick(box, Qt::Key_Up);
      mostWaiting = std::max(mostWaiting, f->session.Queue().Waiting());
      f->clock.AdvanceBy(std::chrono::milliseconds(2));
    }
    QVERIFY(Settled());
    const int sent = CurrentSoundDumps() - before;
    QVERIFY2(sent >= 2 && sent < 25, qPrintable(QString::number(sent)));
    QCOMPARE(mostWaiting, std::size_t{1});
    QCOMPARE(box->value(), box->minimum() + 100);
    QCOMPARE(Synth().CurrentSound().params, Lib().ProgramBuffer().params);
  }

  // Nothing goes out while Get All runs; the newest state does once it stops.
  void pausedDuringGetAll() {
    Connect();
    Switch("BtnLive")->click();
    QVERIFY(Settled());
    const int before = CurrentSoundDumps();
    QVERIFY(f->session.Transfers().StartGetAll());
    // A state offered before the bulk transfer's first reply is held back too.
    Lib().SetProgramBuffer(Numbered(301), BufferChange::Edited);
    QVERIFY(WaitFor([&] { return f->session.Transfers().GetAllCursor() >= 6; }));
    Lib().SetProgramBuffer(Numbered(302), BufferChange::Edited);
    QVERIFY(WaitFor([&] { return f->session.Transfers().GetAllCursor() >= 10; }));
    QCOMPARE(CurrentSoundDumps(), before);
    f->session.Transfers().Cancel();
    QVERIFY(Settled());
    QCOMPARE(CurrentSoundDumps(), before + 1);
    QCOMPARE(Synth().CurrentSound().params, Numbered(302).params);
  }

  // A closed output drops what waits; opened again, nothing old goes out.
  void closedOutputDropsWhatWaits() {
    Connect();
    LiveSender& live = f->rooms.live->Sender();
    live.Offer(Numbered(110));
    live.Offer(Numbered(111));
    QVERIFY(live.Pending());
    const int before = CurrentSoundDumps();
    f->session.Disconnect();
    QVERIFY(!live.Pending());
    live.Offer(Numbered(112));  // no output: ignored
    Connect();
    f->clock.AdvanceBy(std::chrono::milliseconds(100));
    QCOMPARE(CurrentSoundDumps(), before);
    QVERIFY(!live.Pending());
  }

  // Compare shows the program as it came in, read-only, and heard with Live on; switching back
  // restores the edit exactly, with no step and no change to the buffer or PC memory.
  void compareRoundTrip() {
    Connect();
    Switch("BtnLive")->click();
    Lib().SetProgramBuffer(Lib().Slot(5), BufferChange::Replaced, 5);
    ui::ValueBox* box = Box("udVoiceLevel");
    const int stored = box->value();
    const int typed = stored == 42 ? 43 : 42;
    const ProgramMemory memory = Lib().Memory();
    // A number still being typed when Compare is pressed belongs to the edit.
    box->setFocus();
    QTest::keyClicks(box, QString::number(typed));
    Switch("BtnCompare")->click();
    QVERIFY(f->rooms.live->Comparing());
    const QGroupBox* buffer = f->rooms.widgets->editor.programBufferGroup;
    QCOMPARE(buffer->title(), QStringLiteral("Program Buffer - comparing with program 105 as it was brought in (read-only)"));
    const AStation edited = Lib().ProgramBuffer();
    const int steps = f->rooms.history->Stack().count();
    QCOMPARE(box->value(), stored);
    QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QStringLiteral("Sound 105"));
    // Read-only: keys and the wheel change nothing.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Home);
    QCOMPARE(box->value(), stored);
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, Numbered(105).params);

    Switch("BtnCompare")->click();
    QVERIFY(!f->rooms.live->Comparing());
    QCOMPARE(buffer->title(), QStringLiteral("Program Buffer - from 105, edited"));  // the marks come back
    QCOMPARE(box->value(), typed);
    QCOMPARE(f->Store(), edited);
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, edited.params);
    QCOMPARE(Lib().ProgramBuffer(), edited);
    QVERIFY(Lib().Memory() == memory);
    QCOMPARE(f->rooms.history->Stack().count(), steps);
  }

  // Compare marks the controls that differ from the edit, visibly, and takes the marks away again.
  void compareMarksDifferences() {
    Lib().SetProgramBuffer(Lib().Slot(5), BufferChange::Replaced, 5);
    ui::ValueBox* level = Box("udVoiceLevel");
    auto* type = f->Find<QComboBox>("cbFilterType");
    ui::ValueBox* same = Box("udAmpEnvAttack");
    const QPalette look = level->palette();
    level->setValue(level->value() == 0 ? 1 : 0);
    type->setCurrentIndex(type->currentIndex() == 0 ? 1 : 0);
    const auto marked = [](const QWidget* w) { return w->property(ui::kComparedDiffersProperty).toBool(); };

    Switch("BtnCompare")->click();
    QVERIFY(marked(level));
    QVERIFY(marked(type));
    QVERIFY(!marked(same));
    QVERIFY(level->palette().color(QPalette::Base) != same->palette().color(QPalette::Base));

    Switch("BtnCompare")->click();
    QVERIFY(!marked(level));
    QVERIFY(!marked(type));
    QCOMPARE(level->palette(), look);
  }

  // Whatever would read or replace the buffer, or lock it for a transfer, ends Compare first.
  void compareEnds_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Initialize") << "Initialize";
    QTest::newRow("Copy to selected PC Memory") << "Copy";
    QTest::newRow("Undo") << "Undo";
    QTest::newRow("Get All") << "GetAll";
  }
  void compareEnds() {
    QFETCH(QString, command);
    Connect();
    Lib().SetProgramBuffer(Lib().Slot(5), BufferChange::Replaced, 5);
    Box("udVoiceLevel")->setValue(Box("udVoiceLevel")->value() == 0 ? 1 : 0);
    const AStation edited = Lib().ProgramBuffer();
    Switch("BtnCompare")->click();
    QVERIFY(f->rooms.live->Comparing());
    if (command == QLatin1String("Initialize")) {
      f->Find<QPushButton>("BitBtnInitialize")->click();
      QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QString::fromStdString(ProgramName(Lib().ProgramBuffer())));
    } else if (command == QLatin1String("Copy")) {
      f->List()->SelectRow(8);
      f->Find<QPushButton>("BitBtnCopyBuff")->click();
      // The edit goes into the slot, not the program on show.
      QCOMPARE(Lib().Slot(8), edited);
    } else if (command == QLatin1String("Undo")) {
      QTest::keyClick(&f->form, Qt::Key_Z, Qt::ControlModifier);
      QVERIFY(!(Lib().ProgramBuffer() == edited));
    } else {
      QVERIFY(f->session.Transfers().StartGetAll());
      QVERIFY(!Switch("BtnCompare")->isEnabled());
      QCOMPARE(Lib().ProgramBuffer(), edited);
      f->session.Transfers().Cancel();
    }
    QVERIFY(!f->rooms.live->Comparing());
    QVERIFY(!Switch("BtnCompare")->isChecked());
    QCOMPARE(f->Store(), Lib().ProgramBuffer());
  }

  // Picking rows sends each as the current sound; walking with the arrow keys, the newest wins.
  // A rebuild of the list selects a row without sending it.
  void playOnSelect() {
    Connect();
    Switch("BtnPlayOnSelect")->click();
    QVERIFY(Settled());
    const int before = CurrentSoundDumps();
    f->rooms.list->Rebuild();
    f->clock.AdvanceBy(std::chrono::milliseconds(60));
    QCOMPARE(CurrentSoundDumps(), before);

    QTest::mouseClick(f->List()->viewport(), Qt::LeftButton, {}, f->RowPoint(3));
    QCOMPARE(f->rooms.list->SelectedSlot(), 3);
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, Lib().Slot(3).params);
    QCOMPARE(CurrentSoundDumps(), before + 1);

    for (int i = 0; i < 10; ++i) QTest::keyClick(f->List(), Qt::Key_Down);
    QCOMPARE(f->rooms.list->SelectedSlot(), 13);
    QVERIFY(Settled());
    QCOMPARE(Synth().CurrentSound().params, Lib().Slot(13).params);
    QVERIFY(CurrentSoundDumps() - before <= 3);
    // The editor keeps its program.
    QVERIFY(!(Lib().ProgramBuffer() == Lib().Slot(13)));

    Switch("BtnPlayOnSelect")->click();
    QTest::keyClick(f->List(), Qt::Key_Down);
    f->clock.AdvanceBy(std::chrono::milliseconds(60));
    QCOMPARE(Synth().CurrentSound().params, Lib().Slot(13).params);
  }
};

QTEST_MAIN(LiveTest)
#include "LiveTest.moc"
