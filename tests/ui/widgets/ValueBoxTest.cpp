// The value box: keys, wheel, drag and typing change the value within its range, each gesture
// bracketed once by editStarted/editFinished; the default value on a double-click or a
// Ctrl+click; its step arrows; its accessibility; and in the window, the defaults and captions
// it takes from the parameter tables.

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <memory>

#include "FormFixture.h"
#include "ui/widgets/ValueBox.h"

using namespace ws;
using ws::ui::ValueBox;

namespace {

// A box of -64..63 at 0 whose default is 10, alone in a window, with its signals watched.
struct BoxFixture {
  QWidget window;
  ValueBox* box = new ValueBox(&window);
  QSignalSpy started{box, &ValueBox::editStarted};
  QSignalSpy edited{box, &ValueBox::valueEdited};
  QSignalSpy finished{box, &ValueBox::editFinished};

  BoxFixture() {
    box->setRange(-64, 63);
    box->setValue(0);
    box->SetDefaultValue(10);
    box->setAccessibleName(QStringLiteral("Pulse width"));
    box->resize(box->sizeHint());
    window.show();
    box->setFocus();
  }
  QRect Part(QStyle::SubControl part) const {
    QStyleOptionSpinBox option;
    option.initFrom(box);
    return box->style()->subControlRect(QStyle::CC_SpinBox, &option, part, box);
  }
  QPoint ValuePoint() const { return Part(QStyle::SC_SpinBoxEditField).center(); }
  void Wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at = ValuePoint();
    QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &event);
  }
  void Key(QEvent::Type type, Qt::Key key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(box, &event);
  }
  // Moves the held pointer; QTest moves carry no keyboard modifiers, so Shift comes this way.
  void MoveHeld(QPoint to, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseMove, to, box->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(box, &event);
  }
  // One gesture has run, with `edits` value changes in it.
  bool OneGesture(qsizetype edits) const {
    return started.count() == 1 && finished.count() == 1 && edited.count() == edits;
  }
};

}  // namespace

