/*
 * Turns the librarian window's buttons, keys and recent-files menu into reading and writing of
 * files. Everything loaded goes through the three-argument Open, which hands the file to the
 * librarian, announces the changed slots, records the undo step and reports the outcome;
 * whole-library saves go through SaveLibraryTo. Commands that would replace many programs ask the
 * gate first and MaySaveChanges second, and stop before touching anything if either says no. The
 * document's signals drive the window title and the recent list, and Preferences keep that list
 * and the reopen choice between runs.
 */
#include "ui/librarian/FileCommands.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "library/Document.h"
#include "library/Librarian.h"
#include "library/RecoveryCopies.h"
#include "model/Flavour.h"
#include "transfers/Session.h"
#include "ui/librarian/FileDialogs.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/librarian/EditorControls.h"
#include "ui/librarian/LibrarianWidgets.h"
#include "ui/common/Preferences.h"
#include "ui/common/ProblemBox.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/common/UndoHistory.h"

namespace ws::ui {
namespace {

// The length is passed along, so a zero byte inside the text does not cut it short.
QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Slots 0 to kProgramCount - 1 in order: a library save reports every slot as entered.
QList<int> AllSlots() {
  QList<int> all(kProgramCount);
  for (int slot = 0; slot < kProgramCount; ++slot) all[slot] = slot;
  return all;
}

QString FileName(const std::filesystem::path& path) {
  return FileShown(path.filename());
}

// A sound's source outlives the working folder the file was named in.
QString SourceOf(const std::filesystem::path& path) { return FileShown(AbsolutePath(path)); }

// The reasons in the import report's box; the whole list is behind "Show Details...".
constexpr int kSkippedShown = 5;

const QString kNothingChanged = QStringLiteral("Nothing was changed.");
const QString kNothingWritten = QStringLiteral("Nothing was written; a file already there keeps its contents.");

// The command a refusal names: what the file was to be opened as.
QString CommandOf(std::optional<Opening> opening) {
  // An empty optional equals neither value, so it falls through to "Open". LoadNative and
  // LoadSysEx share "Load Single", because one command offers both file types.
  if (opening == Opening::LoadAll) return QStringLiteral("Load All");
  if (opening == Opening::Import) return QStringLiteral("Import SysEx");
  if (opening) return QStringLiteral("Load Single");
  return QStringLiteral("Open");
}

// Renaming either key loses what is stored under it: the recent list would come up empty and
// reopening would be on again.
const QString kRecentKey = QStringLiteral("files/recent");
const QString kReopenKey = QStringLiteral("files/reopenLast");
constexpr int kRecentCount = 8;

}  // namespace

// The references are kept, `widgets` included, so all that is passed in must outlive this object.
// The window is also its QObject parent and the parent of the dialogs, boxes and menus made here.
FileCommands::FileCommands(const LibrarianWidgets& widgets, Session& session, Document& document, Librarian& librarian,
                           UndoHistory& history, const CommandGate& gate, StatusLine& status, EditorControls& editor,
                           QWidget& window)
    : QObject(&window),
      w_(widgets),
      session_(session),
      document_(document),
      librarian_(librarian),
      history_(history),
      gate_(gate),
      status_(status),
      editor_(editor),
      window_(window) {
  // The commands never call UpdateTitle or RememberRecentFile themselves; both follow the
  // document's signals, so a load or save has to tell the document.
  connect(&document_, &Document::changed, this, &FileCommands::UpdateTitle);
  connect(&document_, &Document::saved, this, &FileCommands::RememberRecentFile);
  connect(w_.BtnLoadSingle, &QPushButton::clicked, this, &FileCommands::LoadSingle);
  connect(w_.BtnSaveSingle, &QPushButton::clicked, this, &FileCommands::SaveSingle);
  connect(w_.BtnLoadAll, &QPushButton::clicked, this, &FileCommands::LoadAll);
  connect(w_.BtnSaveAll, &QPushButton::clicked, this, &FileCommands::SaveAll);
  connect(w_.BtnImportSysEx, &QPushButton::clicked, this, &FileCommands::ImportSysEx);
  connect(w_.BtnExportSysEx, &QPushButton::clicked, this, &FileCommands::ExportSysEx);
  // What would change PC memory or the Program Buffer waits for a transfer.
  connect(&gate_, &CommandGate::changed, this, [this] {
    // This greys out the buttons only. The window keys are separate actions that stay enabled,
    // which is why the load commands ask the gate again themselves.
    for (QPushButton* b : {w_.BtnLoadSingle, w_.BtnLoadAll, w_.BtnImportSysEx}) b->setEnabled(gate_.MayChangeLibrary());
  });

  // The window's keys, named in the buttons' tips. Single programs take Shift, like Load All and
  // Save All without it.
  const auto windowKey = [this](QKeySequence key, QPushButton* button, const QString& tip, auto handler) {
    auto* action = new QAction(&window_);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only through a widget that holds its action; being a child of the window is
    // not enough.
    window_.addAction(action);
    connect(action, &QAction::triggered, this, handler);
    // Sets the whole tip, so anything added to a button's tip, as for Load All below, must come
    // after this call.
    button->setToolTip(QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText)));
  };
  windowKey(QKeySequence(Qt::CTRL | Qt::Key_O), w_.BtnLoadAll, QStringLiteral("Loads a library file into PC memory"),
            &FileCommands::LoadAll);
  windowKey(QKeySequence(Qt::CTRL | Qt::Key_S), w_.BtnSaveAll,
            QStringLiteral("Saves PC memory and the globals into a library file"), [this] {
              // Ctrl+S asks for a name only while the document has no file; the Save All button
              // always asks.
              if (document_.File().empty()) {
                SaveAll();
              } else {
                SaveLibraryTo(document_.File());
              }
            });
  windowKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), w_.BtnLoadSingle,
            QStringLiteral("Loads a program file into the selected row"), &FileCommands::LoadSingle);
  windowKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), w_.BtnSaveSingle,
            QStringLiteral("Saves the selected row's program into a file"), &FileCommands::SaveSingle);
  // The arrow beside Load All, or a right-click on it: the last library files loaded or saved.
  w_.BtnLoadAll->setToolTip(w_.BtnLoadAll->toolTip() + QStringLiteral("; right-click for recent files"));
  w_.BtnLoadAll->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the button's own coordinates, while the menu opens at a point on the
  // screen.
  connect(w_.BtnLoadAll, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { ShowRecentFiles(w_.BtnLoadAll->mapToGlobal(at)); });
  connect(w_.BtnRecentFiles, &QToolButton::clicked, this, [this] {
    ShowRecentFiles(w_.BtnRecentFiles->mapToGlobal(QPoint(0, w_.BtnRecentFiles->height())));
  });
}


