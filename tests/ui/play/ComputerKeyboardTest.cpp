// The computer keyboard as keys against the emulated synthesizer: the letter rows play the notes
// they stand for, a held key's repeats send nothing, the keyboard strip shows what is held, and
// whatever is held is switched off when the window loses the focus, when Keys goes off and when
// the output closes. Typing into a field stays typing.

#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <map>

#include "FormFixture.h"
#include "midi/EmulatedSynth.h"
#include "transfers/PlayedNotes.h"
#include "ui/play/ComputerKeyboard.h"
#include "ui/widgets/KeyboardStrip.h"
#include "ui/play/KeysControls.h"
#include "ui/common/Preferences.h"

using namespace ws;
using ws::test::WaitFor;

class ComputerKeyboardTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;
  std::unique_ptr<test::FormFixture> f;

  SynthModel& Synth() { return f->midi.Emulator(Flavour::AStation).Model(); }
  // Note-ons and the notes still sounding, from what the synthesizer received.
  struct Heard {
    std::vector<int> ons;
    std::map<int, int> sounding;
  };
  Heard Notes() {
    Heard heard;
    for (const Bytes& m : Synth().Received()) {
      if (m.size() != 3) continue;
      const Byte kind = m[0] & 0xF0;
      if (kind == 0x90 && m[2] > 0) {
        heard.ons.push_back(m[1]);
        ++heard.sounding[m[1]];
      } else if (kind == 0x80 || kind == 0x90) {
        if (--heard.sounding[m[1]] == 0) heard.sounding.erase(m[1]);
      }
    }
    return heard;
  }
  bool Sent() {
    if (!WaitFor([&] { return f->session.Queue().IsEmpty(); }, 5000)) return false;
    f->clock.AdvanceBy(std::chrono::milliseconds(30));
    return true;
  }
  void Key(QEvent::Type type, int key, const QString& text, bool repeat = false) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f->form;
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    QApplication::sendEvent(target, &event);
  }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }
  void init() {
    f = std::make_unique<test::FormFixture>();
    f->form.show();
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QVERIFY(f->ConnectToEmulator());
    f->Find<QToolButton>("BtnKeys")->setChecked(true);
    f->Find<QWidget>("lvPrograms")->setFocus();
  }
  void cleanup() { f.reset(); }

  // Z plays the base C, E the E an octave and a third above; a repeat sends nothing; the
  // strip shows the held notes; releases switch them off. Plus moves up an octave.
  void playsAndRepeatsNothing() {
    auto& keys = (*f->rooms.keys);
    QCOMPARE(keys.Keyboard().Base(), 48);
    Key(QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"));
    Key(QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"), true);
    Key(QEvent::KeyPress, Qt::Key_Z, QStringLiteral("z"), true);
    Key(QEvent::KeyPress, Qt::Key_E, QStringLiteral("e"));
    QVERIFY(Sent());
    QCOMPARE(Notes().ons, (std::vector<int>{48, 64}));
    QCOMPARE(keys.Notes().Held(), (std::set<int>{48, 64}));
    Key(QEvent::KeyRelease, Qt::Key_Z, QStringLiteral("z"), true);  // a repeat's release
    QVERIFY(Sent());
    QCOMPARE(Notes().sounding.size(), std::size_t{2});
    Key(QEvent::KeyRelease, Qt::Key_Z, QStringLiteral("z"));
    Key(QEvent::KeyRelease, Qt::Key_E, QStringLiteral("e"));
    QVERIFY(Sent());
    QVERIFY(Notes().sounding.empty());
    Key(QEvent::KeyPress, Qt::Key_Plus, QStringLiteral("+"));
    Key(QEvent::KeyPress, Qt::Key_Comma, QStringLiteral(","));
    QVERIFY(Sent());
    QCOMPARE(Notes().ons.back(), 72);
    // The strip shows it pressed, and plays with the mouse too.
    auto* strip = f->Find<ui::KeyboardStrip>("KeyboardStrip");
    QCOMPARE(strip->Base(), 60);
    Key(QEvent::KeyRelease, Qt::Key_Comma, QStringLiteral(","));
    QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(3, strip->height() - 3));
    QVERIFY(Sent());
    QCOMPARE(Notes().ons.back(), 60);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(3, strip->height() - 3));
    QVERIFY(Sent());
    QVERIFY(Notes().sounding.empty());
  }

  // Held notes go silent when the window loses the focus, when Keys goes off, when the output
  // closes.
  void nothingSticks_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("focus lost") << 0;
    QTest::newRow("Keys off") << 1;
    QTest::newRow("Disconnect") << 2;
  }
  void nothingSticks() {
    QFETCH(int, how);
    Key(QEvent::KeyPress, Qt::Key_X, QStringLiteral("x"));
    Key(QEvent::KeyPress, Qt::Key_Q, QStringLiteral("q"));
    QVERIFY(Sent());
    QCOMPARE(Notes().sounding.size(), std::size_t{2});
    switch (how) {
      case 0: {
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&f->form, &deactivate);
        break;
      }
      case 1: f->Find<QToolButton>("BtnKeys")->setChecked(false); break;
      case 2: f->session.Disconnect(); break;
    }
    f->clock.AdvanceBy(std::chrono::milliseconds(50));
    QVERIFY(Notes().sounding.empty());
    QVERIFY(f->rooms.keys->Notes().Held().empty());
  }

  // A note held on the controller keyboard, through thru: closing the window lets it go, the
  // pedal too, and says all notes off.
  void thruLeavesNothingSoundingOnClose() {
    QVERIFY(f->session.ConnectController(kEmulatedKeyboardPort));
    f->midi.PlayEmulatedKeyboard(Bytes{0x90, 60, 100});
    f->midi.PlayEmulatedKeyboard(Bytes{0xB0, 64, 127});
    QVERIFY(WaitFor([&] { return Synth().HeldNotes().size() == 1; }, 2000));
    f->rooms.document->MarkSaved({});
    f->form.close();
    f->clock.AdvanceBy(std::chrono::milliseconds(50));
    QVERIFY(Synth().HeldNotes().empty());
  }

  // A controller that sends more than the cable carries is told of once on the status line.
  void thruSaysOnceThatTheControllerOutrunsTheCable() {
    f->midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
    QVERIFY(f->session.ConnectController(kEmulatedKeyboardPort));
    const auto flood = [&] {
      for (int i = 0; i < 400; ++i) f->midi.PlayEmulatedKeyboard(Bytes{0xD0, static_cast<Byte>(i % 128)});
      QTest::qWait(20);
    };
    flood();
    QVERIFY2(f->Status().contains(QStringLiteral("more than the MIDI cable")), qPrintable(f->Status()));
    f->rooms.status->Show(QStringLiteral("something else"));
    flood();
    QCOMPARE(f->Status(), QStringLiteral("something else"));
  }

  // In a text field the letters are typed, not played.
  void typingStaysTyping() {
    auto* name = f->Find<QLineEdit>("ebProgramName");
    name->setFocus();
    name->clear();
    QTest::keyClicks(name, QStringLiteral("zed"));
    QVERIFY(Sent());
    QCOMPARE(name->text(), QStringLiteral("zed"));
    QVERIFY(Notes().ons.empty());
  }
};

QTEST_MAIN(ComputerKeyboardTest)
#include "ComputerKeyboardTest.moc"
