// Programs that come into the window are kept in the sound database with where they came from;
// the Sounds window brings a sound into the editor; a sound dropped on a row is stored there.

#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <memory>

#include "FormFixture.h"
#include "app/SoundKeeping.h"
#include "files/ProgramFiles.h"
#include "midi/SynthModel.h"
#include "sounds/SoundStore.h"
#include "ui/ProgramListView.h"
#include "ui/SoundsWindow.h"
#include "ui/UndoHistory.h"

using namespace ws;
using ws::test::FormFixture;
using ws::test::WaitFor;

// Each test gets its own form, a new database file and a keeper that joins the two, then reads the
// result from the store, the library, the undo stack or the widgets.
class SoundKeepingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  std::unique_ptr<FormFixture> f;
  std::unique_ptr<SoundStore> store;
  // Built on the session and form in f and on store, so it is created last and must be destroyed
  // first.
  std::unique_ptr<app::SoundKeeping> keeping;

  // Clicks the button, then looks for the window among the visible top-level widgets, since the
  // click hands nothing back. Null when none is shown, so callers check the pointer before using
  // it.
  ui::SoundsWindow* OpenSoundsWindow() {
    QTest::mouseClick(f->Find<QPushButton>("BtnSounds"), Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<ui::SoundsWindow*>(w); window && window->isVisible()) return window;
    }
    return nullptr;
  }

  // Filters on the source alone; one match is enough, however many sounds share it.
  bool HasSource(const QString& source) {
    SoundQuery query;
    query.source = source;
    return !store->FindIds(query).empty();
  }

 private slots:
  void initTestCase() { ws::test::UseEditorLook(); }
  void init() {
    f = std::make_unique<FormFixture>();
    f->session.SetFlavour(Flavour::AStation);
    store = std::make_unique<SoundStore>(dir.filePath(QStringLiteral("sounds.sqlite")));
    QVERIFY(store->IsOpen());
    keeping = std::make_unique<app::SoundKeeping>(f->session, f->form, *store);
    QVERIFY(f->ShowWithDeviceLists());
  }
  // Runs after a failed test too. The keeper goes before what it was built on, and the store goes
  // before its file is deleted; a file left behind would carry its arrivals into the next test.
  void cleanup() {
    keeping.reset();
    store.reset();
    f.reset();
    QFile::remove(dir.filePath(QStringLiteral("sounds.sqlite")));
  }

  void getAllAndFilesAreKeptWithTheirSource() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    TransferTimings fast;
    fast.getAllPause = std::chrono::milliseconds(2);
    f->session.Transfers().SetTimings(fast);
    // Set up before the start, so the signal cannot be missed.
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QVERIFY(f->session.Transfers().StartGetAll());
    QVERIFY(finished.wait(20000));
    QCOMPARE(store->Stats().arrivals, 400);
    QVERIFY(HasSource(QStringLiteral("Get All")));

    QVERIFY(f->session.Transfers().RequestProgram(150));
    QVERIFY(WaitFor([&] { return HasSource(QStringLiteral("Get Program 150")); }, 5000));

    ProgramMemory memory = f->session.Library().Memory();
    memory[7].params.fill(0x21);  // one sound the database has not seen
    GlobalsRecord globals;
    SetGlobalsDefaults(globals);
    const QString library = dir.filePath(QStringLiteral("mine.asa"));
    QVERIFY(SaveLibraryFile(library.toStdString(), globals, memory));
    f->form.document().MarkSaved(library.toStdString());  // the Get All is not unsaved work here
    f->form.Files().OpenFile(library);
    // The source of an opened file is the path it was opened by; the altered program is then
    // looked up by its contents.
    QVERIFY(HasSource(library));
    QVERIFY(store->IdOf(memory[7]).has_value());
  }

  void theSoundsWindowBringsASoundIntoTheEditorAndADropStoresIt() {
    AStation sound = EmulatedProgram(321);
    SetProgramName(sound, "From the database");
    store->Record(std::span(&sound, 1), QStringLiteral("Import"));
    auto* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    const AStation editorBefore = f->session.Library().ProgramBuffer();
    // Emitting the window's signal stands in for the user's choice, so this tests the connection
    // to the editor and not the click itself.
    emit window->soundActivated(sound);
    QCOMPARE(f->session.Library().ProgramBuffer(), sound);
    // Bringing a sound into the editor is one undo step, named after the sound.
    QCOMPARE(f->form.History().Stack().undoText(), QStringLiteral("Edit sound From the database"));
    f->form.History().Stack().undo();
    QCOMPARE(f->session.Library().ProgramBuffer(), editorBefore);
    f->form.History().Stack().redo();
    QCOMPARE(f->session.Library().ProgramBuffer(), sound);

    auto* list = f->Find<ui::ProgramListView>("lvPrograms");
    const AStation before = f->session.Library().Slot(12);
    emit list->soundDropped(12, sound);
    QCOMPARE(f->session.Library().Slot(12), sound);
    QTest::keyClick(&f->form, Qt::Key_Z, Qt::ControlModifier);  // the drop is one undo step
    QCOMPARE(f->session.Library().Slot(12), before);
  }

  void theSoundsWindowListsDuplicatesWhenOpenedAndClosesWithTheWindow() {
    ProgramMemory memory;
    for (int slot = 0; slot < kProgramCount; ++slot) memory[static_cast<std::size_t>(slot)] = EmulatedProgram(slot);
    // Slots count from 0 and programs from 100, so slots 3 and 250 become the single entry "103,
    // 350". The pair must be in memory before the window opens.
    memory[3] = memory[250];
    f->session.Library().SetMemory(memory);
    auto* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    auto* duplicates = window->findChild<QTreeWidget*>(QStringLiteral("duplicates"));
    QCOMPARE(duplicates->topLevelItemCount(), 1);
    QCOMPARE(duplicates->topLevelItem(0)->text(0), QStringLiteral("103, 350"));
    // Opened on the sounds, not on the duplicates.
    QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex(), 0);

    f->form.document().MarkSaved({});  // nothing to ask before closing
    QVERIFY(f->form.close());
    QVERIFY(!window->isVisible());
  }

  void aDatabaseThatIsNotKeptStaysNamedOnTheSoundsButton() {
    // The keeper from init goes first, so that only the one on the damaged store works with this
    // form.
    keeping.reset();
    const QString damagedPath = dir.filePath(QStringLiteral("damaged.sqlite"));
    QFile damaged(damagedPath);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // 8192 equal bytes carry no SQLite header, so the store cannot open them as a database.
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    SoundStore notKept(damagedPath);
    QVERIFY(!notKept.IsOpen());
    app::SoundKeeping keepingNothing(f->session, f->form, notKept);
    // A later status message must not wipe out the warning, so it is looked for in the button's
    // text, icon and tooltip.
    f->form.ShowStatus(QStringLiteral("Connected"));  // the next message at start
    auto* sounds = f->Find<QPushButton>("BtnSounds");
    QCOMPARE(sounds->text(), QStringLiteral("Sounds (not kept)..."));
    QVERIFY(!sounds->icon().isNull());
    QVERIFY(sounds->toolTip().startsWith(QStringLiteral("The sound database is not kept: ")));
    QVERIFY(sounds->toolTip().contains(QStringLiteral("is damaged")));
  }
};

QTEST_MAIN(SoundKeepingTest)
#include "SoundKeepingTest.moc"