QFileDialog& FileCommands::Dialog(FileCommand command) {
  // A reference to the array's entry, so the dialog made below is stored there and used again next
  // time. The index is not checked: the array has six places for the six commands, and a further
  // FileCommand needs a larger one.
  QFileDialog*& dialog = dialogs_[static_cast<std::size_t>(command)];
  if (dialog == nullptr) dialog = MakeFileDialog(command, &window_);
  return *dialog;
}

void FileCommands::ShowFileRefusal(const QString& command, const QString& consequence, const std::string& reason) {
  ShowProblem(&window_, {.title = QStringLiteral("Warning"), .text = QStringLiteral("%1: %2").arg(command, FromStd(reason)),
                     .informative = consequence, .name = QStringLiteral("FileRefusalBox")});
}

// The slot is read before the dialog opens and handed on, so the file goes into the row that was
// selected when the command began. A negative slot means no row is selected.
void FileCommands::LoadSingle() {
  const int slot = w_.lvPrograms->SelectedSlot();
  if (slot < 0 || !gate_.MayChangeLibrary()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::LoadSingle));
  if (!chosen) return;
  // The type picked in the dialog decides how the file is opened, not its extension.
  Open(chosen->path, chosen->type == SysExProgramFile ? Opening::LoadSysEx : Opening::LoadNative, slot);
}

// The gate is not asked here, nor by the other saves and the export: they read the programs and do
// not replace them.
void FileCommands::SaveSingle() {
  editor_.LeaveCompare();
  const int slot = w_.lvPrograms->SelectedSlot();
  if (slot < 0) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::SaveSingle));
  if (!chosen) return;
  // Fetched after the dialog closes, so the file gets what the slot holds at that moment, not what
  // it held when the command was chosen.
  const AStation& source = session_.Library().Slot(slot);
  // Only the SysEx form depends on the flavour served by the session; the native form is written
  // without one.
  const Status s = chosen->type == SysExProgramFile ? SaveSysExProgramFile(chosen->path, source, session_.ServedFlavour())
                                                    : SaveNativeProgramFile(chosen->path, source);
  if (!s) {
    ShowFileRefusal(QStringLiteral("Save Single"), kNothingWritten, s.error);
    return;
  }
  status_.Show(QStringLiteral("Saved %1").arg(FileName(chosen->path)));
  emit programsEntered({slot}, SourceOf(chosen->path));
}

