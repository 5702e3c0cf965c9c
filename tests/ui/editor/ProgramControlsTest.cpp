// The window's controls against the parameter tables: every control shows its own field, and a
// program shown and stored goes back into the record by the record rules.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>
#include <random>

#include "FormFixture.h"
#include "ui/editor/ParameterPanel.h"

using namespace ws;
using ws::test::FormFixture;

namespace {

// Drives the editor window in both directions: a record is shown and the control texts are read
// back, or controls are changed and the resulting bytes are compared. The program tests go through
// the fixture's Show and Store, while the globals tests use the session's library, where an edit
// reaches the record at once. Loops over the parameter tables check that controls are bound to the
// right rows; rows with literal bytes pin the encoding, so the codec is not just compared with
// itself. The tests share nothing but the fixture, which is rebuilt between them. The helper here
// supplies a repeatable record of mixed 7-bit values.
AStation VariedRecord() {
  AStation r;
  // The fixed seed gives the same bytes on every run, so a failure can be reproduced.
  std::mt19937 random(1234);
  // The remainder keeps values in 0 to 127, so bit 7 is clear throughout; packedBytes covers bytes
  // that have it set.
  for (Byte& b : r.params) b = static_cast<Byte>(random() % 128);
  SetProgramName(r, "Warm Pad");
  r.category = 5;
  // A non-zero fill lets showAndStoreUnchanged notice a reserved area that was reset instead of
  // kept.
  r.reserved.fill(0x11);
  return r;
}

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// _data. init and cleanup run around each data row, so rows cannot influence one another.
class ProgramControlsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FormFixture> f;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() { f = std::make_unique<FormFixture>(); }
  // Destroying the fixture here matters because make_unique in init builds the new one before the
  // assignment frees the old, which would leave two windows alive together.
  void cleanup() { f.reset(); }

  // Each row of the tables has one control of the right kind under its own name, with the
  // row's range or items.
  void everyRowHasItsControl() {
    for (const ParamField& row : kProgramFields) {
      // The length is passed explicitly, so the conversion does not depend on a terminating zero
      // after the name.
      const QString name = QString::fromLatin1(row.control.data(), static_cast<qsizetype>(row.control.size()));
      // Collecting all matches catches a duplicated name as well as a missing one; looking up a
      // single child would hide the duplicate.
      const auto found = f->form.findChildren<QWidget*>(name);
      QVERIFY2(found.size() == 1, qPrintable(name));
      QWidget* w = found.front();
      switch (row.kind) {
        case FieldKind::List: {
          auto* combo = qobject_cast<QComboBox*>(w);
          QVERIFY2(combo != nullptr && !combo->isEditable(), qPrintable(name));
          QCOMPARE(combo->count(), static_cast<int>(row.items.size()));
          // Together with the count, the last text reveals a list that was cut short or filled
          // from another row.
          QCOMPARE(combo->itemText(combo->count() - 1).toStdString(), std::string(row.items.back()));
          break;
        }
        case FieldKind::Check: QVERIFY2(qobject_cast<QCheckBox*>(w) != nullptr, qPrintable(name)); break;
        case FieldKind::RadioPair: QVERIFY(qobject_cast<QRadioButton*>(w) != nullptr); break;
        // The remaining kinds, such as Bipolar and Octave, are numeric and share the value box, so
        // their limits must match the row.
        default: {
          auto* box = qobject_cast<ui::ValueBox*>(w);
          QVERIFY2(box != nullptr, qPrintable(name));
          QCOMPARE(box->minimum(), row.minimum);
          QCOMPARE(box->maximum(), row.maximum);
        }
      }
    }
    // A row carries one control name, but the chorus and phaser pair has two buttons, so the
    // second is looked up by itself.
    QVERIFY(f->Find<QRadioButton>("rbChorus") != nullptr);
    for (const GlobalField& row : kGlobalFields) {
      const QString name = QString::fromLatin1(row.control.data(), static_cast<qsizetype>(row.control.size()));
      QCOMPARE(f->form.findChildren<QWidget*>(name).size(), 1);
    }
    QVERIFY(f->Find<ui::RadioGroup>("rgInputRange") != nullptr);
    QVERIFY(f->Find<ui::RadioGroup>("rgInitialMode") != nullptr);
  }

