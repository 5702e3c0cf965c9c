// The window as a screen reader reads it, through the accessibility tree the application gives
// (the tree AT-SPI passes on): every control it can reach by Tab has a name, no two controls of
// one group share one, a value control says the value it shows; an opened menu's items are in
// the tree; and "Go to control…" brings the focus to the control asked for.

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "FormFixture.h"
#include "library/ProgramRow.h"
#include "transfers/PlayedNotes.h"
#include "ui/shell/GoToControl.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/widgets/KeyboardStrip.h"
#include "ui/widgets/MorphPad.h"
#include "ui/widgets/ValueBox.h"

using namespace ws;
using ws::test::FormFixture;

namespace {

struct Node {
  QAccessibleInterface* access = nullptr;
  QAccessibleInterface* group = nullptr;  // the nearest grouping above it
};

// Every interface the tree reaches from `root` that is not hidden, with the group it sits in.
void Walk(QAccessibleInterface* access, QAccessibleInterface* group, std::vector<Node>& found, int depth = 0) {
  if (access == nullptr || !access->isValid() || access->state().invisible || depth > 40) return;
  found.push_back({access, group});
  QAccessibleInterface* inner = access->role() == QAccessible::Grouping ? access : group;
  for (int i = 0; i < access->childCount(); ++i) Walk(access->child(i), inner, found, depth + 1);
}

std::vector<Node> WholeTree() {
  std::vector<Node> found;
  Walk(QAccessible::queryAccessibleInterface(qApp), nullptr, found);
  return found;
}

QWidget* ControlOf(const Node& node) {
  auto* widget = qobject_cast<QWidget*>(node.access->object());
  if (widget == nullptr || !(widget->focusPolicy() & Qt::TabFocus)) return nullptr;
  return widget;
}

QString Describe(const QWidget* w) {
  return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// What a value control shows on screen; empty for any other control.
QString ShownValue(QWidget* w) {
  if (auto* box = qobject_cast<ui::ValueBox*>(w)) return box->ShownText();
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->text();
  return {};
}

struct Faults {
  QStringList nameless;
  QStringList twins;
  QStringList wrongValues;
};

Faults FindFaults() {
  Faults faults;
  std::map<std::pair<QAccessibleInterface*, QString>, QWidget*> named;
  for (const Node& node : WholeTree()) {
    QWidget* control = ControlOf(node);
    if (control == nullptr) continue;
    const QString name = node.access->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) {
      faults.nameless << Describe(control);
      continue;
    }
    const auto [at, inserted] = named.emplace(std::pair{node.group, name}, control);
    if (!inserted) faults.twins << QStringLiteral("%1 and %2: \"%3\"").arg(Describe(at->second), Describe(control), name);
    const QString shown = ShownValue(control);
    if (!shown.isEmpty() && node.access->text(QAccessible::Value) != shown) {
      faults.wrongValues << QStringLiteral("%1 shows \"%2\", says \"%3\"")
                                .arg(Describe(control), shown, node.access->text(QAccessible::Value));
    }
  }
  return faults;
}

// The names of the menu items the tree holds.
QStringList MenuItemsInTree() {
  QStringList items;
  for (const Node& node : WholeTree()) {
    if (node.access->role() == QAccessible::MenuItem) items << node.access->text(QAccessible::Name);
  }
  return items;
}

// Presses `key` on `widget` and, once a menu is open, reads the menu items the tree holds and
// closes it. Empty when no menu opened.
QStringList ItemsOfMenuOpenedBy(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
  QStringList items;
  bool opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || !menu->isVisible()) return;
    poll.stop();
    opened = true;
    items = MenuItemsInTree();
    menu->close();
  });
  poll.start(10);
  widget->setFocus(Qt::TabFocusReason);
  QTest::keyClick(widget, key, modifiers);  // a tool button's menu runs its own loop in here
  ws::test::WaitFor([&] { return opened && QApplication::activePopupWidget() == nullptr; }, 5000);
  return items;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FormFixture> f;

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<FormFixture>();
    f->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f->form));
    f->form.activateWindow();
  }
  void cleanup() { f.reset(); }

  void everyControlNamedOnceWithItsValue() {
    const Faults faults = FindFaults();
    qInfo("controls Tab reaches without a name: %lld; names twice in a group: %lld; values unlike the shown: %lld",
          static_cast<long long>(faults.nameless.size()), static_cast<long long>(faults.twins.size()),
          static_cast<long long>(faults.wrongValues.size()));
    QVERIFY2(faults.nameless.isEmpty(), qPrintable(faults.nameless.join(u'\n')));
    QVERIFY2(faults.twins.isEmpty(), qPrintable(faults.twins.join(u'\n')));
    QVERIFY2(faults.wrongValues.isEmpty(), qPrintable(faults.wrongValues.join(u'\n')));
  }

  // Each menu opens from the keyboard, and while open its items are in the tree.
  void menusOpenFromTheKeyboardIntoTheTree_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("items");
    const int none = Qt::NoModifier;
    QTest::newRow("controller") << "BtnController" << int(Qt::Key_Space) << none
                                << QStringList{"None", "Play during transfers", "Controllers..."};
    QTest::newRow("more ways to write") << "BtnSetAllMore" << int(Qt::Key_Space) << none
                                        << QStringList{"Set Changed...", "Synthesizer..."};
    QTest::newRow("recent files") << "BtnRecentFiles" << int(Qt::Key_Space) << none
                                  << QStringList{"Reopen the last library at start"};
    QTest::newRow("mutate's arrow") << "BtnMutate" << int(Qt::Key_Down) << int(Qt::AltModifier)
                                    << QStringList{"Randomise", "Blend..."};
    QTest::newRow("play on select's arrow") << "BtnPlayOnSelect" << int(Qt::Key_F4) << none
                                            << QStringList{"No test notes", "Then test notes T4"};
    QTest::newRow("list") << "lvPrograms" << int(Qt::Key_Menu) << none << QStringList{"Copy", "Differences..."};
    QTest::newRow("list, Shift+F10") << "lvPrograms" << int(Qt::Key_F10) << int(Qt::ShiftModifier)
                                     << QStringList{"Paste", "Export SysEx..."};
    QTest::newRow("value box") << "udFltFreq" << int(Qt::Key_Menu) << none << QStringList{"Lock", "Learn controller"};
    QTest::newRow("envelope point") << "ChartAmpEnv" << int(Qt::Key_Menu) << none << QStringList{"Learn controller"};
  }
  void menusOpenFromTheKeyboardIntoTheTree() {
    QFETCH(QString, widget);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, items);
    QWidget* opener = f->form.findChild<QWidget*>(widget);
    QVERIFY(opener != nullptr);
    const QStringList inTree =
        ItemsOfMenuOpenedBy(opener, static_cast<Qt::Key>(key), static_cast<Qt::KeyboardModifiers>(modifiers));
    QVERIFY2(!inTree.isEmpty(), "no menu opened, or none of its items is in the tree");
    for (const QString& item : items) QVERIFY2(inTree.contains(item), qPrintable(item + " not in " + inTree.join(", ")));
  }

  // A row's name is said with its mark in words; what the list shows, and finds by typing, is
  // the name alone.
  void listRowSaysItsMarkInWords() {
    auto* list = f->Find<QAbstractItemView>("lvPrograms");
    QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(list)->tableInterface();
    QVERIFY(table != nullptr);
    const QString name = list->model()->index(7, ColName).data().toString();
    QCOMPARE(table->cellAt(7, ColName)->text(QAccessible::Name),
             QStringLiteral("%1, on the synthesizer: not known").arg(name));
    QCOMPARE(table->cellAt(7, ColN)->text(QAccessible::Name), QStringLiteral("107"));
  }

  void goToControlFocusesTheControlAskedFor() {
    QWidget* freq = f->Find("udFltFreq");
    f->Find("lvPrograms")->setFocus();
    QTest::keyClick(&f->form, Qt::Key_G, Qt::ControlModifier);
    auto* box = f->form.findChild<ui::GoToControl*>();
    QVERIFY(box != nullptr && box->isVisible());
    QVERIFY(box->Listed().size() > 150);  // every named control, before anything is typed
    auto* typed = box->findChild<QLineEdit*>(QStringLiteral("GoToControlName"));
    QTest::keyClicks(typed, QStringLiteral("freq filter"));
    const QStringList listed = box->Listed();
    QCOMPARE(listed.first(), QStringLiteral("Freq, Filter"));  // in the order Tab meets them
    QVERIFY(listed.contains(QStringLiteral("Freq mod env, Filter")));
    for (const QString& name : listed) {
      QVERIFY2(name.contains(QStringLiteral("freq"), Qt::CaseInsensitive) && name.contains(QStringLiteral("filter"), Qt::CaseInsensitive),
               qPrintable(name));
    }
    QTest::keyClick(typed, Qt::Key_Down);
    QTest::keyClick(typed, Qt::Key_Up);
    QTest::keyClick(typed, Qt::Key_Return);
    QVERIFY(!box->isVisible());
    QVERIFY(ws::test::WaitFor([&] { return QApplication::focusWidget() == freq; }, 5000));
    // Escape leaves the focus where it was.
    QTest::keyClick(&f->form, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(typed, QStringLiteral("mutate"));
    QTest::keyClick(typed, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    QVERIFY(ws::test::WaitFor([&] { return QApplication::focusWidget() == freq; }, 5000));
  }

  // The envelope graph's points are values the keys move, each key an edit of the box it stands for.
  void envelopePointsAreValuesTheKeysMove() {
    auto* graph = f->Find<ui::EnvelopeGraph>("ChartAmpEnv");
    auto* release = f->Find<ui::ValueBox>("udAmpEnvRelease");
    auto* sustain = f->Find<ui::ValueBox>("udAmpEnvSustain");
    release->setValue(10);
    sustain->setValue(100);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(graph);
    QCOMPARE(access->childCount(), 4);
    QCOMPARE(access->child(3)->text(QAccessible::Name), QStringLiteral("Release point"));
    QSignalSpy edited(release, &ui::ValueBox::valueEdited);
    graph->setFocus();
    QTest::keyClick(graph, Qt::Key_4);
    QTest::keyClick(graph, Qt::Key_Right);
    QTest::keyClick(graph, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(release->value(), 21);
    QCOMPARE(edited.count(), 2);
    QCOMPARE(access->child(3)->text(QAccessible::Value), QStringLiteral("21"));
    QVERIFY(access->child(3)->state().focused);
    QTest::keyClick(graph, Qt::Key_Up);  // the release point has no level of its own
    QCOMPARE(sustain->value(), 100);
    QTest::keyClick(graph, Qt::Key_Left, Qt::ControlModifier);  // the sustain point
    QTest::keyClick(graph, Qt::Key_Down);
    QTest::keyClick(graph, Qt::Key_Left);  // it moves in level only
    QCOMPARE(sustain->value(), 99);
    QCOMPARE(release->value(), 21);
    access->child(0)->valueInterface()->setCurrentValue(30);
    QCOMPARE(f->Find<ui::ValueBox>("udAmpEnvAttack")->value(), 30);
  }

  void morphPadAndKeyboardStripParts() {
    ui::MorphPad pad;
    pad.show();
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&pad);
    QCOMPARE(access->childCount(), 2);
    pad.setFocus();
    QTest::keyClick(&pad, Qt::Key_Right);
    QTest::keyClick(&pad, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(access->child(0)->text(QAccessible::Value), QStringLiteral("60 %"));
    QCOMPARE(access->child(1)->text(QAccessible::Value), QStringLiteral("49 %"));
    access->child(1)->valueInterface()->setCurrentValue(25);
    QCOMPARE(pad.Y(), 0.25);

    PlayedNotes notes(f->session, [] { return 0; });
    ui::KeyboardStrip strip(notes);
    strip.SetBase(48);
    QAccessibleInterface* keys = QAccessible::queryAccessibleInterface(&strip);
    QCOMPARE(keys->childCount(), ui::KeyboardStrip::kKeys);
    QCOMPARE(keys->child(0)->text(QAccessible::Name), QStringLiteral("C3"));
    QCOMPARE(keys->child(1)->text(QAccessible::Name), QStringLiteral("C#3"));
    QCOMPARE(keys->child(24)->text(QAccessible::Name), QStringLiteral("C5"));
  }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
