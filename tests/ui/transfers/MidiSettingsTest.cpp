// The MIDI settings dialog: its timings reach the transfers on OK and at the next start, and
// Test Connection against the emulated synthesizers reports a reply, the other device, silence,
// and waits while a bulk transfer runs.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "sysex/Message.h"
#include "ui/play/ControllerControls.h"
#include "ui/transfers/MidiSettings.h"
#include "ui/common/Preferences.h"

using namespace ws;
using namespace std::chrono_literals;
using ws::test::WaitFor;

// Drives the settings dialog through widgets found by object name, then reads the outcome from the
// session's transfers, the remembered preferences, the controller or the emulated synthesizers.
// Each test starts with no preferences file, so what one test stores on OK cannot reach the next.
// Tests that need the window build a FormFixture, while the connection tests get by with a bare
// MidiService and Session. The connection test runs once for each row of its data function.
class MidiSettingsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    QFile::remove(dir.filePath(QStringLiteral("preferences.ini")));
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }

  // The inner block destroys the first window before the second is built, so the second can have
  // its timings only from the preferences file.
  void timingsAppliedOnOkAndAtStart() {
    {
      ws::test::FormFixture f;
      QCOMPARE(f.session.Transfers().Timings().storeTime, 80ms);  // nothing remembered yet
      ui::MidiSettingsDialog dialog(f.session, &f.form);
      QCOMPARE(dialog.findChild<QDoubleSpinBox*>(QStringLiteral("ReplyTimeout"))->value(), 2.0);
      dialog.findChild<QSpinBox*>(QStringLiteral("StoreTime"))->setValue(95);
      dialog.findChild<QDoubleSpinBox*>(QStringLiteral("RetryInterval"))->setValue(0.8);
      dialog.findChild<QDoubleSpinBox*>(QStringLiteral("ReplyTimeout"))->setValue(3.5);
      QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("AskWhileSending"))->isChecked());
      dialog.findChild<QCheckBox*>(QStringLiteral("AskWhileSending"))->setChecked(true);
      // A rejected dialog keeps the values in its fields, so the accept() below applies the same
      // edits without entering them again.
      dialog.reject();
      QCOMPARE(f.session.Transfers().Timings().storeTime, 80ms);  // Cancel keeps what was
      dialog.accept();
      const TransferTimings& t = f.session.Transfers().Timings();
      // StoreTime is entered in milliseconds, the other two fields in seconds: 95 stays 95 ms, 0.8
      // becomes 800 ms and 3.5 becomes 3500 ms.
      QCOMPARE(t.storeTime, 95ms);
      QCOMPARE(t.retryInterval, 800ms);
      QCOMPARE(t.replyTimeout, 3500ms);
      QVERIFY(t.askWhileSending);
      // The queue reports a store time too, so OK has to reach it as well as the transfers.
      QCOMPARE(f.session.Queue().StoreTime(), 95ms);
    }
    ws::test::FormFixture next;
    QCOMPARE(next.session.Transfers().Timings().storeTime, 95ms);
    QCOMPARE(next.session.Transfers().Timings().retryInterval, 800ms);
    QCOMPARE(next.session.Transfers().Timings().replyTimeout, 3500ms);
    QVERIFY(next.session.Transfers().Timings().askWhileSending);
    // A value edited by hand out of range is not taken.
    ui::Preferences().setValue(QString::fromLatin1(ui::kRetryIntervalKey), 5);
    // The 5 replaced the stored 800 ms, and reading it back gives the default, neither the 5 nor a
    // value moved to the nearest limit.
    QCOMPARE(ui::RememberedTimings().retryInterval, TransferTimings{}.retryInterval);
  }

  // An answerLimit of 0 keeps the emulator silent, and -1 lets it answer. The result is a pattern
  // because the measured time varies; without a closing $ it leaves the rest of the text open.
  void testConnection_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("answerLimit");
    QTest::addColumn<QString>("result");
    QTest::newRow("answers") << kEmulatedAStationPort << -1 << QStringLiteral("^The A-Station answered in \\d+ ms\\.$");
    QTest::newRow("other device") << kEmulatedKStationPort << -1
                                  << QStringLiteral("^A K-Station answered in \\d+ ms, but this program serves the A-Station");
    QTest::newRow("silent") << kEmulatedAStationPort << 0 << QStringLiteral("^No reply within 0.5 s\\. Check the cables");
  }
  // The dialog offers the controller input and Play during transfers too; OK takes the one chosen.
  void controllerChosenInTheDialog() {
    test::FormFixture f;
    f.form.show();
    // Chosen before the dialog is built, because the dialog has to open showing the input already
    // in use.
    f.rooms.controller->Choose(kEmulatedKeyboardPort);
    QCOMPARE(f.midi.ControllerName(), kEmulatedKeyboardPort);
    ui::MidiSettingsDialog dialog(f.session, &f.form, &(*f.rooms.controller));
    auto* input = dialog.findChild<QComboBox*>(QStringLiteral("ControllerInput"));
    QVERIFY(input != nullptr);
    QCOMPARE(input->currentText(), kEmulatedKeyboardPort);
    input->setCurrentText(QStringLiteral("None"));
    dialog.findChild<QCheckBox*>(QStringLiteral("PlayDuringTransfers"))->setChecked(true);
    dialog.accept();
    QVERIFY(!f.midi.IsControllerOpen());
    QVERIFY(f.rooms.controller->PlayDuringTransfers());
    QCOMPARE(f.rooms.controller->Chosen(), QStringLiteral("None"));
  }

  // Offered as controllers: only inputs that play something and are no synthesizer's, so neither
  // the emulated keyboard nor the input chosen for the synthesizer.
  void controllerChoicesLeaveOutTheSynthesizer() {
    test::FormFixture f;
    QVERIFY(f.ShowWithDeviceLists());
    // Announces made-up ports, inputs first and outputs second. Of the three inputs, the emulated
    // synthesizer is left out and "Synth MIDI 1" is taken by the selection below, which leaves
    // "USB Keys" after "None".
    emit f.midi.portsChanged({QStringLiteral("USB Keys"), QStringLiteral("Synth MIDI 1"), kEmulatedAStationPort},
                             {QStringLiteral("Synth MIDI 1"), kEmulatedAStationPort});
    f.Find<QComboBox>("cbMidiIn")->setCurrentText(QStringLiteral("Synth MIDI 1"));
    QCOMPARE(f.rooms.controller->Choices(), (QStringList{QStringLiteral("None"), QStringLiteral("USB Keys")}));
  }

  void testConnection() {
    QFETCH(QString, port);
    QFETCH(int, answerLimit);
    QFETCH(QString, result);
    MidiService midi;
    Session session(midi);
    session.SetFlavour(Flavour::AStation);
    SynthFaults faults;
    faults.answerLimit = answerLimit;
    // The limit goes to the emulator behind the port under test, while the session stays set to
    // the A-Station; that mismatch makes the "other device" row.
    midi.Emulator(port == kEmulatedKStationPort ? Flavour::KStation : Flavour::AStation).Model().SetFaults(faults);
    QCOMPARE(session.Connect(port, port).error, std::string());
    const GlobalsRecord globals = session.Library().Globals();
    // With equal globals, a reply wrongly stored in the library would go unnoticed by the last
    // check.
    midi.Emulator(Flavour::AStation).Model().Globals().bytes[7] ^= 1;  // differs from the library's
    ui::MidiSettingsDialog dialog(session);
    // The test uses the value in the field without OK being pressed, and the "silent" row expects
    // this 0.5 s in its message.
    dialog.findChild<QDoubleSpinBox*>(QStringLiteral("ReplyTimeout"))->setValue(0.5);
    auto* line = dialog.findChild<QLabel*>(QStringLiteral("lblConnectionResult"));
    auto* test = dialog.findChild<QPushButton*>(QStringLiteral("BtnTestConnection"));
    test->click();
    // The button is disabled while a test runs, so its return marks the result as complete.
    QVERIFY(WaitFor([&] { return test->isEnabled(); }, 5000));
    QVERIFY2(QRegularExpression(result).match(line->text()).hasMatch(), qPrintable(line->text()));
    QVERIFY(session.Library().Globals() == globals);  // a test, not a Get Globals
  }

  void testConnectionWaitsForABulkTransfer() {
    MidiService midi;
    Session session(midi);
    session.SetFlavour(Flavour::AStation);
    QCOMPARE(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    TransferTimings slow;
    slow.storeTime = 20ms;
    session.Transfers().SetTimings(slow);
    QVERIFY(session.Transfers().StartSetAll());
    ui::MidiSettingsDialog dialog(session);
    dialog.findChild<QPushButton*>(QStringLiteral("BtnTestConnection"))->click();
    // Read without waiting, since the refusal is shown during the click itself.
    QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("lblConnectionResult"))
                ->text()
                .startsWith(QStringLiteral("Test Connection has to wait: Set All is running")));
    session.Transfers().Cancel();
    // Being refused also means sending nothing: a globals request among the received messages
    // would show that the test had gone out during the Set All.
    for (const Bytes& m : midi.Emulator(Flavour::AStation).Model().Received()) {
      QVERIFY(ParseMessage(m, Flavour::AStation)->kind != MessageKind::GlobalsRequest);
    }
  }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it.
QTEST_MAIN(MidiSettingsTest)
#include "MidiSettingsTest.moc"