void FileCommands::LoadAll() {
  // While the gate is closed the question is not even shown. Answering Discard throws nothing away
  // by itself: if the file dialog is then cancelled, the work is still there.
  if (!gate_.MayChangeLibrary() || !MaySaveChanges()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::LoadAll));
  if (chosen) Open(chosen->path, Opening::LoadAll);
}

void FileCommands::SaveAll() {
  const auto chosen = ChooseFile(Dialog(FileCommand::SaveAll));
  if (chosen) SaveLibraryTo(chosen->path);
}

// Shared by Save All, Ctrl+S and the save offered by AskToSaveChanges. The result matters to the
// last of these: false there stops the command that was about to replace PC memory.
bool FileCommands::SaveLibraryTo(const std::filesystem::path& path) {
  editor_.LeaveCompare();
  // The file takes the globals and PC memory but not the Program Buffer, so an edit that is only
  // in the buffer stays unstored after a successful save.
  const Status s = SaveLibraryFile(path, session_.Library().Globals(), session_.Library().Memory());
  if (!s) {
    ShowFileRefusal(QStringLiteral("Save All"), kNothingWritten, s.error);
    return false;
  }
  // Must follow the successful write: marked any earlier, a failed save would leave the work
  // looking saved.
  document_.MarkSaved(path);
  // The title keeps its "*" for an edit the file cannot hold: the line says why.
  status_.Show(session_.Library().HoldsUnstoredEdit()
                   ? QStringLiteral("Saved %1; the editor holds an edit no slot holds").arg(FileName(path))
                   : QStringLiteral("Saved %1").arg(FileName(path)));
  emit programsEntered(AllSlots(), SourceOf(path));
  return true;
}

// With no file and nothing to lose, the title is the program's name alone. Otherwise the
// document's name comes first, so unsaved work without a file also shows its "*".
void FileCommands::UpdateTitle() {
  const bool unsaved = document_.HasWorkToLose();
  const QString program = QString::fromStdString(FullProgramName());
  if (document_.File().empty() && !unsaved) {
    window_.setWindowTitle(program);
    return;
  }
  // All three texts go in with one arg call, so a "%2" inside a file name is left as it is and not
  // filled in.
  window_.setWindowTitle(QStringLiteral("%1%2 - %3").arg(document_.Name(), unsaved ? QStringLiteral("*") : QString(), program));
}

// Only builds the box; the caller adds a note and runs it. The parent places it on the screen,
// while the returned pointer destroys it.
std::unique_ptr<QMessageBox> SaveChangesQuestion(const QString& name, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("Save changes to %1?").arg(name),
                                           QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box->setObjectName(QStringLiteral("SaveChangesBox"));
  box->setDefaultButton(QMessageBox::Save);
  return box;
}

FileCommands::SaveChoice FileCommands::AskToSaveChanges(const QString& note) {
  if (!document_.HasUnsavedWork()) return SaveChoice::Saved;
  const auto question = SaveChangesQuestion(document_.Name(), &window_);
  question->setInformativeText(note);
  const auto answer = question->exec();
  w_.lvPrograms->setFocus();  // never on Close after a question
  if (answer == QMessageBox::Discard) return SaveChoice::Discarded;
  // Closing the box or pressing Escape also ends here, so only a plain Discard lets the work go.
  if (answer != QMessageBox::Save) return SaveChoice::Cancelled;
  bool saved = false;
  if (!document_.File().empty()) {
    saved = SaveLibraryTo(document_.File());
  } else {
    const auto chosen = ChooseFile(Dialog(FileCommand::SaveAll));
    // A cancelled file dialog leaves `saved` false, and nothing is written.
    saved = chosen && SaveLibraryTo(chosen->path);
  }
  // A save that was cancelled or failed counts as Cancelled, so the caller does not go on to
  // overwrite work that is in no file.
  return saved ? SaveChoice::Saved : SaveChoice::Cancelled;
}

void FileCommands::ImportSysEx() {
  if (!gate_.MayChangeLibrary() || !MaySaveChanges()) return;
  const auto chosen = ChooseFile(Dialog(FileCommand::ImportSysEx));
  if (chosen) Open(chosen->path, Opening::Import);
}

void FileCommands::Open(const std::filesystem::path& path, std::optional<Opening> opening) {
  // With no row selected the slot is -1, which becomes 0, the first slot.
  Open(path, opening, std::max(0, w_.lvPrograms->SelectedSlot()));
}

