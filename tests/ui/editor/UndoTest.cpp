// Undo and Redo in the window: every command that changes PC memory, the Program Buffer or the
// globals, undone and redone with the keys, restores the exact records; a drag on a value box is
// one step.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <functional>
#include <memory>

#include "ListFixture.h"
#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "library/ProgramRow.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::Numbered;
using ws::test::WaitFor;
using ws::test::WaitForSignal;

namespace {

// PC memory, the Program Buffer and the globals, byte for byte.
struct State {
  ProgramMemory memory;
  AStation buffer;
  GlobalsRecord globals;
  bool operator==(const State&) const = default;
};

struct Command {
  const char* name;
  QString step;  // what the Undo button's tooltip names
  std::function<void(ListFixture&, const QString& dir)> run;
};

void Trigger(ListFixture& f, const char* action) { f.rooms.list->Menu()->findChild<QAction*>(action)->trigger(); }

std::filesystem::path In(const QString& dir, const char* name) {
  return std::filesystem::path(QFile::encodeName(dir).toStdString()) / name;
}

// Row 7 (program 107) is selected and slot 300 holds the default program when each runs.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"Paste", "Paste into 107",
       [](ListFixture& f, const QString&) {
         f.session.Library().SetClipboard(Numbered(222));
         Trigger(f, "Paste1");
       }},
      {"row Initialize", "Initialize 107", [](ListFixture& f, const QString&) { Trigger(f, "Initialize1"); }},
      {"Initialize", "Initialize the Program Buffer",
       [](ListFixture& f, const QString&) { QTest::mouseClick(f.Find<QPushButton>("BitBtnInitialize"), Qt::LeftButton); }},
      {"Copy to selected PC Memory", "Copy the Program Buffer to 107",
       [](ListFixture& f, const QString&) { QTest::mouseClick(f.Find<QPushButton>("BitBtnCopyBuff"), Qt::LeftButton); }},
      {"Load Single", "Load Single into 400",
       [](ListFixture& f, const QString& dir) {
         QVERIFY(SaveNativeProgramFile(In(dir, "one.vxp"), Numbered(333)));
         f.rooms.files->OpenFile(dir + QStringLiteral("/one.vxp"));
       }},
      {"Import SysEx", "Import bank.syx",
       [](ListFixture& f, const QString& dir) {
         auto bank = std::make_unique<ProgramMemory>();
         for (int slot = 0; slot < kProgramCount; ++slot) (*bank)[static_cast<std::size_t>(slot)] = Numbered(slot + 7);
         QVERIFY(ExportSysExBankFile(In(dir, "bank.syx"), *bank, Flavour::AStation));
         f.rooms.files->OpenFile(dir + QStringLiteral("/bank.syx"));
       }},
      {"Update Sorting", "Update Sorting",
       [](ListFixture& f, const QString&) {
         const auto data = f.RowData(20);
         QVERIFY(ws::test::Drop(f.List()->viewport(), f.RowPoint(5), data.get()));
         ws::test::Answer(QMessageBox::Yes);
         QTest::mouseClick(f.Find<QPushButton>("BtnUpdateSorting"), Qt::LeftButton);
       }},
      {"Load All", "Load All library.asa",
       [](ListFixture& f, const QString& dir) {
         auto memory = std::make_unique<ProgramMemory>();
         for (int slot = 0; slot < kProgramCount; ++slot) (*memory)[static_cast<std::size_t>(slot)] = Numbered(slot + 50);
         GlobalsRecord globals = f.session.Library().Globals();
         globals.bytes[5] = 11;
         QVERIFY(SaveLibraryFile(In(dir, "library.asa"), globals, *memory));
         f.rooms.files->OpenFile(dir + QStringLiteral("/library.asa"));
       }},
      {"Get All", "Get All",
       [](ListFixture& f, const QString&) {
         QSignalSpy finished(&f.session.Transfers(), &Transfers::getAllFinished);
         QTest::mouseClick(f.Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
         QVERIFY(WaitForSignal(finished, 20000));
       }},
      {"current sound", "Get Curr Sound",
       [](ListFixture& f, const QString&) {
         QSignalSpy arrived(&f.session.Dispatcher(), &Dispatcher::currentSoundArrived);
         QTest::mouseClick(f.Find<QPushButton>("BtnGetCurrSound"), Qt::LeftButton);
         QVERIFY(WaitForSignal(arrived, 5000));
       }},
      {"Get Globals", "Get Globals",
       [](ListFixture& f, const QString&) {
         QSignalSpy arrived(&f.session.Dispatcher(), &Dispatcher::globalsArrived);
         QTest::mouseClick(f.Find<QPushButton>("BtnGetGlobals"), Qt::LeftButton);
         QVERIFY(WaitForSignal(arrived, 5000));
       }},
      {"globals edit", "Edit Midi In", [](ListFixture& f, const QString&) { f.Find<QComboBox>("cbChnIn")->setCurrentIndex(6); }},
      {"program dump", "Receive program 123",
       [](ListFixture& f, const QString&) {
         QSignalSpy arrived(&f.session.Dispatcher(), &Dispatcher::programArrived);
         f.Find<ui::ValueBox>("udProgramNumber")->setValue(123);
         QTest::mouseClick(f.Find<QPushButton>("BtnGetProgNr"), Qt::LeftButton);
         QVERIFY(WaitForSignal(arrived, 5000));
       }},
  };
  return commands;
}

}  // namespace

class UndoTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;
  QTemporaryDir dir;

  State Now() {
    const Library& library = f->session.Library();
    return {library.Memory(), library.ProgramBuffer(), library.Globals()};
  }
  QUndoStack& Stack() { return f->rooms.history->Stack(); }
  QPushButton* UndoButton() { return f->Find<QPushButton>("BtnUndo"); }
  // A window shortcut needs the window active; a question that was up may have taken it.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTest::keyClick(&f->form, key, modifiers);
  }

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    TransferTimings fast;
    fast.getAllPause = std::chrono::milliseconds(2);
    f->session.Transfers().SetTimings(fast);
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    SynthModel& synth = f->midi.Emulator(Flavour::AStation).Model();
    synth.CurrentSound() = EmulatedProgram(444);
    synth.Globals().bytes[4] = 5;  // what Get All and Get Globals bring differs from the window's
    synth.Globals().bytes[200] = 0x33;
    for (int slot = 0; slot < kProgramCount; ++slot) f->session.Library().SetSlot(slot, Numbered(slot + 100));
    AStation free;
    InitProgram(free);
    f->session.Library().SetSlot(300, free);
    f->session.Library().SetProgramBuffer(Numbered(7));
    f->ShowAndWait();
    f->List()->SelectRow(7);
    // What the test set up is where the history starts.
    f->rooms.history->Record(QStringLiteral("setup"));
    f->rooms.document->MarkSaved({});
    Stack().clear();
  }
  void cleanup() { f.reset(); }

  void undoRedoRestoresTheRecords_data() {
    QTest::addColumn<int>("command");
    for (std::size_t i = 0; i < Commands().size(); ++i) QTest::newRow(Commands()[i].name) << static_cast<int>(i);
  }
  void undoRedoRestoresTheRecords() {
    QFETCH(int, command);
    const Command& c = Commands()[static_cast<std::size_t>(command)];
    const State before = Now();
    QVERIFY(!UndoButton()->isEnabled());
    c.run(*f, dir.path());
    const State after = Now();
    QVERIFY(!(after == before));
    QCOMPARE(Stack().count(), 1);
    QCOMPARE(UndoButton()->toolTip(), QStringLiteral("Undo %1 (Ctrl+Z)").arg(c.step));
    QVERIFY(UndoButton()->isEnabled());

    Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(Now() == before);
    QCOMPARE(f->Find<QPushButton>("BtnRedo")->toolTip(),
             QStringLiteral("Redo %1 (Ctrl+Shift+Z, Ctrl+Y)").arg(c.step));
    Key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(Now() == after);
    QTest::mouseClick(UndoButton(), Qt::LeftButton);
    QVERIFY(Now() == before);
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(Now() == after);
    // The list shows what the memory holds again.
    for (int slot : {0, 7, 20, 300}) {
      const int row = f->Model().RowOfSlot(slot);
      const QString name = QString::fromStdString(ProgramName(f->session.Library().Slot(slot)));
      QCOMPARE(f->Text(row, ColName), name.isEmpty() ? f->Model().SuggestedName(slot) : name);
    }
  }

  // The editor's program came from slot 20 and Update Sorting moves it to slot 5: the origin and
  // the list's mark follow it, and Undo puts them back.
  void editorSourceFollowsUpdateSorting() {
    Library& library = f->session.Library();
    library.SetProgramBuffer(library.Slot(20), BufferChange::Replaced, 20);
    f->rooms.history->Record(QStringLiteral("Edit program 120"));
    const auto data = f->RowData(20);
    QVERIFY(ws::test::Drop(f->List()->viewport(), f->RowPoint(5), data.get()));
    ws::test::Answer(QMessageBox::Yes);
    QTest::mouseClick(f->Find<QPushButton>("BtnUpdateSorting"), Qt::LeftButton);
    QCOMPARE(library.Origin().slot, 5);
    QVERIFY(library.Slot(5) == library.Origin().program);
    QVERIFY(f->Model().index(f->Model().RowOfSlot(5), ColName).data(ui::kEditorSourceRole).toBool());
    QVERIFY(!f->Model().index(f->Model().RowOfSlot(20), ColName).data(ui::kEditorSourceRole).toBool());
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(library.Origin().slot, 20);
    QVERIFY(f->Model().index(f->Model().RowOfSlot(20), ColName).data(ui::kEditorSourceRole).toBool());
  }

  // A caption such as "Type" repeats from panel to panel; the step names the panel too.
  void programStepsNameTheirPanel_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("step");
    QTest::newRow("filter type") << "cbFilterType" << 2 << "Edit Filter Type";
    QTest::newRow("reverb type") << "cbReverbType" << 1 << "Edit Reverb Type";
  }
  void programStepsNameTheirPanel() {
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QString, step);
    f->Find<QComboBox>(control.toLatin1().constData())->setCurrentIndex(index);
    QCOMPARE(Stack().undoText(), step);
  }

  // A drag on a value box writes the Program Buffer at every step and is one step in the history;
  // undoing it shows the old value in the box again.
  void dragIsOneStep() {
    auto* box = qobject_cast<ui::ValueBox*>(f->rooms.widgets->editor.program.controls[0]);
    QVERIFY(box != nullptr);
    const AStation before = f->session.Library().ProgramBuffer();
    const int value = box->value();
    const QPoint at = box->rect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, at);
    for (int dy = 1; dy <= 40; dy += 3) {
      QMouseEvent move(QEvent::MouseMove, at - QPoint(0, dy), box->mapToGlobal(at - QPoint(0, dy)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(box, &move);
    }
    QVERIFY(box->value() != value);
    QVERIFY(f->session.Library().ProgramBuffer() != before);  // written during the drag
    QCOMPARE(Stack().count(), 0);
    QTest::mouseRelease(box, Qt::LeftButton, {}, at - QPoint(0, 40));
    QCOMPARE(Stack().count(), 1);
    QCOMPARE(Stack().undoText(), QStringLiteral("Edit Main Voice Lev"));
    const AStation after = f->session.Library().ProgramBuffer();
    Key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(f->session.Library().ProgramBuffer() == before);
    QCOMPARE(box->value(), value);
    QCOMPARE(Stack().count(), 1);  // showing the old value is not an edit
    Key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(f->session.Library().ProgramBuffer() == after);
  }

  // Undo waits while a transfer runs: it would rewrite what the transfer reads or fills.
  void lockedDuringGetAll() {
    Trigger(*f, "Initialize1");
    QVERIFY(UndoButton()->isEnabled());
    ws::test::Answer(QMessageBox::Discard);
    QTest::mouseClick(f->Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
    QVERIFY(!UndoButton()->isEnabled());
    Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Stack().index(), 1);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QVERIFY(WaitForSignal(finished, 20000));
    QCOMPARE(Stack().count(), 2);
  }

  // The title names the library file and marks unsaved work; a command that would replace PC
  // memory or close the window asks first: Cancel keeps everything, Save writes the file.
  void unsavedWorkAsks() {
    const std::filesystem::path path = In(dir.path(), "mine.asa");
    QVERIFY(SaveLibraryFile(path, f->session.Library().Globals(), f->session.Library().Memory()));
    f->rooms.files->OpenFile(dir.path() + QStringLiteral("/mine.asa"));
    const QString program = QString::fromStdString(FullProgramName());
    QCOMPARE(f->form.windowTitle(), QStringLiteral("mine.asa - ") + program);
    Trigger(*f, "Initialize1");
    QCOMPARE(f->form.windowTitle(), QStringLiteral("mine.asa* - ") + program);
    QVERIFY(f->rooms.document->HasUnsavedWork());

    const State changed = Now();
    QString question;
    ws::test::Answer(QMessageBox::Cancel, &question);
    QTest::mouseClick(f->Find<QPushButton>("BtnGetAll"), Qt::LeftButton);
    QCOMPARE(question, QStringLiteral("Warning|Save changes to mine.asa?"));
    QCOMPARE(f->session.Transfers().Running(), BulkTransfer::None);
    ws::test::Answer(QMessageBox::Cancel);
    QVERIFY(!f->form.close());
    QVERIFY(f->form.isVisible());
    QVERIFY(Now() == changed);

    ws::test::Answer(QMessageBox::Save);
    QVERIFY(f->form.close());
    GlobalsRecord globals;
    auto saved = std::make_unique<ProgramMemory>();
    QVERIFY(LoadLibraryFile(path, globals, *saved));
    QVERIFY(*saved == changed.memory);
    QCOMPARE(f->form.windowTitle(), QStringLiteral("mine.asa - ") + program);
    // Undoing what was saved is unsaved work again.
    QTest::mouseClick(UndoButton(), Qt::LeftButton);
    QCOMPARE(f->form.windowTitle(), QStringLiteral("mine.asa* - ") + program);
  }

  // The list's keys work while the list has the focus; the window's anywhere in it.
  void keys() {
    f->List()->setFocus();
    const auto listKey = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
      f->form.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&f->form));
      f->List()->setFocus();
      QTest::keyClick(f->List(), key, modifiers);
    };
    listKey(Qt::Key_C, Qt::ControlModifier);
    QVERIFY(f->session.Library().Clipboard() == f->session.Library().Slot(7));
    f->List()->SelectRow(8);
    listKey(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(f->session.Library().Slot(8) == f->session.Library().Slot(7));
    QCOMPARE(Stack().undoText(), QStringLiteral("Paste into 108"));
    listKey(Qt::Key_Delete);
    AStation init;
    InitProgram(init);
    QVERIFY(f->session.Library().Slot(8) == init);
    QCOMPARE(Stack().undoText(), QStringLiteral("Initialize 108"));
    f->List()->SelectRow(9);
    listKey(Qt::Key_Return);
    QVERIFY(f->session.Library().ProgramBuffer() == f->session.Library().Slot(9));

    // Ctrl+S saves into the library's file without asking where; Ctrl+Q closes.
    QVERIFY(SaveLibraryFile(In(dir.path(), "keys.asa"), f->session.Library().Globals(), f->session.Library().Memory()));
    f->rooms.document->MarkSaved(In(dir.path(), "keys.asa"));  // PC memory is what the file holds: no question
    f->rooms.files->OpenFile(dir.path() + QStringLiteral("/keys.asa"));
    Trigger(*f, "Initialize1");
    QVERIFY(f->rooms.document->HasUnsavedWork());
    Key(Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!f->rooms.document->HasUnsavedWork());
    Key(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!f->form.isVisible());
    QCOMPARE(f->Find<QPushButton>("BtnLoadAll")->toolTip(), QStringLiteral("Loads a library file into PC memory (Ctrl+O); right-click for recent files"));
  }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