  // The control named for a row shows that row's field: a control bound to the wrong row would
  // show another field here even when the round trip below stays consistent.
  void everyControlShowsItsField() {
    const AStation record = VariedRecord();
    f->Show(record);
    // values runs parallel to kProgramFields: index i is the same field in both. The decoder
    // supplies the expectation, so this test proves the binding of controls, while shown_data
    // checks decoding against literals.
    const ProgramControls expected = DecodeProgram(record);
    const auto& map = kProgramFields;
    for (std::size_t i = 0; i < map.size(); ++i) {
      const std::string name(map[i].control);
      // Check boxes and radio buttons have no value text: a non-zero value counts as "on" and zero
      // as "off". Other kinds are compared with the text ShownText makes for the row.
      QCOMPARE(f->Shown(name.c_str()), QString::fromStdString(
                   map[i].kind == FieldKind::Check || map[i].kind == FieldKind::RadioPair
                       ? (expected.values[i] ? "on" : "off")
                       : ShownText(map[i], expected.values[i])));
    }
    QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QStringLiteral("Warm Pad"));
    QCOMPARE(f->Find<QComboBox>("cbCategory")->currentText(), QStringLiteral("Keyboard"));
  }

  // Shown and stored unchanged: the bytes no control covers (71, 124, 126, 127), the name, the
  // category and the reserved area stay; every other byte is rebuilt by the record rules.
  void showAndStoreUnchanged() {
    const AStation record = VariedRecord();
    f->Show(record);
    const AStation stored = f->Store();
    AStation expected = record;
    // Encoding over a copy of the record leaves bytes the encoder does not write at their old
    // values, which is what the window must do as well.
    EncodeProgram(DecodeProgram(record), expected);
    QCOMPARE(stored.params, expected.params);
    // Compared with the original record, not with expected, so an encoder that overwrote these
    // bytes could not hide the change by altering both sides alike.
    for (int b : {71, 124, 126, 127}) QCOMPARE(stored.params[b], record.params[b]);
    QCOMPARE(stored.name, record.name);
    QCOMPARE(stored.category, record.category);
    QCOMPARE(stored.reserved, record.reserved);
    // A record the controls can hold exactly comes back byte for byte.
    f->Show(stored);
    QCOMPARE(f->Store(), stored);
  }

  // A row puts one value into one byte of a default record and names what must come back after
  // showing and storing.
  void packedBytes_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    // 0x40 is bit 6 alone. In byte 0 it is dropped, while the next row shows the same value
    // surviving in byte 5, where it means linear portamento.
    QTest::newRow("byte 0: bit 6 belongs to no field") << 0 << 0x40 << 0x00;
    QTest::newRow("byte 5: portamento linear stays") << 5 << 0x40 << 0x40;
    QTest::newRow("byte 5: waveforms") << 5 << 0x30 << 0x30;
    // The sum binds tighter than the stream operator, so the value is 0x95; clearing bit 7 leaves
    // 0x15.
    QTest::newRow("byte 6: bit 7 cleared") << 6 << 0x80 + 0x15 << 0x15;
    QTest::newRow("byte 79: six LFO flags") << 79 << 0x3F << 0x3F;
    QTest::newRow("byte 80: phase 11, no Multi") << 80 << 0x58 << 0x58;
    QTest::newRow("byte 88: arpeggiator fields") << 88 << 0x7F << 0x7F;
    QTest::newRow("byte 121: phaser and reverb") << 121 << 0x0D << 0x0D;
    QTest::newRow("byte 122: bits 6-7 cleared") << 122 << 0xC0 + 0x2A << 0x2A;
    QTest::newRow("byte 123: vocoder, trigger, fx") << 123 << 0x68 << 0x68;
  }
  void packedBytes() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(int, stored);
    AStation record;
    record.params[static_cast<std::size_t>(byte)] = static_cast<Byte>(value);
    f->Show(record);
    QCOMPARE(static_cast<int>(f->Store().params[static_cast<std::size_t>(byte)]), stored);
  }

  void shown_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // One byte can feed several controls: 0x30 in byte 5 must read as exponential portamento and,
    // in the next row, as a pulse wave on OSC 3.
    QTest::newRow("0x30: exponential") << 5 << 0x30 << "cbPortaMode" << "Exponential";
    QTest::newRow("0x30: OSC 3 pulse") << 5 << 0x30 << "cbOSC3WF" << "Pulse";
    QTest::newRow("0x40: linear") << 5 << 0x40 << "cbPortaMode" << "Linear";
    QTest::newRow("octave field 0") << 6 << 0x00 << "udOsc1Oct" << "-1";
    // The rate is shown with an offset of 64, so 56 appears as 120.
    QTest::newRow("arp rate 56") << 84 << 56 << "udArpRate" << "120";
    QTest::newRow("0x3F: lock phase LFO 2") << 79 << 0x3F << "cbLFO2LockPhaseAll" << "on";
    // 0x58 shifted right by three is 11, and 11 steps of 24 give 264; 0x50 gives 10 steps and 240.
    QTest::newRow("0x58: phase 264") << 80 << 0x58 << "cbWaveKeySyncPhase" << "264";
    QTest::newRow("0x58: no amp Multi") << 80 << 0x58 << "cbAmpEnvMulti" << "off";
    QTest::newRow("0x58: no FM Multi") << 80 << 0x58 << "cbFMMulti" << "off";
    QTest::newRow("0x50: phase 240") << 80 << 0x50 << "cbWaveKeySyncPhase" << "240";
    QTest::newRow("bit 3 set: phaser") << 121 << 0x08 << "rbPhaser" << "on";
    QTest::newRow("bit 3 clear: chorus") << 121 << 0x00 << "rbChorus" << "on";
    QTest::newRow("bit 3: noise") << 123 << 0x08 << "cbVocoderType" << "Noise";
  }
  void shown() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // Leave the phaser checked first, so that showing chorus has to switch the pair back.
    AStation phaser;
    phaser.params[121] = 0x08;
    f->Show(phaser);
    AStation record;
    record.params[static_cast<std::size_t>(byte)] = static_cast<Byte>(value);
    f->Show(record);
    QCOMPARE(f->Shown(control.toLatin1().constData()), shown);
  }

  // Only the bits in mask are compared, so a row can check one field of a packed byte and ignore
  // its neighbours.
  void edits_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("stored");
    // Byte 5 starts at 0x30, and choosing Linear must leave it there: bit 6 is not added, which
    // would have made it 0x70.
    QTest::newRow("Linear chosen on 0x30 is not stored") << "cbPortaMode" << 1 << 5 << 0x7F << 0x30;
    // The octave is stored one higher than shown: 2 becomes 3, and a stored 0 is shown as -1.
    QTest::newRow("octave 2 stores field 3") << "udOsc1Oct" << 2 << 6 << 0x03 << 3;
    QTest::newRow("arp rate 64 stores 0") << "udArpRate" << 64 << 84 << 0x7F << 0;
    QTest::newRow("arp rate 191 stores 127") << "udArpRate" << 191 << 84 << 0x7F << 127;
    QTest::newRow("phaser stores bit 3") << "rbPhaser" << 1 << 121 << 0x08 << 0x08;
    // Signed values are stored around 64, so -12 becomes 52.
    QTest::newRow("semitones -12 stores 52") << "udOsc2ST" << -12 << 15 << 0x7F << 52;
  }
  void edits() {
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, byte);
    QFETCH(int, mask);
    QFETCH(int, stored);
    AStation record;
    // The first row depends on this start value; the other rows look at different bytes.
    record.params[5] = 0x30;
    f->Show(record);
    QWidget* w = f->Find(control.toLatin1().constData());
    // The casts pick the action that fits the control. A button is clicked whatever the row's
    // value is, so the 1 in the phaser row is not used.
    if (auto* box = qobject_cast<ui::ValueBox*>(w)) box->setValue(value);
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentIndex(value);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) button->click();
    QCOMPARE(f->Store().params[static_cast<std::size_t>(byte)] & mask, stored);
  }

  void nameAndCategory() {
    f->Find<QLineEdit>("ebProgramName")->setText(QString(70, QLatin1Char('x')));
    f->Find<QComboBox>("cbCategory")->setCurrentText(QStringLiteral("Pad"));
    const AStation stored = f->Store();
    // Of the 70 characters 63 survive, because the 64th byte of the name is kept for the
    // terminating zero.
    QCOMPARE(ProgramName(stored), std::string(63, 'x'));
    QCOMPARE(stored.name[63], Byte{0});
    QCOMPARE(stored.category, 4);
  }

  void allZeroRecord() {
    // Showing a varied record first makes the zero record move the controls back, so one that
    // ignores the update is noticed.
    f->Show(VariedRecord());
    f->Show(AStation{});
    for (const ParamField& row : kProgramFields) {
      const std::string name(row.control);
      const QString shown = f->Shown(name.c_str());
      if (row.kind == FieldKind::Bipolar && row.minimum == -64) QCOMPARE(shown, QStringLiteral("-64"));
      if (row.kind == FieldKind::Octave) QCOMPARE(shown, QStringLiteral("-1"));
      if (row.kind == FieldKind::List) QCOMPARE(f->Find<QComboBox>(name.c_str())->currentIndex(), 0);
    }
    QCOMPARE(f->Shown("udArpRate"), QStringLiteral("64"));
    QCOMPARE(f->Find<QComboBox>("cbCategory")->currentText(), QStringLiteral("{unknown}"));
    QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QString());
  }

  // The Globals group shows and stores the globals record.
  void globalsShown_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // Reading is more lenient than writing: any such non-zero byte as 5 shows local as on, whereas
    // globalsStored expects 127 to be written.
    QTest::newRow("local 5 is on") << 3 << 5 << "cbLocal" << "on";
    // Protect is inverted: 0 means checked and 1 means unchecked.
    QTest::newRow("protect byte 1 is off") << 2 << 1 << "cbProtect" << "off";
    QTest::newRow("protect byte 0 is on") << 2 << 0 << "cbProtect" << "on";
    // Channels are stored from zero and shown from one, so 15 appears as 16.
    QTest::newRow("midi out 16") << 5 << 15 << "cbChnOut" << "16";
    QTest::newRow("tune") << 12 << 1 << "udTuneCents" << "-63";
    QTest::newRow("trim") << 15 << 84 << "udInputTrim" << "20";
  }
  void globalsShown() {
    QFETCH(int, byte);
    QFETCH(int, value);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // Works on a copy of the current globals, so a row changes one byte and leaves the rest as
    // they were.
    GlobalsRecord g = f->session.Library().Globals();
    g.bytes[static_cast<std::size_t>(byte)] = static_cast<Byte>(value);
    f->session.Library().SetGlobals(g);  // the controls follow the record
    QCOMPARE(f->Shown(control.toLatin1().constData()), shown);
  }

  void globalsStored_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("stored");
    // The program number is split in decimal over two bytes: 499 gives 4 hundreds and a rest of
    // 99. It is not a 7-bit split, which would give 3 and 115.
    QTest::newRow("power-up 499: hundreds") << "udPowerUpPgm" << 499 << 0 << 4;
    QTest::newRow("power-up 499: rest") << "udPowerUpPgm" << 499 << 1 << 99;
    QTest::newRow("power-up 100: hundreds") << "udPowerUpPgm" << 100 << 0 << 1;
    QTest::newRow("power-up 100: rest") << "udPowerUpPgm" << 100 << 1 << 0;
    QTest::newRow("local on stores 127") << "cbLocal" << 1 << 3 << 127;
    QTest::newRow("protect checked stores 0") << "cbProtect" << 1 << 2 << 0;
    QTest::newRow("tune -63") << "udTuneCents" << -63 << 12 << 1;
    QTest::newRow("tune 63") << "udTuneCents" << 63 << 12 << 127;
    QTest::newRow("trim -10") << "udInputTrim" << -10 << 15 << 54;
    QTest::newRow("trim 20") << "udInputTrim" << 20 << 15 << 84;
    QTest::newRow("input range mic") << "rgInputRange" << 1 << 14 << 1;
    QTest::newRow("initial page last") << "rgInitialMode" << 1 << 19 << 1;
  }
  void globalsStored() {
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, byte);
    QFETCH(int, stored);
    QWidget* w = f->Find(control.toLatin1().constData());
    if (auto* box = qobject_cast<ui::ValueBox*>(w)) box->setValue(value);
    // Setting the state, rather than clicking, makes the result independent of the start: local is
    // already on in the start-up record, and a click would switch it off.
    if (auto* check = qobject_cast<QAbstractButton*>(w)) check->setChecked(value != 0);
    if (auto* group = qobject_cast<ui::RadioGroup*>(w)) group->Button(value)->click();
    // An edit changes the record at once.
    QCOMPARE(static_cast<int>(f->session.Library().Globals().bytes[static_cast<std::size_t>(byte)]), stored);
  }

  // Bytes without a control come back as the last dump had them; before any dump the controls
  // show the start-up record.
  void globalsKeepUncoveredBytes() {
    f->rooms.editor->ControlsToGlobals();
    const auto& g = f->session.Library().Globals().bytes;
    // The numbers follow the encodings above: 1 and 0 are power-up program 100, the next 1 is
    // protect off, 127 is local on, and the two 64s are tune and trim at zero. The outer
    // parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(std::vector<int>(g.begin(), g.begin() + 20),
             (std::vector<int>{1, 0, 1, 127, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 64, 0, 0, 0, 0}));
    GlobalsRecord dump;
    // Stepping by 7 gives neighbouring bytes different values, for example 45 at index 6 and 52 at
    // index 7, so bytes copied from a wrong position show up.
    for (std::size_t i = 0; i < dump.bytes.size(); ++i) dump.bytes[i] = static_cast<Byte>((i * 7 + 3) % 128);
    f->session.Library().SetGlobals(dump);
    f->rooms.editor->ControlsToGlobals();
    // Bytes with a control are left out because storing may rewrite them: byte 3 holds 24 in this
    // dump, but local on is stored as 127.
    for (std::size_t i : {6u, 7u, 8u, 9u, 11u, 20u, 100u, 255u}) {
      QCOMPARE(f->session.Library().Globals().bytes[i], dump.bytes[i]);
    }
  }
};

// The test class is declared in a source file with Q_OBJECT, so the generated moc code has to be
// included after it or the program will not link.
QTEST_MAIN(ProgramControlsTest)
#include "ProgramControlsTest.moc"