void FileCommands::Open(const std::filesystem::path& path, std::optional<Opening> opening, int slot) {
  // An empty `opening` leaves the choice to the librarian. A refusal returns before anything is
  // announced, recorded or marked as saved.
  const Result<OpenedFile> opened = librarian_.Open(path, opening, slot);
  if (!opened) {
    // When the caller named no opening, the file's kind supplies the command's name; if that is
    // unknown too, the box says "Open".
    ShowFileRefusal(CommandOf(opening ? opening : Librarian::OpeningOf(path)), kNothingChanged, opened.error());
    return;
  }
  // The sound database keeps an import's programs under the command, the others under their file.
  emit programsEntered(opened->changed, opened->opening == Opening::Import ? QStringLiteral("Import") : SourceOf(path));
  history_.Record(opened->step);
  switch (opened->opening) {
    case Opening::LoadAll:
      // Only Load All makes the file the document's own. After an import or a single program,
      // Ctrl+S still writes to the library file used before.
      document_.MarkSaved(path);
      status_.Show(QStringLiteral("Loaded %1").arg(FileName(path)));
      break;
    case Opening::LoadNative:
    case Opening::LoadSysEx:
      // Counts on at least one changed slot being reported for a loaded program: front() must not
      // be called on an empty list.
      status_.Show(QStringLiteral("Loaded %1 into %2").arg(FileName(path)).arg(ProgramOfSlot(opened->changed.front())));
      // A slot the librarian chose is shown; the one a dialog loaded into is selected already.
      if (!opening) w_.lvPrograms->SelectSlot(opened->changed.front());
      break;
    case Opening::Import:
      ReportImport(path, *opened);
      break;
  }
}

// A clean import gets a line in the status bar; one with skipped messages gets a box. With 7
// skipped, the box says "7 messages were skipped:", lists the first 5 and ends with "...", while
// its details hold all 7.
void FileCommands::ReportImport(const std::filesystem::path& path, const OpenedFile& imports) {
  const ImportReport& report = imports.report;
  QString imported = (report.programsImported == 1 ? QStringLiteral("Imported %1 program from %2.")
                                                   : QStringLiteral("Imported %1 programs from %2."))
                         .arg(report.programsImported)
                         .arg(FileName(path));
  // A slot's name goes with the sound it described (and stays with it in the sound database).
  if (imports.renamed == 1) imported += QStringLiteral(" 1 name changed with its sound.");
  if (imports.renamed > 1) imported += QStringLiteral(" %1 names changed with their sounds.").arg(imports.renamed);
  const int skipped = static_cast<int>(report.skipped.size());
  if (skipped == 0) {
    status_.Show(imported);
    return;
  }
  QStringList lines;
  for (const std::string& line : report.skipped) lines << FromStd(line);
  QString shown = (skipped == 1 ? QStringLiteral("1 message was skipped:")
                                : QStringLiteral("%1 messages were skipped:").arg(skipped));
  shown += QLatin1Char('\n') + lines.mid(0, kSkippedShown).join(QLatin1Char('\n'));
  if (skipped > kSkippedShown) shown += QStringLiteral("\n...");
  ShowProblem(&window_, {.title = QStringLiteral("Warning"), .text = imported, .informative = shown,
                     .details = lines.join(QLatin1Char('\n')), .name = QStringLiteral("ImportReportBox")});
}

// Does not mark the document saved: a bank file holds no globals from here, so unsaved work stays
// unsaved.
void FileCommands::ExportSysEx() {
  const auto chosen = ChooseFile(Dialog(FileCommand::ExportSysEx));
  if (!chosen) return;
  const Status s = ExportSysExBankFile(chosen->path, session_.Library().Memory(), session_.ServedFlavour());
  if (!s) {
    ShowFileRefusal(QStringLiteral("Export SysEx"), kNothingWritten, s.error);
    return;
  }
  status_.Show(QStringLiteral("Exported %1").arg(FileName(chosen->path)));
}

void FileCommands::OpenFile(const QString& file) {
  if (!gate_.MayChangeLibrary()) return;
  const std::filesystem::path path = PathOf(file);
  const std::optional<Opening> opening = Librarian::OpeningOf(path);
  // A library or a bank replaces or changes many programs: unsaved work is offered a save first.
  if ((opening == Opening::LoadAll || opening == Opening::Import) && !MaySaveChanges()) return;
  // The kind found above only decides whether to ask. Passing no opening on makes Open select the
  // slot the librarian chose, which the user has not seen yet.
  Open(path, std::nullopt);
}

