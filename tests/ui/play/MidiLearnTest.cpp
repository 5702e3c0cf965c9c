// MIDI learn against the emulated synthesizer and the emulated keyboard as the controller input:
// a learned controller moves its control and Live sends the value, a burst of a hundred values is
// one undo step, Forget ends it, a locked control does not move; the bindings come back with the
// next window and through a saved and loaded file.

#include <QContextMenuEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "model/ParameterMap.h"
#include "transfers/LiveSender.h"
#include "ui/play/ControllersDialog.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/explore/ExploreControls.h"
#include "ui/explore/GroupLocks.h"
#include "ui/editor/LiveControls.h"
#include "ui/play/MidiLearn.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"
#include "ui/widgets/ValueBox.h"

using namespace ws;
using ws::test::WaitFor;

// Drives controller input from the emulated keyboard through the form into the learn feature, then
// reads the effect on widgets, undo stack, status line and the synthesizer's received bytes. A
// test calls Learn for a parameter row and sends one controller message, which makes the binding;
// later messages with that channel and controller move the control. Arrived() has to run between
// sending and checking so that the event loop can deliver the input. A new fixture is built for
// each test, but the preferences file is shared and not cleared between tests, so bindings kept by
// one test are there for the next.
class MidiLearnTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  // Declared after dir, so it is destroyed first and the preferences file outlives the window that
  // uses it.
  std::unique_ptr<test::FormFixture> f;

  SynthModel& Synth() { return f->midi.Emulator(Flavour::AStation).Model(); }
  std::size_t Row(const char* control) { return kProgramFields.At(control); }
  ui::ValueBox* Box(const char* name) { return f->Find<ui::ValueBox>(name); }
  // Channel is zero-based as on the wire: channel 0, controller 74, value 5 goes out as B0 4A 05,
  // while tooltips and saved bindings count the same channel as 1.
  void Knob(int channel, int controller, int value) {
    const Bytes cc{static_cast<Byte>(0xB0 | channel), static_cast<Byte>(controller), static_cast<Byte>(value)};
    f->midi.PlayEmulatedKeyboard(cc);
  }
  // Runs the event loop for 20 ms of real time; the fixture's own clock is not advanced.
  void Arrived() { QTest::qWait(20); }
  // The last current sound the synthesizer received, decoded.
  std::optional<ProgramControls> LastLiveDump() {
    // Searches from the newest message back, so the first match is the latest dump; messages that
    // do not parse or are of another kind are skipped.
    for (auto it = Synth().Received().rbegin(); it != Synth().Received().rend(); ++it) {
      const Result<SysExMessage> m = ParseMessage(*it, Flavour::AStation);
      if (m && m->kind == MessageKind::CurrentSoundDump) {
        AStation record;
        SetParams(record, m->Params());
        return DecodeProgram(record);
      }
    }
    return std::nullopt;
  }
  void Start() {
    // The new fixture is built before the assignment destroys the old one, so a test that restarts
    // the window resets f first to avoid having two at once.
    f = std::make_unique<test::FormFixture>();
    f->form.show();
    QVERIFY(f->ConnectToEmulator());
    QVERIFY(f->session.ConnectController(kEmulatedKeyboardPort));
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void init() { Start(); }
  void cleanup() { f.reset(); }

  void learnedKnobMovesItsControlAsOneStep() {
    ui::MidiLearn& learn = (*f->rooms.learn);
    f->Find<QToolButton>("BtnLive")->setChecked(true);
    learn.Learn(Row("udFltFreq"));
    // The first message after Learn picks the controller and ends learning.
    Knob(0, 74, 5);
    Arrived();
    QVERIFY(!learn.Learning());
    QCOMPARE(learn.Bindings().ControlOf(0, 74).value_or(QString()), QStringLiteral("udFltFreq"));
    QVERIFY(Box("udFltFreq")->toolTip().contains(QStringLiteral("Controller 74 on channel 1")));
    QVERIFY(Box("udFltFreq")->findChild<QWidget*>(QStringLiteral("ControllerMark")) != nullptr);
    // A hundred values in a burst: the control follows, Live sends the last, one step in all.
    const int steps = f->rooms.history->Stack().count();
    // With the 127 that follows, 101 messages arrive without a pause; ending at 127 gives a final
    // value, the box's maximum, that no earlier message of the burst carries.
    for (int v = 0; v < 100; ++v) Knob(0, 74, v);
    Knob(0, 74, 127);
    Arrived();
    QCOMPARE(Box("udFltFreq")->value(), Box("udFltFreq")->maximum());
    // Both must be idle: the sender may still hold a value that has not reached the queue.
    QVERIFY(WaitFor([&] { return !f->rooms.live->Sender().Pending() && f->session.Queue().IsEmpty(); }, 5000));
    QTest::qWait(30);
    const std::optional<ProgramControls> live = LastLiveDump();
    QVERIFY(live.has_value());
    QCOMPARE((*live)["udFltFreq"], Box("udFltFreq")->maximum());
    QVERIFY(WaitFor([&] { return f->rooms.history->Stack().count() == steps + 1; }, 2000));
    // The step may be recorded late, hence the wait above; this further pause would expose a
    // second step arriving after the first.
    QTest::qWait(600);
    QCOMPARE(f->rooms.history->Stack().count(), steps + 1);
    // A list moves by equal segments of the knob's travel.
    learn.Learn(Row("cbFilterType"));
    Knob(2, 20, 0);
    Arrived();
    auto* type = f->Find<QComboBox>("cbFilterType");
    Knob(2, 20, 127);
    Arrived();
    QCOMPARE(type->currentIndex(), type->count() - 1);
    Knob(2, 20, 0);
    Arrived();
    QCOMPARE(type->currentIndex(), 0);
    // Forget: the knob moves nothing more.
    learn.Forget(Row("udFltFreq"));
    // The box still stands at its maximum, so a binding that survived Forget would show as a drop.
    Knob(0, 74, 0);
    Arrived();
    QCOMPARE(Box("udFltFreq")->value(), Box("udFltFreq")->maximum());
    QVERIFY(Box("udFltFreq")->findChild<QWidget*>(QStringLiteral("ControllerMark")) == nullptr);
  }

  void lockedControlStaysAndSaysWhy() {
    ui::MidiLearn& learn = (*f->rooms.learn);
    learn.Learn(Row("udFltRes"));
    // Binds before the group is locked and leaves the knob at its lowest value, so the later 127
    // would visibly move an unlocked box.
    Knob(1, 71, 0);
    Arrived();
    f->rooms.explore->Locks().SetGroupLocked(GroupId::Filter, true);
    const int before = Box("udFltRes")->value();
    Knob(1, 71, 127);
    Arrived();
    QCOMPARE(Box("udFltRes")->value(), before);
    QVERIFY(f->Status().contains(QStringLiteral("is locked")));
    f->rooms.explore->Locks().SetGroupLocked(GroupId::Filter, false);
  }

  // A menu on an envelope graph's point learns for the box the point stands for.
  void envelopePointLearns() {
    auto* graph = f->Find<ui::EnvelopeGraph>("ChartAmpEnv");
    // Index 1 is the attack point in both Series() and PointControl(); the menu event must land on
    // its pixel to concern that point.
    const QPoint attack = graph->ToPixel(graph->Series()[1]).toPoint();
    QContextMenuEvent event(QContextMenuEvent::Mouse, attack, graph->mapToGlobal(attack));
    QApplication::sendEvent(graph, &event);
    auto* menu = graph->findChild<QMenu*>(QStringLiteral("EnvelopePointMenu"));
    QVERIFY(menu != nullptr);
    QAction* learn = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->text() == QStringLiteral("Learn controller")) learn = a;
    }
    QVERIFY(learn != nullptr);
    learn->trigger();
    menu->close();
    // Triggering the menu action only starts learning; this message completes the binding.
    Knob(0, 73, 0);
    Arrived();
    auto* box = qobject_cast<ui::ValueBox*>(graph->PointControl(1));
    QCOMPARE(f->rooms.learn->Bindings().ControlOf(0, 73).value_or(QString()), box->objectName());
    Knob(0, 73, 127);
    Arrived();
    QCOMPARE(box->value(), box->maximum());
  }

  // The bindings come back with the next window, and through a file.
  void bindingsAreKept() {
    f->rooms.learn->Learn(Row("udVoiceLevel"));
    Knob(3, 7, 64);
    Arrived();
    // A copy, because the learn object it comes from goes away with the window below.
    const ControllerBindings learned = f->rooms.learn->Bindings();
    QVERIFY(learned.ControlOf(3, 7).has_value());
    f.reset();
    Start();
    QCOMPARE(f->rooms.learn->Bindings().All(), learned.All());
    ui::ControllersDialog dialog((*f->rooms.learn));
    const QString file = dir.filePath(QStringLiteral("knobs.json"));
    QVERIFY(dialog.SaveTo(file));
    // Emptied first, so that the bindings compared below can only have come from the file.
    f->rooms.learn->SetBindings({});
    QVERIFY(f->rooms.learn->Bindings().All().empty());
    QVERIFY(dialog.LoadFrom(file));
    QCOMPARE(f->rooms.learn->Bindings().All(), learned.All());
    QFile junk(dir.filePath(QStringLiteral("junk.json")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Well-formed JSON whose channel is out of range: files count channels 1 to 16. The failed
    // load must leave the present bindings as they were.
    junk.write("{\"controllers\":[{\"control\":\"udVoiceLevel\",\"channel\":17,\"controller\":7}]}");
    junk.close();
    QString error;
    QVERIFY(!dialog.LoadFrom(junk.fileName(), &error));
    QVERIFY(error.contains(QStringLiteral("not a controllers file")));
    QCOMPARE(f->rooms.learn->Bindings().All(), learned.All());
  }

  // Kept bindings that cannot be read are dropped with a word, once; the others still work.
  void unreadableKeptBindingsAreNamedOnceAndDropped() {
    // The kept bindings are read while the window is built, so the preference is written with no
    // window open.
    f.reset();
    const QString key = QStringLiteral("midi/controllers-%1").arg(QChar::fromLatin1(FlavourLetter(EngineFlavour())));
    // One usable entry, one with channel 17 and one naming an unknown control. The usable one has
    // channel 4, which ControlOf finds as 3.
    ui::Preferences().setValue(key, QByteArray("{\"controllers\":["
                                               "{\"control\":\"udVoiceLevel\",\"channel\":4,\"controller\":7},"
                                               "{\"control\":\"udFltFreq\",\"channel\":17,\"controller\":74},"
                                               "{\"control\":\"udNoSuchKnob\",\"channel\":1,\"controller\":20}]}"));
    f = std::make_unique<test::FormFixture>();
    const QString said = f->Status();
    QVERIFY2(said.contains(QStringLiteral("udFltFreq (the channel is not 1..16)")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("udNoSuchKnob (no such control)")), qPrintable(said));
    QVERIFY(!said.contains(QStringLiteral("udVoiceLevel")));
    QCOMPARE(f->rooms.learn->Bindings().ControlOf(3, 7).value_or(QString()), QStringLiteral("udVoiceLevel"));
    QCOMPARE(f->rooms.learn->Bindings().All().size(), std::size_t{1});
    f.reset();
    // A second window on the same preferences has nothing left to report, and the one good binding
    // is still there.
    f = std::make_unique<test::FormFixture>();
    QVERIFY(!f->Status().contains(QStringLiteral("dropped")));
    QCOMPARE(f->rooms.learn->Bindings().All().size(), std::size_t{1});
  }
};

// Supplies main() with the application object; the moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MidiLearnTest)
#include "MidiLearnTest.moc"
