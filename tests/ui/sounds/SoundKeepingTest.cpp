// Programs that come into the window are kept in the sound database with where they came from;
// the Sounds window brings a sound into the editor; a sound dropped on a row is stored there.

#include <QClipboard>
#include <QFont>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QUndoStack>

#include <memory>

#include "FormFixture.h"
#include "app/SoundKeeping.h"
#include "files/ProgramFiles.h"
#include "files/ProgramText.h"
#include "midi/SynthModel.h"
#include "sounds/SoundStore.h"
#include "sysex/SysEx.h"
#include "ui/editor/EditKeeping.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/sounds/SoundTableModel.h"
#include "ui/sounds/SoundsWindow.h"
#include "ui/common/UndoHistory.h"

using namespace ws;
using ws::test::FormFixture;
using ws::test::WaitFor;
using ws::test::WaitForSignal;

namespace {

// Clicks the button that reads `text` in the next modal question once it is up, noting the
// question's title and text.
void Click(const QString& text, QString* seen) {
  QTimer::singleShot(0, [text, seen] {
    WaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    *seen = box->windowTitle() + QLatin1Char('|') + box->text();
    for (QAbstractButton* button : box->buttons()) {
      if (button->text().remove(QLatin1Char('&')) == text) button->click();
    }
  });
}

}  // namespace

class SoundKeepingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir;
  std::unique_ptr<FormFixture> f;
  std::unique_ptr<SoundStore> store;
  std::unique_ptr<app::SoundKeeping> keeping;

  ui::SoundsWindow* OpenSoundsWindow() {
    QTest::mouseClick(f->Find<QPushButton>("BtnSounds"), Qt::LeftButton);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<ui::SoundsWindow*>(w); window && window->isVisible()) return window;
    }
    return nullptr;
  }

  const QString kEdited = QString::fromLatin1(ui::kEditedNotStored);

  // Brings program 107 into the editor and edits it, each an undo step; returns the edit.
  AStation EditProgram107() {
    Library& library = f->session.Library();
    library.SetProgramBuffer(library.Slot(7), BufferChange::Replaced, 7);
    f->rooms.history->Record(QStringLiteral("Edit program 107"));
    AStation edit = library.ProgramBuffer();
    edit.params[20] = static_cast<Byte>((edit.params[20] + 9) % 128);
    SetProgramName(edit, "Mine");
    library.SetProgramBuffer(edit, BufferChange::Edited);
    f->rooms.history->Record(QStringLiteral("Edit Cutoff"));
    return edit;
  }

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
    keeping = std::make_unique<app::SoundKeeping>(f->session, f->form, f->rooms, *store);
    QVERIFY(f->ShowWithDeviceLists());
  }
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
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QVERIFY(f->session.Transfers().StartGetAll());
    QVERIFY(WaitForSignal(finished, 20000));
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
    f->rooms.document->MarkSaved(library.toStdString());  // the Get All is not unsaved work here
    f->rooms.files->OpenFile(library);
    QVERIFY(HasSource(library));
    QVERIFY(store->IdOf(memory[7]).has_value());
  }

  // Sounds kept without a name (a Get All brings none) show their suggested name in the Sounds
  // window, marked as one: never a blank.
  void soundsWithoutANameShowTheirSuggestion() {
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    TransferTimings fast;
    fast.getAllPause = std::chrono::milliseconds(2);
    f->session.Transfers().SetTimings(fast);
    QSignalSpy finished(&f->session.Transfers(), &Transfers::getAllFinished);
    QVERIFY(f->session.Transfers().StartGetAll());
    QVERIFY(WaitForSignal(finished, 20000));
    ui::SoundsWindow* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    auto* table = window->findChild<QTableView*>(QStringLiteral("sounds"));
    QVERIFY(table != nullptr);
    QAbstractItemModel* sounds = table->model();
    QVERIFY(sounds->rowCount() > 0);
    for (int row = 0; row < std::min(sounds->rowCount(), 50); ++row) {
      const QModelIndex name = sounds->index(row, ui::ColSoundName);
      QVERIFY2(!name.data().toString().isEmpty(), qPrintable(QString::number(row)));
      QCOMPARE(name.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("suggested name"));
      QVERIFY(name.data(Qt::FontRole).value<QFont>().italic());
    }
    QVERIFY(ProgramName(f->session.Library().Slot(0)).empty());

    // "Copy as text" on a sound gives the line of its 128 bytes.
    table->setCurrentIndex(sounds->index(3, ui::ColSoundName));
    window->findChild<QAction*>(QStringLiteral("CopySoundAsText"))->trigger();
    const Result<ProgramFromText> copied = ProgramOfText(QApplication::clipboard()->text().toStdString());
    QVERIFY2(copied, copied.error().c_str());
    const auto kept = store->Program(dynamic_cast<ui::SoundTableModel&>(*sounds).IdAt(3));
    QVERIFY(kept.has_value());
    QVERIFY(copied->program.params == kept->params);
  }

  // Close asks before an edit that no slot holds goes: on its own, "Keep in the Sounds" keeps it;
  // with unsaved library work, the library's question asks for both, Save keeps it too.
  void closeAsksForAnEditStoredNowhere_data() {
    QTest::addColumn<bool>("libraryUnsaved");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("kept");
    QTest::newRow("keep") << false << QStringLiteral("Keep in the Sounds") << true << true;
    QTest::newRow("discard") << false << QStringLiteral("Discard") << true << false;
    QTest::newRow("cancel") << false << QStringLiteral("Cancel") << false << false;
    QTest::newRow("save both") << true << QStringLiteral("Save") << true << true;
    QTest::newRow("discard both") << true << QStringLiteral("Discard") << true << false;
    QTest::newRow("cancel both") << true << QStringLiteral("Cancel") << false << false;
  }
  void closeAsksForAnEditStoredNowhere() {
    QFETCH(bool, libraryUnsaved);
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(bool, kept);
    Library& library = f->session.Library();
    const QString file = dir.filePath(QStringLiteral("mine.asa"));
    QVERIFY(SaveLibraryFile(file.toStdString(), library.Globals(), library.Memory()));
    f->rooms.document->MarkSaved(file.toStdString());
    const AStation edit = EditProgram107();
    QVERIFY(f->form.windowTitle().startsWith(QStringLiteral("mine.asa* - ")));  // the edit alone is marked
    if (libraryUnsaved) library.SetSlot(3, EmulatedProgram(250));

    QString question;
    Click(answer, &question);
    QCOMPARE(f->form.close(), closes);
    QCOMPARE(question, libraryUnsaved ? QStringLiteral("Warning|Save changes to mine.asa?")
                                      : QStringLiteral("Warning|The edited sound in the editor is not stored."));
    QCOMPARE(HasSource(kEdited), kept);
    QCOMPARE(store->IdOf(edit).has_value(), kept);
    GlobalsRecord globals;
    ProgramMemory saved;
    QVERIFY(LoadLibraryFile(file.toStdString(), globals, saved));
    QCOMPARE(saved[3] == library.Slot(3), !libraryUnsaved || answer == QStringLiteral("Save"));
  }

  // A dump nobody asked for replaces the editor; an edit that no slot holds goes into the Sounds
  // first and the status line says so. Undone, the edit is back with the program it came from,
  // which Compare shows.
  void anUnaskedDumpKeepsTheEditItReplaces() {
    Library& library = f->session.Library();
    const auto dump = [this](int number) {
      f->session.Dispatcher().Dispatch(ProgramDumpMessage(EmulatedProgram(number), number, Flavour::AStation));
    };
    dump(150);
    QCOMPARE(library.ProgramBuffer().params, EmulatedProgram(150).params);
    QVERIFY(!HasSource(kEdited));  // nothing was edited

    const AStation from = library.Slot(7);
    const AStation edit = EditProgram107();
    dump(117);
    QCOMPARE(library.ProgramBuffer().params, EmulatedProgram(117).params);
    QVERIFY(store->IdOf(edit).has_value());
    QCOMPARE(store->Get(*store->IdOf(edit))->sources, QStringList{kEdited});
    QVERIFY2(WaitFor([&] { return f->Status().contains(QStringLiteral("kept in the Sounds as \"Edited, not stored\"")); }, 2000),
             qPrintable(f->Status()));

    f->rooms.history->Stack().undo();
    QVERIFY(library.ProgramBuffer() == edit);
    QCOMPARE(library.Origin(), (BufferOrigin{7, from}));
    QTest::mouseClick(f->Find<QAbstractButton>("BtnCompare"), Qt::LeftButton);
    QCOMPARE(f->Find<QLineEdit>("ebProgramName")->text(), QString::fromStdString(ProgramName(from)));
    QVERIFY(ProgramName(from) != "Mine");
  }

  // A sound brought in from the Sounds window and edited is that sound's child by "Edit" when the
  // edit is kept, dropped by a dump or kept at Close; an edit of a program the database does not
  // hold has no parent.
  void anEditOfASoundFromTheDatabaseIsKeptAsItsChild() {
    AStation sound = EmulatedProgram(321);
    SetProgramName(sound, "From the database");
    store->Record(std::span(&sound, 1), QStringLiteral("Import"));
    auto* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    emit window->soundActivated(sound);
    Library& library = f->session.Library();
    AStation edit = library.ProgramBuffer();
    edit.params[20] = static_cast<Byte>((edit.params[20] + 9) % 128);
    library.SetProgramBuffer(edit, BufferChange::Edited);
    f->session.Dispatcher().Dispatch(ProgramDumpMessage(EmulatedProgram(150), 150, Flavour::AStation));
    QCOMPARE(library.ProgramBuffer().params, EmulatedProgram(150).params);

    const std::optional<SoundId> id = store->IdOf(edit);
    QVERIFY(id.has_value());
    const std::vector<SoundParent> parents = store->Parents(*id);
    QCOMPARE(parents.size(), 1u);
    QCOMPARE(parents[0].id, *store->IdOf(sound));
    QCOMPARE(parents[0].operation, QStringLiteral("Edit"));
    QVERIFY(!parents[0].amount.has_value() && !parents[0].seed.has_value());
    QCOMPARE(store->Get(*id)->sources, QStringList{kEdited});

    QVERIFY(!store->IdOf(library.Slot(7)).has_value());
    const AStation other = EditProgram107();
    f->session.Dispatcher().Dispatch(ProgramDumpMessage(EmulatedProgram(151), 151, Flavour::AStation));
    QVERIFY(store->IdOf(other).has_value());
    QVERIFY(store->Parents(*store->IdOf(other)).empty());
  }

  void theSoundsWindowBringsASoundIntoTheEditorAndADropStoresIt() {
    AStation sound = EmulatedProgram(321);
    SetProgramName(sound, "From the database");
    store->Record(std::span(&sound, 1), QStringLiteral("Import"));
    auto* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    const AStation editorBefore = f->session.Library().ProgramBuffer();
    emit window->soundActivated(sound);
    QCOMPARE(f->session.Library().ProgramBuffer(), sound);
    // Bringing a sound into the editor is one undo step, named after the sound.
    QCOMPARE(f->rooms.history->Stack().undoText(), QStringLiteral("Edit sound From the database"));
    f->rooms.history->Stack().undo();
    QCOMPARE(f->session.Library().ProgramBuffer(), editorBefore);
    f->rooms.history->Stack().redo();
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
    memory[3] = memory[250];
    f->session.Library().SetMemory(memory);
    auto* window = OpenSoundsWindow();
    QVERIFY(window != nullptr);
    auto* duplicates = window->findChild<QTreeWidget*>(QStringLiteral("duplicates"));
    QCOMPARE(duplicates->topLevelItemCount(), 1);
    QCOMPARE(duplicates->topLevelItem(0)->text(0), QStringLiteral("103, 350"));
    // Opened on the sounds, not on the duplicates.
    QCOMPARE(window->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex(), 0);

    f->rooms.document->MarkSaved({});  // nothing to ask before closing
    QVERIFY(f->form.close());
    QVERIFY(!window->isVisible());
  }

  void aDatabaseThatIsNotKeptStaysNamedOnTheSoundsButton() {
    keeping.reset();
    const QString damagedPath = dir.filePath(QStringLiteral("damaged.sqlite"));
    QFile damaged(damagedPath);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    SoundStore notKept(damagedPath);
    QVERIFY(!notKept.IsOpen());
    app::SoundKeeping keepingNothing(f->session, f->form, f->rooms, notKept);
    f->rooms.status->Show(QStringLiteral("Connected"));  // the next message at start
    auto* sounds = f->Find<QPushButton>("BtnSounds");
    QCOMPARE(sounds->text(), QStringLiteral("Sounds (not kept)..."));
    QVERIFY(!sounds->icon().isNull());
    QVERIFY(sounds->toolTip().startsWith(QStringLiteral("The sound database is not kept: ")));
    QVERIFY(sounds->toolTip().contains(QStringLiteral("is damaged")));
  }
};

QTEST_MAIN(SoundKeepingTest)
#include "SoundKeepingTest.moc"
