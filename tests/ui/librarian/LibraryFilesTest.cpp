// The file commands through their dialogs: the dialogs' file types and modes, Save Single and
// Load Single in both formats and flavours, the type chosen deciding the format, Save All and
// Load All, the overwrite question, refusals explained in a box while nothing changes, and the
// SysEx bank import and export.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "ListFixture.h"
#include "files/ProgramFiles.h"
#include "library/PathText.h"
#include "midi/EmulatedSynth.h"
#include "sysex/SysEx.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/FileDialogs.h"

using namespace ws;
using ws::test::ListFixture;
using ws::test::WaitFor;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray QBytes(const ws::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())); }

AStation Varied(int n, const char* name, int category) {
  AStation r = EmulatedProgram(n);
  SetProgramName(r, name);
  r.category = category;
  r.reserved[7] = static_cast<Byte>(n % 128);
  return r;
}

}  // namespace

class LibraryFilesTest : public QObject {
  Q_OBJECT
  std::unique_ptr<ListFixture> f;
  QTemporaryDir dir;
  QString dialogSeen;  // the name of the last dialog a choice went to

  QString Path(const char* name) { return dir.filePath(QString::fromUtf8(name)); }

  // Picks the file type and the file in the next file dialog as a user would, and accepts it; an
  // overwrite question gets `overwrite`, and a dialog still open after it is cancelled.
  void Choose(const QString& path, int type = 0, QMessageBox::StandardButton overwrite = QMessageBox::Yes) {
    QTimer::singleShot(0, this, [this, path, type, overwrite] {
      QFileDialog* dialog = nullptr;
      WaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
      if (dialog == nullptr) return;
      dialogSeen = dialog->objectName();
      const QString filter = dialog->nameFilters().value(type);
      dialog->selectNameFilter(filter);
      emit dialog->filterSelected(dialog->selectedNameFilter());  // as when the user picks the type
      dialog->selectFile(path);
      if (dialog->acceptMode() == QFileDialog::AcceptSave && QFileInfo::exists(path)) ws::test::Answer(overwrite);
      static_cast<QDialog*>(dialog)->accept();
      if (dialog->isVisible()) dialog->reject();
    });
  }
  void Cancel() {
    QTimer::singleShot(0, this, [] {
      WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
  }
  void Click(const char* button) { QTest::mouseClick(f->Find<QPushButton>(button), Qt::LeftButton); }
  // The text of the box that explains a refusal, then closes it; empty when there is none.
  QString Refusal() {
    auto* box = f->form.findChild<QMessageBox*>(QStringLiteral("FileRefusalBox"));
    if (box == nullptr || !WaitFor([box] { return box->isVisible(); }, 2000)) return {};
    const QString text = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|') + box->informativeText();
    box->button(QMessageBox::Ok)->click();
    QTest::qWait(1);  // deleted on close
    return text;
  }
  void Select(int row) { f->List()->SelectRow(row); }

 private slots:
  void initTestCase() {
    ws::test::UseEditorLook();
    QVERIFY(dir.isValid());
  }
  void init() {
    f = std::make_unique<ListFixture>();
    f->session.SetFlavour(Flavour::AStation);
    for (int slot = 0; slot < kProgramCount; ++slot) f->session.Library().SetSlot(slot, Varied(slot + 100, "Lib", slot % 18));
    f->rooms.document->MarkSaved({});  // the fixture's library is where the work starts: no question
    f->ShowAndWait();
    dialogSeen.clear();
  }
  void cleanup() { f.reset(); }

  void dialogs_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("types");  // as the dialog shows them
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Load Single") << "BtnLoadSingle" << "odLoadSingle" << false
                                 << QStringList{"SysEx file (*.syx)", "Waystation program (*.vxp)"} << "syx";
    QTest::newRow("Save Single") << "BtnSaveSingle" << "sdSaveSingle" << true
                                 << QStringList{"SysEx file (*.syx)", "Waystation program (*.vxp)"} << "syx";
    QTest::newRow("Load All") << "BtnLoadAll" << "odLoadAll" << false << QStringList{"A-Station All"} << "asa";
    QTest::newRow("Save All") << "BtnSaveAll" << "sdSaveAll" << true << QStringList{"A-Station All"} << "asa";
    QTest::newRow("Import SysEx") << "BtnImportSysEx" << "odImportSysEx" << false
                                  << QStringList{"SysEx file (*.syx)", "All files"} << "syx";
    QTest::newRow("Export SysEx") << "BtnExportSysEx" << "sdExportSysEx" << true << QStringList{"SysEx file (*.syx)"}
                                  << "syx";
  }
  void dialogs() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, save);
    QFETCH(QStringList, types);
    QFETCH(QString, suffix);
    QFileDialog* seen = nullptr;
    QStringList shownTypes;
    int shownType = -1;
    QTimer::singleShot(0, this, [&] {
      WaitFor([&] { return (seen = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) != nullptr; }, 5000);
      if (seen == nullptr) return;
      const auto* combo = seen->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; combo != nullptr && i < combo->count(); ++i) shownTypes << combo->itemText(i);
      if (combo != nullptr) shownType = combo->currentIndex();
      seen->reject();
    });
    Click(button.toLatin1().constData());
    QVERIFY(seen != nullptr);
    QCOMPARE(seen->objectName(), name);
    QCOMPARE(seen->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(seen->fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QVERIFY(!seen->testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(shownTypes, types);
    QCOMPARE(shownType, 0);
    QCOMPARE(seen->defaultSuffix(), suffix);
    QVERIFY(seen->isSizeGripEnabled());
  }

  // Saved from program 103 as "Warm Pad.syx", loaded into 107: the parameters, the file's
  // base name as the name, 107's own category and reserved bytes; shown in the editor.
  void sysExSaveThenLoad() {
    const AStation source = f->session.Library().Slot(3);
    Select(3);
    Choose(Path("Warm Pad.syx"));
    Click("BtnSaveSingle");
    QCOMPARE(dialogSeen, QStringLiteral("sdSaveSingle"));
    const QByteArray file = ReadAll(Path("Warm Pad.syx"));
    QCOMPARE(file, QBytes(CurrentSoundDumpMessage(source, Flavour::AStation)));

    const AStation target = f->session.Library().Slot(7);
    Select(7);
    Choose(Path("Warm Pad.syx"));
    Click("BtnLoadSingle");
    const AStation& loaded = f->session.Library().Slot(7);
    QCOMPARE(loaded.params, source.params);
    QCOMPARE(QString::fromStdString(ProgramName(loaded)), QStringLiteral("Warm Pad"));
    QCOMPARE(loaded.category, target.category);
    QCOMPARE(loaded.reserved, target.reserved);
    QVERIFY(f->session.Library().ProgramBuffer() == loaded);
    QVERIFY(f->Store() == loaded);
    QCOMPARE(f->Text(7, ColName), QStringLiteral("Warm Pad"));
  }

  // A file saved in one flavour loads in the other.
  void sysExAcrossFlavours_data() {
    QTest::addColumn<Flavour>("saved");
    QTest::addColumn<Flavour>("loaded");
    QTest::newRow("K-Station file, A-Station editor") << Flavour::KStation << Flavour::AStation;
    QTest::newRow("A-Station file, K-Station editor") << Flavour::AStation << Flavour::KStation;
  }
  void sysExAcrossFlavours() {
    QFETCH(Flavour, saved);
    QFETCH(Flavour, loaded);
    f->session.SetFlavour(saved);
    Select(20);
    Choose(Path("flavour.syx"));
    Click("BtnSaveSingle");
    QCOMPARE(static_cast<Byte>(ReadAll(Path("flavour.syx")).at(5)), saved == Flavour::KStation ? Byte{0x41} : Byte{0x40});
    f->session.SetFlavour(loaded);
    Select(21);
    Choose(Path("flavour.syx"));
    Click("BtnLoadSingle");
    QCOMPARE(Refusal(), QString());
    QCOMPARE(f->session.Library().Slot(21).params, f->session.Library().Slot(20).params);
  }

  // The type chosen decides: a native record saved under a .syx name is refused as a SysEx
  // file (with the reason) and read whole as a native one, the Program Buffer untouched.
  void typeDecidesTheFormat() {
    const AStation source = f->session.Library().Slot(30);
    Select(30);
    Choose(Path("native.syx"), ui::NativeProgramFile);
    Click("BtnSaveSingle");
    QCOMPARE(ReadAll(Path("native.syx")).size(), 256);

    const auto memory = f->session.Library().Memory();
    const AStation buffer = f->session.Library().ProgramBuffer();
    Select(31);
    Choose(Path("native.syx"), ui::SysExProgramFile);
    Click("BtnLoadSingle");
    QCOMPARE(Refusal(), QStringLiteral("Warning|Load Single: not a single-program SysEx file: 256 bytes, expected 142|"
                                       "Nothing was changed."));
    QVERIFY(f->session.Library().Memory() == memory);
    QVERIFY(f->session.Library().ProgramBuffer() == buffer);

    Choose(Path("native.syx"), ui::NativeProgramFile);
    Click("BtnLoadSingle");
    QVERIFY(f->session.Library().Slot(31) == source);
    QVERIFY(f->session.Library().ProgramBuffer() == buffer);
    QCOMPARE(f->Text(31, ColName), QStringLiteral("Lib"));
    QCOMPARE(f->Text(31, ColCategory), f->Text(30, ColCategory));
  }

  // A name typed without an extension gets the one of the type chosen.
  void extensionFollowsTheType() {
    Select(2);
    Choose(Path("Bass"), ui::NativeProgramFile);
    Click("BtnSaveSingle");
    QCOMPARE(ReadAll(Path("Bass.vxp")).size(), 256);
    Choose(Path("Bass"), ui::SysExProgramFile);
    Click("BtnSaveSingle");
    QCOMPARE(ReadAll(Path("Bass.syx")).size(), 142);
    QVERIFY(!QFileInfo::exists(Path("Bass")));
  }

  // Save All then Load All gives back PC memory and the globals; the editor and the Globals
  // group keep what they showed; the list shows the loaded programs from program 100.
  void saveAllThenLoadAll() {
    GlobalsRecord shown = f->session.Library().Globals();
    shown.bytes[18] = 77;
    f->session.Library().SetGlobals(shown);
    QCOMPARE(f->Shown("udParDisplayTime"), QStringLiteral("77"));
    const auto memory = f->session.Library().Memory();
    const GlobalsRecord globals = f->session.Library().Globals();
    Choose(Path("library"));
    Click("BtnSaveAll");
    const QByteArray file = ReadAll(Path("library.asa"));
    QCOMPARE(file.size(), 102912);
    QCOMPARE(file.left(16), QByteArray("A-Station 0.10\0\0", 16));

    f->session.Library().SetMemory(ProgramMemory{});
    f->session.Library().SetGlobals(GlobalsRecord{});
    f->rooms.document->MarkSaved({});  // nothing to save: no question before Load All
    f->List()->SelectRow(9);
    f->Show(memory[250]);
    Choose(Path("library.asa"));
    Click("BtnLoadAll");
    QVERIFY(f->session.Library().Memory() == memory);
    QVERIFY(f->session.Library().Globals() == globals);
    QCOMPARE(f->List()->SelectedRow(), 0);
    QCOMPARE(f->Store().params, memory[250].params);  // the editor shows what it showed
    QCOMPARE(f->Shown("udParDisplayTime"), QStringLiteral("77"));  // the Globals group the file's
    QCOMPARE(f->Text(0, ColName), QStringLiteral("Lib"));
  }

  // Save All leaves the title's "*" only for an edit that no slot holds, and then the line says so.
  void saveAllWithAnEditNoSlotHolds_data() {
    QTest::addColumn<bool>("edited");
    QTest::newRow("no edit") << false;
    QTest::newRow("an edit no slot holds") << true;
  }
  void saveAllWithAnEditNoSlotHolds() {
    QFETCH(bool, edited);
    f->session.Library().SetSlot(4, f->session.Library().Slot(5));
    if (edited) {
      f->Find<ui::ValueBox>("udVoiceLevel")->setValue(3);
      f->Store();
      QVERIFY(f->session.Library().HoldsUnstoredEdit());
    }
    const QString name = edited ? QStringLiteral("edited") : QStringLiteral("plain");
    Choose(Path(qPrintable(name)));
    Click("BtnSaveAll");
    QCOMPARE(f->form.windowTitle().startsWith(name + QStringLiteral(".asa* - ")), edited);
    QCOMPARE(f->Status(), edited ? QStringLiteral("Saved edited.asa; the editor holds an edit no slot holds")
                                 : QStringLiteral("Saved plain.asa"));
  }

  // Asked before overwriting: No keeps the old file, Yes replaces it.
  void overwriteQuestion() {
    WriteAll(Path("old.syx"), "old");
    Select(4);
    Choose(Path("old.syx"), ui::SysExProgramFile, QMessageBox::No);
    Click("BtnSaveSingle");
    QCOMPARE(ReadAll(Path("old.syx")), QByteArray("old"));
    Choose(Path("old.syx"), ui::SysExProgramFile, QMessageBox::Yes);
    Click("BtnSaveSingle");
    QCOMPARE(ReadAll(Path("old.syx")).size(), 142);
  }

  // A file refused or not written is explained, and nothing changes.
  void refusals_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // written first unless empty
    QTest::addColumn<QString>("refusal");
    QTest::newRow("short library") << "BtnLoadAll" << "short.asa" << QByteArray(5000, 'x')
                                   << "Warning|Load All: not a library file: 5000 bytes, expected 102912|Nothing was changed.";
    QTest::newRow("short SysEx program") << "BtnLoadSingle" << "short.syx" << QByteArray(100, 'x')
                                          << "Warning|Load Single: not a single-program SysEx file: 100 bytes, expected 142|"
                                             "Nothing was changed.";
    QTest::newRow("bank without programs") << "BtnImportSysEx" << "empty.syx" << QByteArray("\xF0\x01\xF7junk")
                                           << "Warning|Import SysEx: no A-Station or K-Station program found in empty.syx|"
                                              "Nothing was changed.";
    QTest::newRow("save into a missing folder") << "BtnSaveAll" << "missing/lib.asa" << QByteArray()
                                                << "Warning|Save All: cannot save ";
    QTest::newRow("export into a missing folder") << "BtnExportSysEx" << "missing/bank.syx" << QByteArray()
                                                  << "Warning|Export SysEx: cannot save ";
  }
  void refusals() {
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    const QString path = dir.filePath(file);
    if (!content.isEmpty()) WriteAll(path, content);
    const auto memory = f->session.Library().Memory();
    const GlobalsRecord globals = f->session.Library().Globals();
    const AStation buffer = f->session.Library().ProgramBuffer();
    Select(6);
    Choose(path);
    Click(button.toLatin1().constData());
    const QString shown = Refusal();
    QVERIFY2(shown.startsWith(refusal), qPrintable(shown));
    if (content.isEmpty()) {
      QVERIFY(shown.endsWith(QStringLiteral("Nothing was written; a file already there keeps its contents.")));
    }
    QVERIFY(f->session.Library().Memory() == memory);
    QVERIFY(f->session.Library().Globals() == globals);
    QVERIFY(f->session.Library().ProgramBuffer() == buffer);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
  }

  void cancelledChangesNothing() {
    const auto memory = f->session.Library().Memory();
    Cancel();
    Click("BtnLoadAll");
    Cancel();
    Click("BtnImportSysEx");
    QVERIFY(f->session.Library().Memory() == memory);
    QVERIFY(f->form.findChild<QMessageBox*>() == nullptr);
  }

  // Export SysEx writes 400 program dumps; Import SysEx reads them back into their slots and
  // reports the count. A name describes the sound it came with: slots whose parameters the file
  // replaced lose it (nothing names the new sounds here), and the report says so.
  void bankRoundTrip() {
    const auto memory = f->session.Library().Memory();
    Choose(Path("bank"));
    Click("BtnExportSysEx");
    const QByteArray bank = ReadAll(Path("bank.syx"));
    QCOMPARE(bank.size(), 400 * 142);
    QCOMPARE(bank.mid(142 * 257, 142), QBytes(ProgramDumpMessage(memory[257], 357, Flavour::AStation)));

    ProgramMemory renamed = memory;
    for (AStation& slot : renamed) {
      slot.params.fill(0);
      SetProgramName(slot, "Renamed");
    }
    f->session.Library().SetMemory(renamed);
    f->rooms.document->MarkSaved({});
    f->List()->SelectRow(0);
    Choose(Path("bank.syx"));
    Click("BtnImportSysEx");
    for (int slot = 0; slot < kProgramCount; ++slot) {
      QCOMPARE(f->session.Library().Slot(slot).params, memory[slot].params);
      QCOMPARE(QString::fromStdString(ProgramName(f->session.Library().Slot(slot))), QString());
    }
    QCOMPARE(f->Text(123, ColMode), QString::fromStdString(RowTexts(memory[123]).mode));
    // Nothing skipped: the status line says what was done, no box to dismiss.
    QVERIFY(f->form.findChild<QMessageBox*>(QStringLiteral("ImportReportBox")) == nullptr);
    const QLabel* status = f->Find<QLabel>("lblTransferState");
    QCOMPARE(status->toolTip().isEmpty() ? status->text() : status->toolTip(),
             QStringLiteral("Imported 400 programs from bank.syx. 400 names changed with their sounds."));
  }

  // The Globals group shows the loaded file's settings, so "Set Globals" sends exactly them.
  void loadAllThenSetGlobalsSendsTheFilesGlobals() {
    GlobalsRecord fileGlobals;
    SetGlobalsDefaults(fileGlobals);
    fileGlobals.bytes[4] = 5;    // Midi In 6
    fileGlobals.bytes[18] = 77;  // display time
    fileGlobals.bytes[40] = 9;   // a byte without a control
    ProgramMemory memory = f->session.Library().Memory();
    QVERIFY(SaveLibraryFile(Path("globals.asa").toStdString(), fileGlobals, memory));
    Choose(Path("globals.asa"));
    Click("BtnLoadAll");
    QCOMPARE(f->Shown("cbChnIn"), QStringLiteral("6"));
    QVERIFY(f->session.Library().Globals() == fileGlobals);
    QCOMPARE(f->session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, std::string());
    f->rooms.gate->Recheck();
    Click("BtnSetGlobals");
    SynthModel& synth = f->midi.Emulator(Flavour::AStation).Model();
    QVERIFY(WaitFor([&] { return synth.Globals() == fileGlobals; }, 5000));
  }

  // A file named on the command line: a library loads, a native program goes into the first
  // free slot (no sound is overwritten), a SysEx file is imported.
  void openFileByKind() {
    ProgramMemory memory = f->session.Library().Memory();
    memory[0].params.fill(0x11);
    GlobalsRecord globals;
    SetGlobalsDefaults(globals);
    QVERIFY(SaveLibraryFile(Path("open.asa").toStdString(), globals, memory));
    f->rooms.files->OpenFile(Path("open.asa"));
    QVERIFY(f->session.Library().Memory() == memory);

    AStation init;
    InitProgram(init);
    memory[2] = init;  // the only free slot
    f->session.Library().SetMemory(memory);
    AStation program = EmulatedProgram(333);
    SetProgramName(program, "Opened");
    QVERIFY(SaveNativeProgramFile(Path("open.vxp").toStdString(), program));
    f->rooms.files->OpenFile(Path("open.vxp"));
    QVERIFY(f->session.Library().Slot(2) == program);
    QCOMPARE(f->List()->SelectedSlot(), 2);
    f->rooms.files->OpenFile(Path("open.vxp"));  // nowhere left: refused, nothing overwritten
    QVERIFY(Refusal().startsWith(QStringLiteral("Warning|Load Single: no free program")));
    QVERIFY(f->session.Library().Slot(3) == memory[3]);

    WriteAll(Path("open.syx"), QBytes(ProgramDumpMessage(EmulatedProgram(444), 444, Flavour::AStation)));
    f->rooms.document->MarkSaved(Path("open.asa").toStdString());  // else the unsaved-work question comes first
    f->rooms.files->OpenFile(Path("open.syx"));
    QCOMPARE(f->session.Library().Slot(344).params, EmulatedProgram(444).params);
    QCOMPARE(f->Find<QLabel>("lblTransferState")->text(), QStringLiteral("Imported 1 program from open.syx."));
  }

  // A file named relative to the working folder is kept by its absolute path: as the source of
  // its programs in the sound database, as the library file and among the recent files.
  void filesNamedRelativeAreKeptAbsolute() {
    ProgramMemory memory = f->session.Library().Memory();
    InitProgram(memory[9]);  // a free slot for the program
    GlobalsRecord globals;
    SetGlobalsDefaults(globals);
    QVERIFY(SaveLibraryFile(Path("relative.asa").toStdString(), globals, memory));
    QVERIFY(SaveNativeProgramFile(Path("relative.vxp").toStdString(), EmulatedProgram(5)));
    QSignalSpy entered(&f->form, &ui::MainWindow::programsEntered);
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    f->rooms.files->OpenFile(QStringLiteral("relative.asa"));
    f->rooms.files->OpenFile(QStringLiteral("relative.vxp"));
    QDir::setCurrent(before);
    QCOMPARE(entered.size(), 2);
    QCOMPARE(entered[0][1].toString(), Path("relative.asa"));
    QCOMPARE(entered[1][1].toString(), Path("relative.vxp"));
    QCOMPARE(PathText(f->rooms.document->File()), Path("relative.asa"));
    QCOMPARE(ui::RecentLibraryFiles().value(0), Path("relative.asa"));
  }

  // Junk between messages is skipped silently; messages that are no program are named. A
  // current-sound dump goes into the selected row's slot, a program dump into its own.
  void importReportsWhatWasSkipped() {
    const AStation a = EmulatedProgram(111), b = EmulatedProgram(222);
    QByteArray file = "junk";
    file += QBytes(ProgramDumpMessage(a, 250, Flavour::KStation));
    file += "\x01\x02";
    file += QBytes(GlobalsDumpMessage(f->session.Library().Globals(), Flavour::AStation));
    file += QBytes(CurrentSoundDumpMessage(b, Flavour::AStation));
    WriteAll(Path("mixed.syx"), file);
    Select(40);
    Choose(Path("mixed.syx"));
    Click("BtnImportSysEx");
    QCOMPARE(f->session.Library().Slot(150).params, a.params);
    QCOMPARE(f->session.Library().Slot(40).params, b.params);
    auto* report = f->form.findChild<QMessageBox*>(QStringLiteral("ImportReportBox"));
    QVERIFY(report != nullptr);
    QCOMPARE(report->text(), QStringLiteral("Imported 2 programs from mixed.syx. 2 names changed with their sounds."));
    QCOMPARE(report->informativeText(), QStringLiteral("1 message was skipped:\nmessage 2 at byte 148: global settings, not a program"));
    report->button(QMessageBox::Ok)->click();
  }
};

QTEST_MAIN(LibraryFilesTest)
#include "LibraryFilesTest.moc"