void FileCommands::RestoreWork(const RecoveredWork& work) {
  // A part that was damaged stays as it is now.
  const Library& library = session_.Library();
  // Copies, so that what is being restored does not refer into the library while the library is
  // overwritten.
  const auto memory = std::make_unique<ProgramMemory>(work.memory ? *work.memory : library.Memory());
  // The globals go with PC memory and the origin goes with the buffer: mixing a restored part with
  // the present companion of the other would describe a state that never existed.
  const GlobalsRecord globals = work.memory ? work.globals : library.Globals();
  const AStation buffer = work.buffer ? *work.buffer : library.ProgramBuffer();
  const BufferOrigin origin = work.buffer ? work.origin : library.Origin();
  history_.Record(librarian_.RestoreWork(*memory, globals, buffer, origin));
  // Only restored PC memory belongs to the recovered library file; if just the buffer came back,
  // the document keeps its present file.
  if (work.memory) document_.Reattach(work.libraryFile);
  if (work.memory && work.buffer) {
    status_.Show(QStringLiteral("Restored the unsaved work of the last run"));
  } else {
    status_.Show(QStringLiteral("Restored what was intact of the last run's unsaved work: %1")
                         .arg(work.memory ? QStringLiteral("PC memory and the globals") : QStringLiteral("the Program Buffer")));
  }
}

QStringList RecentLibraryFiles() { return Preferences().value(kRecentKey).toStringList(); }

void FileCommands::RememberRecentFile(const std::filesystem::path& path) {
  const QString file = FileShown(path);
  QStringList recent = RecentLibraryFiles();
  // Removed before it is put in front, so a file is listed once: saving C with A, B, C stored
  // gives C, A, B. A ninth file pushes out the oldest.
  recent.removeAll(file);
  recent.prepend(file);
  Preferences().setValue(kRecentKey, QStringList(recent.mid(0, kRecentCount)));
}

void FileCommands::ShowRecentFiles(QPoint at) {
  auto* menu = new QMenu(&window_);
  menu->setObjectName(QStringLiteral("RecentFiles"));
  // popup() returns at once, so the menu must outlive this method; it deletes itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QStringList recent = RecentLibraryFiles();
  if (recent.isEmpty()) menu->addAction(QStringLiteral("No recent library files"))->setEnabled(false);
  for (const QString& file : recent) {
    QAction* action = menu->addAction(QFileInfo(file).fileName());
    action->setToolTip(file);
    action->setData(file);
    // `file` is captured by value: the list it comes from is gone by the time an entry is chosen.
    connect(action, &QAction::triggered, this, [this, file] { LoadRecentFile(file); });
  }
  menu->addSeparator();
  QAction* reopen = menu->addAction(QStringLiteral("Reopen the last library at start"));
  reopen->setObjectName(QStringLiteral("ReopenLastLibrary"));
  reopen->setCheckable(true);
  reopen->setChecked(ReopensLastLibrary());
  // Connected after setChecked, so showing the present state does not write the preference.
  connect(reopen, &QAction::toggled, this, [](bool on) { Preferences().setValue(kReopenKey, on); });
  // A menu shows no tips unless told to; here they give the full path behind each bare file name,
  // which tells files of the same name apart.
  menu->setToolTipsVisible(true);
  menu->popup(at);
}

bool ReopensLastLibrary() { return Preferences().value(kReopenKey, true).toBool(); }

// No save question is needed, since work to lose already ends the method. The list's first entry
// is the library loaded or saved last.
void FileCommands::ReopenLastLibrary() {
  // Work restored from the last run, or a file named on the command line, comes first.
  if (!ReopensLastLibrary() || document_.HasWorkToLose() || !document_.File().empty()) return;
  const QStringList recent = RecentLibraryFiles();
  if (recent.isEmpty()) return;
  const std::filesystem::path path = PathOf(recent.front());
  std::error_code error;
  // The form with an error code does not throw: a path that cannot be examined, such as one on an
  // absent drive, is treated as a missing file and PC memory is left alone.
  if (!std::filesystem::is_regular_file(path, error)) {
    status_.Show(QStringLiteral("The last library, %1, is not there any more; PC memory starts empty").arg(recent.front()));
    return;
  }
  Open(path, Opening::LoadAll);
}

void FileCommands::LoadRecentFile(const QString& file) {
  // The menu's entries are not greyed out with the gate, so it is asked when one is chosen. A file
  // that has since disappeared is left for Open to report.
  if (!gate_.MayChangeLibrary() || !MaySaveChanges()) return;
  Open(PathOf(file), Opening::LoadAll);
}

}  // namespace ws::ui