class ValueBoxTest : public QObject {
  Q_OBJECT
  std::unique_ptr<BoxFixture> f;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<BoxFixture>();
    QVERIFY(QTest::qWaitForWindowExposed(&f->window));
  }
  void cleanup() { f.reset(); }

  void keys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("Up") << 0 << int(Qt::Key_Up) << 1;
    QTest::newRow("Down") << 0 << int(Qt::Key_Down) << -1;
    QTest::newRow("PageUp") << 0 << int(Qt::Key_PageUp) << 10;
    QTest::newRow("PageDown") << 0 << int(Qt::Key_PageDown) << -10;
    QTest::newRow("PageUp near the top stops there") << 60 << int(Qt::Key_PageUp) << 63;
    QTest::newRow("Home") << 5 << int(Qt::Key_Home) << -64;
    QTest::newRow("End") << 5 << int(Qt::Key_End) << 63;
    QTest::newRow("Up at the top") << 63 << int(Qt::Key_Up) << 63;
    QTest::newRow("Down at the bottom") << -64 << int(Qt::Key_Down) << -64;
  }
  void keys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, value);
    f->box->setValue(start);
    QTest::keyClick(f->box, static_cast<Qt::Key>(key));
    QCOMPARE(f->box->value(), value);
    QVERIFY(f->OneGesture(value == start ? 0 : 1));
  }

  // A held key repeats within one gesture, which ends when the key comes up.
  void heldKeyIsOneGesture() {
    f->Key(QEvent::KeyPress, Qt::Key_Up, false);
    for (int i = 0; i < 4; ++i) {
      f->Key(QEvent::KeyRelease, Qt::Key_Up, true);
      f->Key(QEvent::KeyPress, Qt::Key_Up, true);
    }
    QCOMPARE(f->finished.count(), 0);
    f->Key(QEvent::KeyRelease, Qt::Key_Up, false);
    QCOMPARE(f->box->value(), 5);
    QVERIFY(f->OneGesture(5));
  }

  void wheel_data() {
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<bool>("control");
    QTest::addColumn<int>("value");
    QTest::newRow("a notch up") << QList<int>{120} << false << 1;
    QTest::newRow("a notch down") << QList<int>{-120} << false << -1;
    QTest::newRow("three notches") << QList<int>{120, 120, 120} << false << 3;
    QTest::newRow("two half notches make one") << QList<int>{60, 60} << false << 1;
    QTest::newRow("half a notch is not yet a step") << QList<int>{60} << false << 0;
    QTest::newRow("Ctrl: a page") << QList<int>{120} << true << 10;
    QTest::newRow("past the top") << QList<int>{120 * 70} << false << 63;
  }
  // A burst of wheel turns is one gesture, ended by the wheel resting.
  void wheel() {
    QFETCH(QList<int>, deltas);
    QFETCH(bool, control);
    QFETCH(int, value);
    for (int delta : deltas) f->Wheel(delta, control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(f->box->value(), value);
    QCOMPARE(f->finished.count(), 0);
    if (value != 0) {
      QCOMPARE(f->started.count(), 1);
      QTRY_COMPARE(f->finished.count(), 1);
      QCOMPARE(f->edited.count(), qsizetype(deltas.size() - (deltas == QList<int>{60, 60} ? 1 : 0)));
    }
  }

  // Dragging up raises the value by one step for each PixelsPerStep pixels; Shift takes finer
  // steps from where it is pressed; the value stays within its range; press to release is one
  // gesture.
  void drag() {
    const QPoint at = f->ValuePoint();
    const double normal = f->box->PixelsPerStep(false);
    const double fine = f->box->PixelsPerStep(true);
    QVERIFY(fine > normal);
    QTest::mousePress(f->box, Qt::LeftButton, {}, at);
    QTest::mouseMove(f->box, at - QPoint(0, 1));
    QCOMPARE(f->started.count(), 0);  // a press that hardly moves is no drag yet
    QTest::mouseMove(f->box, at - QPoint(0, 20));
    QVERIFY(f->box->isSliderDown());
    const int afterNormal = static_cast<int>(20 / normal);
    QCOMPARE(f->box->value(), afterNormal);
    f->MoveHeld(at - QPoint(0, 20), Qt::ShiftModifier);
    f->MoveHeld(at - QPoint(0, 60), Qt::ShiftModifier);
    QCOMPARE(f->box->value(), afterNormal + static_cast<int>(40 / fine));
    // Far beyond the box, where only the box that holds the pointer hears it move.
    f->MoveHeld(at - QPoint(0, 2000), Qt::NoModifier);
    QCOMPARE(f->box->value(), 63);
    f->MoveHeld(at + QPoint(0, 4000), Qt::NoModifier);
    QCOMPARE(f->box->value(), -64);
    QCOMPARE(f->finished.count(), 0);
    QTest::mouseRelease(f->box, Qt::LeftButton, {}, at + QPoint(0, 4000));
    QVERIFY(!f->box->isSliderDown());
    QCOMPARE(f->started.count(), 1);
    QCOMPARE(f->finished.count(), 1);
    QCOMPARE(f->edited.last().at(0).toInt(), -64);
  }

  void typing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish");
    QTest::addColumn<int>("value");
    QTest::newRow("Enter commits") << "42" << int(Qt::Key_Return) << 42;
    QTest::newRow("a negative number") << "-5" << int(Qt::Key_Enter) << -5;
    QTest::newRow("above the range: its top") << "999" << int(Qt::Key_Return) << 63;
    QTest::newRow("below the range: its bottom") << "-99" << int(Qt::Key_Return) << -64;
    QTest::newRow("Escape cancels") << "42" << int(Qt::Key_Escape) << 0;
    QTest::newRow("a sign alone is no number") << "-" << int(Qt::Key_Return) << 0;
  }
  void typing() {
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(int, value);
    QTest::keyClicks(f->box, typed);
    QVERIFY(f->box->IsTyping());
    QCOMPARE(f->box->value(), 0);  // nothing changes until the number is committed
    QCOMPARE(f->box->ShownText(), typed);
    QTest::keyClick(f->box, static_cast<Qt::Key>(finish));
    QVERIFY(!f->box->IsTyping());
    QCOMPARE(f->box->value(), value);
    QCOMPARE(f->box->ShownText(), QString::number(value));
    QCOMPARE(f->edited.count(), value == 0 ? 0 : 1);
  }

  // Leaving the box commits what was typed; Backspace takes back a digit.
  void typingCommitsOnLeaving() {
    QLineEdit other(&f->window);
    other.show();
    QTest::keyClicks(f->box, QStringLiteral("123"));
    QTest::keyClick(f->box, Qt::Key_Backspace);
    QCOMPARE(f->box->ShownText(), QStringLiteral("12"));
    other.setFocus();
    QTRY_VERIFY(!f->box->IsTyping());
    QCOMPARE(f->box->value(), 12);
  }

  void defaultValue_data() {
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("double-click") << true;
    QTest::newRow("Ctrl+click") << false;
  }
  void defaultValue() {
    QFETCH(bool, doubleClick);
    f->box->setValue(-30);
    if (doubleClick) {
      QTest::mouseClick(f->box, Qt::LeftButton, {}, f->ValuePoint());
      QTest::mouseDClick(f->box, Qt::LeftButton, {}, f->ValuePoint());
    } else {
      QTest::mouseClick(f->box, Qt::LeftButton, Qt::ControlModifier, f->ValuePoint());
    }
    QCOMPARE(f->box->value(), 10);
    QVERIFY(f->OneGesture(1));
  }

  // The little arrows step, repeat while held, and a double-click on one is two steps.
  void arrows() {
    const QPoint up = f->Part(QStyle::SC_SpinBoxUp).center();
    const QPoint down = f->Part(QStyle::SC_SpinBoxDown).center();
    QVERIFY(up.y() < down.y());
    QTest::mouseClick(f->box, Qt::LeftButton, {}, up);
    QCOMPARE(f->box->value(), 1);
    QTest::mouseClick(f->box, Qt::LeftButton, {}, down);
    QTest::mouseClick(f->box, Qt::LeftButton, {}, down);
    QCOMPARE(f->box->value(), -1);
    // A double-click arrives as a click, then a double-click event and a release.
    QTest::mouseClick(f->box, Qt::LeftButton, {}, up);
    QTest::mouseDClick(f->box, Qt::LeftButton, {}, up);
    QTest::mouseRelease(f->box, Qt::LeftButton, {}, up);
    QCOMPARE(f->box->value(), 1);
    f->started.clear();
    f->finished.clear();
    QTest::mousePress(f->box, Qt::LeftButton, {}, up);
    QTRY_VERIFY(f->box->value() >= 4);
    QTest::mouseRelease(f->box, Qt::LeftButton, {}, up);
    const int held = f->box->value();
    QTest::qWait(150);
    QCOMPARE(f->box->value(), held);
    QCOMPARE(f->started.count(), 1);
    QCOMPARE(f->finished.count(), 1);
  }

  // Values the program sets are shown but are no edit.
  void programValuesAreNoEdit() {
    f->box->setValue(20);
    f->box->setValue(500);
    QCOMPARE(f->box->value(), 63);
    QCOMPARE(f->started.count() + f->edited.count() + f->finished.count(), 0);
  }

  // The widest value of the range shows whole, whatever the range.
  void widestValueFits() {
    for (const auto& [minimum, maximum] : {std::pair{-64, 63}, std::pair{100, 499}, std::pair{64, 191}, std::pair{-1, 2}}) {
      f->box->setRange(minimum, maximum);
      f->box->resize(f->box->sizeHint());
      const int field = f->Part(QStyle::SC_SpinBoxEditField).width();
      for (int v : {minimum, maximum}) {
        QVERIFY2(f->box->fontMetrics().horizontalAdvance(QString::number(v)) <= field - 3, qPrintable(QString::number(v)));
      }
      QCOMPARE(f->box->minimumSizeHint(), f->box->sizeHint());
    }
  }

  void accessibility() {
    f->box->setValue(-7);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(f->box);
    QVERIFY(access != nullptr);
    QCOMPARE(access->text(QAccessible::Name), QStringLiteral("Pulse width"));
    QCOMPARE(access->role(), QAccessible::SpinBox);
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("-7"));
    // While a number is typed the box shows it, and says it.
    f->box->setFocus();
    QTest::keyClicks(f->box, QStringLiteral("25"));
    QCOMPARE(access->text(QAccessible::Value), QStringLiteral("25"));
    QTest::keyClick(f->box, Qt::Key_Escape);
    QAccessibleValueInterface* range = access->valueInterface();
    QVERIFY(range != nullptr);
    QCOMPARE(range->currentValue().toInt(), -7);
    QCOMPARE(range->minimumValue().toInt(), -64);
    QCOMPARE(range->maximumValue().toInt(), 63);
    // A screen reader's setting is an edit, as a typed one is.
    QSignalSpy edited(f->box, &ValueBox::valueEdited);
    range->setCurrentValue(12);
    QCOMPARE(f->box->value(), 12);
    QCOMPARE(edited.count(), 1);
  }

  // A value the user sets is told with a value to read; one the program sets (a dump) is not:
  // a screen reader's bridge passes on a value change only of an interface with a value. Qt
  // tells of a new value right before sliderChange(), where the box below looks.
  void onlyTheUsersValuesAreAnnounced() {
    struct Watched : ValueBox {
      QList<bool> told;  // per change: whether the interface had a value to read out then
      void sliderChange(SliderChange change) override {
        if (change == SliderValueChange) told << (QAccessible::queryAccessibleInterface(this)->valueInterface() != nullptr);
        ValueBox::sliderChange(change);
      }
    } box;
    box.setRange(-64, 63);
    box.told.clear();
    box.setValue(5);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Up);
    box.setValue(-3);
    QCOMPARE(box.told, (QList<bool>{false, true, false}));
    QVERIFY(QAccessible::queryAccessibleInterface(&box)->valueInterface() != nullptr);  // read when asked
    QCOMPARE(QAccessible::queryAccessibleInterface(&box)->valueInterface()->currentValue().toInt(), -3);
  }

  // In the window every parameter's box goes back to what it shows for the default program,
  // and is named by its caption and its group.
  void windowBoxesFromTheTables() {
    f.reset();
    ws::test::FormFixture form;
    AStation initial;
    InitProgram(initial);
    const ProgramControls defaults = DecodeProgram(initial);
    const auto& map = kProgramFields;
    for (std::size_t i = 0; i < map.size(); ++i) {
      auto* box = qobject_cast<ValueBox*>(form.rooms.widgets->editor.program.controls[i]);
      const bool list = map[i].kind == FieldKind::List || map[i].kind == FieldKind::Check ||
                        map[i].kind == FieldKind::RadioPair;
      QCOMPARE(box == nullptr, list);
      if (box == nullptr) continue;
      QCOMPARE(box->DefaultValue(), defaults.values[i]);
      const std::string caption(map[i].caption);
      const std::string group(ProgramGroup(map[i].groupId).caption);
      QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name),
               QString::fromStdString(caption).trimmed() + QStringLiteral(", ") + QString::fromStdString(group));
    }
    auto* tune = form.Find<ValueBox>("udTuneCents");
    QCOMPARE(QAccessible::queryAccessibleInterface(tune)->text(QAccessible::Name), QStringLiteral("Tune cents, Globals"));
    QCOMPARE(tune->DefaultValue(), 0);
    QCOMPARE(form.Find<ValueBox>("udProgramNumber")->DefaultValue(), 100);
  }
};

QTEST_MAIN(ValueBoxTest)
#include "ValueBoxTest.moc"
