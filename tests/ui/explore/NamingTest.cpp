// Sounds that name themselves in the window: the suggestion a nameless row and the editor show
// (never stored), the naming commands as single undo steps that keep what the user gave, and a
// sound copied as one line of text and pasted back.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QUndoStack>

#include <memory>

#include "ListFixture.h"
#include "explore/Describe.h"
#include "files/ProgramText.h"
#include "ui/common/UndoHistory.h"
#include "ui/librarian/ListCommands.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;

namespace {

// Slots 0..9: the even ones named and placed by the user, the odd ones as they came, without a
// name or category.
AStation Fixture(int slot) {
  AStation program = Numbered(slot);
  if (slot % 2 == 0) {
    program.category = 5;
    return program;
  }
  SetProgramName(program, "");
  program.category = 0;
  return program;
}

}  // namespace

class NamingTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;
  int steps = 0;  // the steps before the test's own

  Library& Lib() { return f->session.Library(); }
  QUndoStack& Stack() { return f->rooms.history->Stack(); }
  void Trigger(const char* name) {
    QAction* action = f->form.findChild<QAction*>(QString::fromLatin1(name));
    QVERIFY2(action != nullptr, name);
    action->trigger();
  }
  QLineEdit* NameField() { return f->Find<QLineEdit>("ebProgramName"); }

 private slots:
  void init() {
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    for (int slot = 0; slot < 10; ++slot) Lib().SetSlot(slot, Fixture(slot));
    f->rooms.history->Record(QStringLiteral("the fixture"));
    steps = Stack().count();
    f->ShowAndWait();
  }
  void cleanup() { f.reset(); }

  // A row without a name shows its suggestion in italics, said to be one; the memory keeps no name.
  void aNamelessRowShowsItsSuggestion() {
    const QModelIndex named = f->Model().index(f->Model().RowOfSlot(2), ColName);
    const QModelIndex nameless = f->Model().index(f->Model().RowOfSlot(3), ColName);
    QCOMPARE(named.data().toString(), QStringLiteral("Sound 2"));
    QVERIFY(!named.data(ui::kSuggestedNameRole).toBool());
    QVERIFY(named.data(Qt::AccessibleDescriptionRole).isNull());

    const QString suggestion = nameless.data().toString();
    QVERIFY(!suggestion.isEmpty());
    QVERIFY(suggestion.startsWith(QString::fromStdString(explore::Describe(Lib().Slot(3)).name)));
    QVERIFY(nameless.data(ui::kSuggestedNameRole).toBool());
    QVERIFY(nameless.data(Qt::FontRole).value<QFont>().italic());
    QCOMPARE(nameless.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("suggested name"));
    QVERIFY(nameless.data(Qt::ToolTipRole).toString().contains(QStringLiteral("Suggested name")));
    QVERIFY(ProgramName(Lib().Slot(3)).empty());

    // A name given later replaces the suggestion, and clearing it brings the suggestion back.
    AStation program = Lib().Slot(3);
    SetProgramName(program, "Mine");
    Lib().SetSlot(3, program);
    QCOMPARE(nameless.data().toString(), QStringLiteral("Mine"));
    QVERIFY(!nameless.data(Qt::FontRole).value<QFont>().italic());
    SetProgramName(program, "");
    Lib().SetSlot(3, program);
    QCOMPARE(nameless.data().toString(), suggestion);
  }

  // The editor's empty name field shows the suggestion in its place, for the eye and the screen
  // reader; the field's text and the Program Buffer stay empty.
  void theEditorShowsItsSuggestionInPlaceOfAnEmptyName() {
    f->Show(Lib().Slot(3));
    const QString suggestion = QString::fromStdString(explore::Describe(Lib().Slot(3)).name);
    QCOMPARE(NameField()->text(), QString());
    QCOMPARE(NameField()->placeholderText(), suggestion);
    QVERIFY(NameField()->accessibleDescription().contains(QStringLiteral("Suggested name")));
    QVERIFY(ProgramName(f->Store()).empty());
    f->Show(Lib().Slot(2));
    QCOMPARE(NameField()->placeholderText(), QString());
    QCOMPARE(NameField()->accessibleDescription(), QString());
  }

  // Each command is one undo step that undoes fully; the library-wide ones never replace a name
  // or a category the user gave, naming chosen rows replaces theirs.
  void namingCommands_data() {
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QList<int>>("named");     // slots whose name becomes the suggestion
    QTest::addColumn<QList<int>>("placed");    // slots whose category becomes the guess
    QTest::newRow("Name all unnamed") << QByteArray("NameAllUnnamed1") << QList<int>{1, 3, 5, 7, 9} << QList<int>{};
    QTest::newRow("Guess categories") << QByteArray("GuessCategories1") << QList<int>{} << QList<int>{1, 3, 5, 7, 9};
    QTest::newRow("Name from sound, chosen rows") << QByteArray("NameRowsFromSound1") << QList<int>{2, 3}
                                                  << QList<int>{};
  }
  void namingCommands() {
    QFETCH(QByteArray, action);
    QFETCH(QList<int>, named);
    QFETCH(QList<int>, placed);
    f->List()->SelectSlot(2);
    f->List()->selectionModel()->select(f->Model().index(f->Model().RowOfSlot(3), 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const ProgramMemory before = Lib().Memory();
    const std::vector<explore::Description> described = explore::DescribeAll(before);
    std::vector<QString> shown;
    for (int slot = 0; slot < 10; ++slot) shown.push_back(f->Text(f->Model().RowOfSlot(slot), ColName));

    Trigger(action.constData());
    QCOMPARE(Stack().count(), steps + 1);
    for (int slot = 0; slot < kProgramCount; ++slot) {
      const AStation& was = before[static_cast<std::size_t>(slot)];
      const AStation& now = Lib().Slot(slot);
      QVERIFY(now.params == was.params);
      // Name all unnamed names the defaults beyond slot 9 too: they have no name either.
      const bool takesName = named.contains(slot) || (action == "NameAllUnnamed1" && ProgramName(was).empty());
      QCOMPARE(ProgramName(now), takesName ? described[static_cast<std::size_t>(slot)].name : ProgramName(was));
      if (placed.contains(slot)) {
        QCOMPARE(now.category, described[static_cast<std::size_t>(slot)].category);
      } else if (action == "GuessCategories1" && slot >= 10) {
        QCOMPARE(now.category, explore::Describe(was).category);  // the defaults were {unknown} too
      } else {
        QCOMPARE(now.category, was.category);
      }
    }
    // Taking a suggestion stores what the row showed.
    for (const int slot : named) {
      if (ProgramName(before[static_cast<std::size_t>(slot)]).empty()) {
        QCOMPARE(f->Text(f->Model().RowOfSlot(slot), ColName), shown[static_cast<std::size_t>(slot)]);
      }
    }
    Stack().undo();
    QVERIFY(Lib().Memory() == before);
    Stack().redo();
    QVERIFY(Lib().Memory() != before);
  }

  // The Program Buffer's own menu holds its text and naming commands, and no command of the list.
  void theProgramBufferMenu() {
    QStringList items;
    for (QAction* action : f->rooms.list->BufferMenu()->actions()) items << action->text();
    QCOMPARE(items, (QStringList{"Copy as text", "Paste text", "Name from sound"}));
  }

  // "Name from sound" in the editor takes the suggestion into the name field as one step.
  void theEditorTakesItsSuggestion() {
    f->Show(Lib().Slot(3));
    f->rooms.history->Record(QStringLiteral("the program to name"));
    const int before = Stack().count();
    const QString suggestion = NameField()->placeholderText();
    Trigger("NameEditorFromSound");
    QCOMPARE(NameField()->text(), suggestion);
    QCOMPARE(QString::fromStdString(ProgramName(Lib().ProgramBuffer())), suggestion);
    QCOMPARE(Stack().count(), before + 1);
    Stack().undo();
    QVERIFY(ProgramName(Lib().ProgramBuffer()).empty());
    QCOMPARE(NameField()->text(), QString());
  }

  // A row copied as text and pasted on another row, and into the editor, brings the same 128
  // bytes and name; a line cut short or changed is refused with its reason, nothing changed.
  void copyAsTextThenPaste() {
    f->List()->SelectSlot(2);
    Trigger("CopyAsText1");
    const QString line = QApplication::clipboard()->text();
    QVERIFY(line.startsWith(QStringLiteral("WS1A-")));
    QVERIFY(!line.contains(QLatin1Char('\n')));

    f->List()->SelectSlot(20);
    f->List()->setFocus();
    QTest::keyClick(f->List(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Lib().Slot(20).params == Lib().Slot(2).params);
    QCOMPARE(ProgramName(Lib().Slot(20)), std::string("Sound 2"));
    QCOMPARE(Stack().count(), steps + 1);

    // Into the editor, through the same key where the focus is in the Program Buffer.
    f->Show(Lib().Slot(3));
    QWidget* inside = f->Find("cbCategory");
    QVERIFY(inside != nullptr);
    inside->setFocus();
    QTest::keyClick(inside, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Lib().ProgramBuffer().params == Lib().Slot(2).params);
    QCOMPARE(ProgramName(Lib().ProgramBuffer()), std::string("Sound 2"));

    const ProgramMemory before = Lib().Memory();
    const int stepsBefore = Stack().count();
    for (const QString& broken : {line.left(line.size() - 3), QString(line).replace(10, 1, line[10] == QLatin1Char('A') ? QStringLiteral("B") : QStringLiteral("A"))}) {
      QApplication::clipboard()->setText(broken);
      f->List()->SelectSlot(21);
      f->List()->setFocus();
      QTest::keyClick(f->List(), Qt::Key_V, Qt::ControlModifier);
      QVERIFY(Lib().Memory() == before);
      QCOMPARE(Stack().count(), stepsBefore);
      const QString why = QString::fromStdString(ProgramOfText(broken.toStdString()).error());
      QVERIFY(!why.isEmpty());
      QVERIFY2(f->Status().contains(why), qPrintable(f->Status()));
    }
  }

  // A Copy of a row after a line was copied pastes the row, whole (its category too).
  void theLastCopyIsPasted() {
    QApplication::clipboard()->setText(QString::fromStdString(ProgramAsText(Lib().Slot(4), Flavour::AStation)));
    f->List()->SelectSlot(2);
    Trigger("Copy1");
    f->List()->SelectSlot(30);
    f->List()->setFocus();
    QTest::keyClick(f->List(), Qt::Key_V, Qt::ControlModifier);
    QVERIFY(Lib().Slot(30) == Lib().Slot(2));
  }
};

QTEST_MAIN(NamingTest)
#include "NamingTest.moc"
