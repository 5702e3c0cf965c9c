// The MIDI device lists: the ports chosen last are selected again (and connected again when they
// were connected at exit), an absent one shows as not present, and the lists follow ports that
// come and go. The cases named *Jack run against waystation-sim on a JACK server (ports_jack.sh
// starts it) and are skipped without one.

#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

#include "FormFixture.h"
#include "app/Settings.h"
#include "midi/EmulatedSynth.h"
#include "platform/JackMidiPorts.h"
#include "support/FullJackClientTable.h"
#include "ui/transfers/DeviceLists.h"

using namespace ws;
using ws::app::AppSettings;
using ws::test::FormFixture;
using ws::test::WaitFor;
using ws::ui::NotPresentText;
using ws::ui::RememberedPorts;

namespace {

// The reports the window shows for MIDI trouble, open or not yet closed.
int Reports(QWidget& form) {
  int count = 0;
  for (QMessageBox* box : form.findChildren<QMessageBox*>()) {
    if (box->objectName() == QStringLiteral("ErrorBox") ||
        box->objectName() == QStringLiteral("PortLostBox") ||
        box->objectName() == QStringLiteral("GetAllStallBox")) {
      ++count;
    }
  }
  return count;
}

QStringList Items(QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// The first name containing `part`, or nothing.
QString NameWith(const QStringList& names, const QString& part) {
  for (const QString& name : names) {
    if (name.contains(part)) return name;
  }
  return {};
}

// What jack_lsp prints with these options, or nullopt when it did not end within `limitMs`: a
// jack_lsp can hang for good in libjack's close like any client, and is then given up on.
std::optional<QString> JackLsp(const QStringList& options, int limitMs = 10000) {
  QProcess lsp;
  lsp.start(QStringLiteral("jack_lsp"), options);
  if (!lsp.waitForFinished(limitMs) || lsp.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return QString::fromLocal8Bit(lsp.readAllStandardOutput());
}

// The JACK MIDI port whose name holds `part` and that jack_lsp lists as `direction` ("output":
// what the window reads from, "input": what it writes to): empty when there is none, nullopt
// when jack_lsp did not answer. The test looks through a child process, not a client of its
// own: libjack can hang for good in jack_client_close while clients come and go around it, and
// a child that hangs is given up on soon and asked again.
std::optional<QString> JackMidiPort(const QString& part, const QString& direction) {
  const std::optional<QString> listed = JackLsp({QStringLiteral("-p"), QStringLiteral("-t"), part}, 5000);
  if (!listed) return std::nullopt;
  const QStringList lines = listed->split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines[i].isEmpty() || lines[i].startsWith(QLatin1Char('\t'))) continue;
    bool midi = false, wanted = false;
    for (qsizetype j = i + 1; j < lines.size() && lines[j].startsWith(QLatin1Char('\t')); ++j) {
      midi = midi || lines[j].contains(QStringLiteral("midi"));
      wanted = wanted || lines[j].contains(QStringLiteral("properties: ") + direction + QLatin1Char(','));
    }
    if (midi && wanted) return lines[i];
  }
  return QString();
}

}  // namespace

class DeviceListsTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<FormFixture> f;
  QProcess sim;
  int run = 0;

  QComboBox* In() { return f->Find<QComboBox>("cbMidiIn"); }
  QComboBox* Out() { return f->Find<QComboBox>("cbMidiOut"); }
  QPushButton* Button(const char* name) { return f->Find<QPushButton>(name); }

  // A window whose remembered ports are `ports`, shown with its lists filled.
  void ShowWith(const RememberedPorts& ports) {
    settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("run%1.ini").arg(++run)));
    settings->StorePorts(ports);
    f = std::make_unique<FormFixture>();
    f->rooms.transfers->Devices().SetMemory(settings.get());
    QVERIFY(f->ShowWithDeviceLists());
  }

  // Whether waystation-sim and a JACK server are there to run it on.
  static bool SimAvailable() {
    return !qEnvironmentVariableIsEmpty("WAYSTATION_SIM") && !qEnvironmentVariableIsEmpty("JACK_DEFAULT_SERVER");
  }

  // waystation-sim on JACK ports called `name`, waited for until both are listed; simIn and
  // simOut are their full names. A simulator whose ports do not show within 20 s says what it
  // printed and is started once more; false when that fails too.
  QString simIn, simOut;
  bool StartSim(const QString& name) {
    const QString program = qEnvironmentVariable("WAYSTATION_SIM");
    sim.setProcessChannelMode(QProcess::MergedChannels);
    for (int attempt = 0; attempt < 2; ++attempt) {
      sim.start(program, {QStringLiteral("--port-name"), name});
      if (!sim.waitForStarted(5000)) return false;
      const bool listed = WaitFor([&] {
        simIn = JackMidiPort(name, QStringLiteral("output")).value_or(QString());
        simOut = JackMidiPort(name, QStringLiteral("input")).value_or(QString());
        return !simIn.isEmpty() && !simOut.isEmpty();
      }, 20000);
      if (listed) return true;
      qWarning("the ports of waystation-sim (%s) did not show; it printed: %s", qPrintable(name),
               sim.readAll().constData());
      sim.kill();
      sim.waitForFinished(5000);
    }
    return false;
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    SetEditorFlavour(Flavour::AStation);
  }
  void cleanup() {
    f.reset();
    if (sim.state() != QProcess::NotRunning) {
      sim.terminate();
      sim.waitForFinished(5000);
    }
  }

  // Present and not connected at exit: selected, not connected.
  void rememberedPortsAreSelected() {
    ShowWith({kEmulatedKStationPort, kEmulatedKStationPort, false});
    QCOMPARE(In()->currentText(), kEmulatedKStationPort);
    QCOMPARE(Out()->currentText(), kEmulatedKStationPort);
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
  }

  // Present and connected at exit: connected again.
  void rememberedConnectionIsRestored() {
    ShowWith({kEmulatedKStationPort, kEmulatedAStationPort, true});
    QVERIFY(WaitFor([&] { return f->midi.IsInputOpen() && f->midi.IsOutputOpen(); }, 5000));
    QCOMPARE(f->midi.InputName(), kEmulatedKStationPort);
    QCOMPARE(f->midi.OutputName(), kEmulatedAStationPort);
    QVERIFY(Button("BtnGetAll")->isEnabled());
  }

  // Absent: the lists say so instead of picking another port, nothing connects, and the choice
  // is kept for a later start.
  void absentPortsAreShownAsNotPresent() {
    const QString usb = QStringLiteral("USB Synth MIDI 1");
    ShowWith({usb, usb, true});
    QCOMPARE(In()->currentText(), NotPresentText(usb));
    QCOMPARE(Out()->currentText(), NotPresentText(usb));
    QTest::qWait(50);
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
    QTest::mouseClick(Button("BtnConnect"), Qt::LeftButton);
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
    QVERIFY(Button("BtnConnect")->toolTip().contains(QStringLiteral("No MIDI input is called \"%1\"").arg(usb)));
    QCOMPARE(f->Status(), QStringLiteral("Not connected: No MIDI input is called \"%1\"; No MIDI output is called \"%1\"").arg(usb));
    QCOMPARE(settings->StoredPorts(), (RememberedPorts{usb, usb, false}));
  }

  // "Connect" remembers the ports and that they are connected, "Disconnect" that they are not;
  // closing the window while connected keeps "connected" for the next start.
  void connectAndDisconnectAreRemembered() {
    ShowWith({});
    QCOMPARE(In()->currentText(), kEmulatedAStationPort);  // the flavour's emulated synthesizer
    In()->setCurrentText(kEmulatedKStationPort);
    Out()->setCurrentText(kEmulatedKStationPort);
    QTest::mouseClick(Button("BtnConnect"), Qt::LeftButton);
    QCOMPARE(settings->StoredPorts(), (RememberedPorts{kEmulatedKStationPort, kEmulatedKStationPort, true}));
    QVERIFY(f->Status().startsWith(QStringLiteral("Connected to MIDI input")));
    QTest::mouseClick(Button("BtnDisconnect"), Qt::LeftButton);
    QCOMPARE(settings->StoredPorts(), (RememberedPorts{kEmulatedKStationPort, kEmulatedKStationPort, false}));
    QCOMPARE(f->Status(), QStringLiteral("Disconnected from the MIDI ports"));  // "Connected..." is gone
    QTest::mouseClick(Button("BtnConnect"), Qt::LeftButton);
    f->form.close();
    QVERIFY(!f->midi.IsOutputOpen());
    QCOMPARE(settings->StoredPorts().connected, true);
  }

  // A port that goes while a message is sent: the session's one "Error" box, and the window is
  // disconnected; the watch that follows reports nothing more.
  void outputLostOnSendIsReportedOnce() {
    ShowWith({kEmulatedAStationPort, kEmulatedAStationPort, true});
    QVERIFY(WaitFor([&] { return f->midi.IsOutputOpen(); }, 5000));
    f->midi.Emulator(Flavour::AStation).SetVanishAfter(0);
    QTest::mouseClick(Button("BtnSetCurrSound"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return !f->midi.IsInputOpen() && !f->midi.IsOutputOpen(); }, 5000));
    QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));
    QCOMPARE(Reports(f->form), 1);
    QVERIFY(Button("BtnConnect")->isEnabled());
    QCOMPARE(In()->currentText(), NotPresentText(kEmulatedAStationPort));
    QCOMPARE(settings->StoredPorts().connected, false);
  }

  // A synthesizer started after the window shows up in both lists.
  void portAppearsWhileRunningJack() {
    ShowWith({});
    QVERIFY(NameWith(Items(In()), QStringLiteral("WS Late")).isEmpty());
    if (!SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Late")));
    QVERIFY(WaitFor([&] {
      return !NameWith(Items(In()), QStringLiteral("WS Late")).isEmpty() &&
             !NameWith(Items(Out()), QStringLiteral("WS Late")).isEmpty();
    }, 10000));
  }

  // Remembered and connected at exit, absent at start, then it appears: the not-present item
  // turns into the port, still selected, and the window connects it; its loss is reported once
  // and the window is disconnected with the port shown as not present, until it is back.
  void rememberedPortComesAndGoesJack() {
    if (!SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Gone")));
    const QString in = simIn, out = simOut;
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    // Gone from a listing that answered: a second simulator of the name while the first's client
    // lingers would be numbered, and the window rightly would not take it for the first.
    QVERIFY(WaitFor([&] { return JackMidiPort(in, QStringLiteral("output")) == QString(); }, 30000));

    ShowWith({in, out, true});
    QCOMPARE(In()->currentText(), NotPresentText(in));
    QVERIFY(StartSim(QStringLiteral("WS Gone")));
    // Within the time the watch gives a look that hangs in libjack before it starts the next.
    QVERIFY(WaitFor([&] { return f->midi.IsInputOpen() && f->midi.IsOutputOpen(); }, 20000));
    QCOMPARE(In()->currentText(), in);
    QCOMPARE(Out()->currentText(), out);
    // The window's own ports carry the program's name.
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), {});
    QVERIFY(lsp.waitForFinished(5000));
    QVERIFY(QString::fromLocal8Bit(lsp.readAllStandardOutput()).contains(QStringLiteral("Waystation:")));

    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QVERIFY(WaitFor([&] { return Reports(f->form) > 0; }, 10000));
    QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));
    QCOMPARE(Reports(f->form), 1);
    auto* box = f->form.findChild<QMessageBox*>(QStringLiteral("PortLostBox"));
    QVERIFY(box != nullptr);
    QVERIFY(box->text().contains(in));
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
    QVERIFY(Button("BtnConnect")->isEnabled());
    QCOMPARE(In()->currentText(), NotPresentText(in));
    QCOMPARE(settings->StoredPorts(), (RememberedPorts{in, out, true}));  // to connect at the next start
    QVERIFY(f->Status().contains(QStringLiteral("are gone")));

    // The synthesizer comes back: the window connects it again, closes the report of the loss
    // and says so in the status line.
    QPointer<QMessageBox> report(box);
    QVERIFY(StartSim(QStringLiteral("WS Gone")));
    QVERIFY(WaitFor([&] { return f->midi.IsInputOpen() && f->midi.IsOutputOpen(); }, 20000));
    QVERIFY(report.isNull() || !report->isVisible());
    QCOMPARE(In()->currentText(), in);
    QCOMPARE(f->Status(), QStringLiteral("Connected to MIDI input \"%1\" and output \"%2\"").arg(in, out));
    QCOMPARE(settings->StoredPorts(), (RememberedPorts{in, out, true}));

    // Lost again, and the user chooses another input meanwhile: the ports that return are left
    // closed.
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    QVERIFY(WaitFor([&] { return !f->midi.IsInputOpen(); }, 10000));
    In()->setCurrentIndex(In()->findData(kEmulatedAStationPort));
    QVERIFY(StartSim(QStringLiteral("WS Gone")));
    QVERIFY(WaitFor([&] { return In()->findData(in) >= 0 && In()->itemText(In()->findData(in)) == in; }, 10000));
    QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
  }

  // The MIDI system's listing fails while the window is connected (no JACK client can be made
  // to list with): the window stays connected and says nothing, and the connection the user
  // made to our output in the patchbay stays with it.
  void failedListingKeepsTheConnectionJack() {
    if (!SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Crowded")));
    const QString in = simIn, out = simOut;
    ShowWith({in, out, true});
    QVERIFY(f->midi.IsInputOpen() && f->midi.IsOutputOpen());
    std::string error;
    const auto monitor = JackMidiInput::Open("WS Monitor", "in", [](std::span<const Byte>, MidiTime) {}, error);
    QVERIFY2(monitor != nullptr, error.c_str());
    static const QRegularExpression ownOutput(QStringLiteral("^Waystation(-\\d+)?:out$"), QRegularExpression::MultilineOption);
    const QString ours = ownOutput.match(JackLsp({}).value_or(QString())).captured(0);
    QVERIFY(!ours.isEmpty());
    QCOMPARE(QProcess::execute(QStringLiteral("jack_connect"), {ours, QStringLiteral("WS Monitor:in")}), 0);
    const QSignalSpy lost(&f->midi, &MidiService::portLost);
    {
      const test::FullJackClientTable full;
      QVERIFY(full.Clients() > 0);
      // The watch has looked with the table full once the lists have lost the synthesizer.
      QVERIFY(WaitFor([&] { return In()->currentText() == NotPresentText(in); }, 10000));
      QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));
    }
    QVERIFY(WaitFor([&] { return In()->currentText() == in; }, 10000));
    QCOMPARE(lost.count(), 0);
    QCOMPARE(Reports(f->form), 0);
    QVERIFY(f->midi.IsInputOpen() && f->midi.IsOutputOpen());
    QVERIFY(!f->Status().contains(QStringLiteral("gone")));
    const QString connections = JackLsp({QStringLiteral("-c"), ours}).value_or(QString());
    QVERIFY2(connections.contains(QStringLiteral("WS Monitor:in")), qPrintable(connections));
  }

  // The server freezes while the window is connected and watching the ports: closing the window
  // returns at once instead of waiting on the frozen server (a look at the ports and both port
  // closes are stuck in it).
  void closingWithAFrozenServerJack() {
    const qint64 server = qEnvironmentVariable("WAYSTATION_JACKD_PID").toLongLong();
    if (server <= 0 || !SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Frozen")));
    const QString in = simIn, out = simOut;
    ShowWith({in, out, true});
    QVERIFY(f->midi.IsInputOpen() && f->midi.IsOutputOpen());
    QVERIFY(::kill(static_cast<pid_t>(server), SIGSTOP) == 0);
    QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));  // a look is now stuck
    QElapsedTimer closing;
    closing.start();
    f.reset();
    const qint64 took = closing.elapsed();
    QVERIFY(::kill(static_cast<pid_t>(server), SIGCONT) == 0);
    // Waiting on the server would last until it thaws, which comes only after this.
    QVERIFY2(took < 10000, qPrintable(QStringLiteral("closing took %1 ms").arg(took)));
  }

  // The server is frozen when the window starts: the window opens after the first look's time
  // limit with the emulated ports and says why; once the server answers its ports are listed and
  // the remembered connection is made.
  void startingWithAFrozenServerJack() {
    const qint64 server = qEnvironmentVariable("WAYSTATION_JACKD_PID").toLongLong();
    if (server <= 0 || !SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Thawed")));
    const QString in = simIn, out = simOut;
    QVERIFY(::kill(static_cast<pid_t>(server), SIGSTOP) == 0);
    QElapsedTimer starting;
    starting.start();
    ShowWith({in, out, true});
    const qint64 took = starting.elapsed();
    QVERIFY(::kill(static_cast<pid_t>(server), SIGCONT) == 0);
    // A window that waited on the server would wait until it thaws, which comes only after this;
    // the margin is for a busy machine.
    QVERIFY2(took < ui::kFirstLookLimit.count() + 10000, qPrintable(QStringLiteral("starting took %1 ms").arg(took)));
    QVERIFY(f->Status().contains(QStringLiteral("The MIDI system does not answer")));
    QCOMPARE(In()->currentText(), NotPresentText(in));
    // Remembered as connected: connected once the server answers.
    QVERIFY(WaitFor([&] { return f->midi.IsInputOpen() && f->midi.IsOutputOpen(); }, 15000));
    QCOMPARE(In()->currentText(), in);
  }

  // The server is killed while a Get All runs: one report that names the program where it
  // stopped, the window disconnected with nothing hanging, Resume offered, and the simulator
  // ends on its own. Runs last: the server does not come back.
  void serverKilledDuringGetAllJack() {
    const qint64 server = qEnvironmentVariable("WAYSTATION_JACKD_PID").toLongLong();
    if (server <= 0 || !SimAvailable()) QSKIP("needs waystation-sim and a JACK server");
    QVERIFY(StartSim(QStringLiteral("WS Killed")));
    const QString in = simIn, out = simOut;
    ShowWith({in, out, true});
    QVERIFY(f->midi.IsInputOpen() && f->midi.IsOutputOpen());
    auto* progress = f->Find<QProgressBar>("pgProgramsList");
    QTest::mouseClick(Button("BtnGetAll"), Qt::LeftButton);
    QVERIFY(WaitFor([&] { return progress->value() >= 20; }, 20000));

    QVERIFY(::kill(static_cast<pid_t>(server), SIGKILL) == 0);
    QVERIFY(WaitFor([&] { return Reports(f->form) > 0; }, 5000));
    QTest::qWait(static_cast<int>(ui::kPortWatchInterval.count() * 2));
    QCOMPARE(Reports(f->form), 1);
    auto* box = f->form.findChild<QMessageBox*>(QStringLiteral("GetAllStallBox"));
    QVERIFY(box != nullptr);
    QVERIFY(box->text().startsWith(QStringLiteral("Get All stopped at program ")));
    QVERIFY(box->text().contains(QStringLiteral("the MIDI server stopped")));
    QVERIFY(!f->midi.IsInputOpen() && !f->midi.IsOutputOpen());
    QVERIFY(Button("BtnConnect")->isEnabled());
    QVERIFY(f->Find<QPushButton>("BtnResumeGetAll")->isVisible());
    QVERIFY(WaitFor([&] { return sim.state() == QProcess::NotRunning; }, 5000));
    QCOMPARE(sim.exitCode(), 1);
  }
};

QTEST_MAIN(DeviceListsTest)
#include "DeviceListsTest.moc"
