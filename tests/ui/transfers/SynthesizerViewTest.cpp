// The Synthesizer view against the emulated synthesizer: after a Get All and two edits it lists
// both as differing; "Into PC memory" brings the synthesizer's programs back as one undo step,
// after which the marks say the same again; Undo takes the edits back in.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "FormFixture.h"
#include "library/Librarian.h"
#include "midi/EmulatedSynth.h"
#include "ui/common/Preferences.h"
#include "ui/common/UndoHistory.h"

using namespace ws;

class SynthesizerViewTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir;

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    ui::UsePreferencesFile(dir.filePath(QStringLiteral("preferences.ini")));
  }

  void intoPcMemoryIsOneStep() {
    test::FormFixture f;
    f.form.show();
    QVERIFY(f.ConnectToEmulator());
    QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
    QVERIFY(f.session.Transfers().StartGetAll());
    QVERIFY(ws::test::WaitForSignal(finished, 20000));
    Library& library = f.session.Library();
    const AStation held5 = library.Slot(5), held9 = library.Slot(9);
    Librarian librarian(library);
    f.rooms.history->Record(librarian.Initialize(5));
    f.rooms.history->Record(librarian.Initialize(9));
    const SlotMarks& marks = f.session.Transfers().Marks();
    QCOMPARE(marks.Count(SlotMark::Differs), 2);

    auto* more = f.Find<QToolButton>("BtnSetAllMore");
    more->menu()->findChild<QAction*>(QStringLiteral("ActSynthesizer"))->trigger();
    auto* view = f.form.findChild<QWidget*>(QStringLiteral("SynthesizerWindow"));
    QVERIFY(view != nullptr);
    auto* table = view->findChild<QTableView*>(QStringLiteral("SynthesizerTable"));
    QCOMPARE(table->model()->index(5, 2).data().toString(), QStringLiteral("differs (received)"));
    QCOMPARE(table->model()->index(6, 2).data().toString(), QStringLiteral("same (received)"));
    // A Get All brings no names: each is shown by the name its sound suggests, said to be one.
    QVERIFY(ProgramName(library.Slot(6)).empty());
    QVERIFY(table->model()->index(6, 1).data().toString().endsWith(QStringLiteral(" (suggested name)")));
    auto* into = view->findChild<QPushButton*>(QStringLiteral("BtnIntoLibrary"));
    QVERIFY(!into->isEnabled());  // nothing selected
    table->selectionModel()->select(table->model()->index(5, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(9, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(6, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(into->isEnabled());
    const int steps = f.rooms.history->Stack().count();
    into->click();
    QCOMPARE(f.rooms.history->Stack().count(), steps + 1);
    QCOMPARE(library.Slot(5).params, held5.params);
    QCOMPARE(library.Slot(9).params, held9.params);
    QCOMPARE(marks.Count(SlotMark::Same), kProgramCount);
    QCOMPARE(table->model()->index(5, 2).data().toString(), QStringLiteral("same (received)"));
    f.rooms.history->Stack().undo();
    QCOMPARE(marks.Count(SlotMark::Differs), 2);
  }
};

QTEST_MAIN(SynthesizerViewTest)
#include "SynthesizerViewTest.moc"
