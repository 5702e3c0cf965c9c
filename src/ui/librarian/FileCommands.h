#pragma once
// The window's file commands: Load and Save Single, Load and Save All, Import and Export SysEx,
// files opened from the command line or the desktop, the recent library files (the arrow beside
// Load All, or its right-click) and reopening the last one at start, and the window's title, which names the library file and marks unsaved work. Each
// command shows its dialog; a file refused or not written changes nothing and is explained in a
// box.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>

#include "library/Librarian.h"
#include "library/Library.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace ws {
class Document;
struct RecoveredWork;
class Session;
}

namespace ws::ui {

class CommandGate;
class EditorControls;
class StatusLine;
class UndoHistory;
struct LibrarianWidgets;
enum class FileCommand;

class FileCommands : public QObject {
  Q_OBJECT

 public:
  // Installs the file keys on `window` and keeps its title.
  FileCommands(const LibrarianWidgets& widgets, Session& session, Document& document, Librarian& librarian,
               UndoHistory& history, const CommandGate& gate, StatusLine& status, EditorControls& editor,
               QWidget& window);

  void LoadSingle();
  void SaveSingle();
  void LoadAll();
  void SaveAll();
  void ImportSysEx();
  void ExportSysEx();
  // A library loads as Load All, a native program into the first free slot, a SysEx file is
  // imported.
  void OpenFile(const QString& path);
  // How "Save changes to NAME?" was answered; Saved also when there was nothing to save.
  enum class SaveChoice { Saved, Discarded, Cancelled };
  // Before a command that replaces PC memory or closes: "Save changes to NAME?" when there is
  // unsaved work, with `note` under it. Cancelled also when the save did not happen.
  SaveChoice AskToSaveChanges(const QString& note = {});
  // False when the user cancels or the save did not happen.
  bool MaySaveChanges() { return AskToSaveChanges() != SaveChoice::Cancelled; }
  // Work found after an unclean exit: what is intact of PC memory with the globals and of the
  // Program Buffer, as it was, in one undo step; restored PC memory is unsaved against its library
  // file as it is on disk now.
  void RestoreWork(const RecoveredWork& work);
  // At start, when nothing else was opened or restored and the user wants it (the default): the
  // library file loaded or saved last.
  void ReopenLastLibrary();

 signals:
  // Programs came in from a file, or were saved: for the sound database.
  void programsEntered(const QList<int>& slots, const QString& source);

 private:
  // Opens the file through the librarian (as `opening` says, or by its kind) and tells what came
  // in; a refusal in a box. `slot`: where a program goes; without it an import's current-sound
  // dumps begin at the selected row.
  void Open(const std::filesystem::path& path, std::optional<Opening> opening, int slot);
  void Open(const std::filesystem::path& path, std::optional<Opening> opening);
  void ReportImport(const std::filesystem::path& path, const OpenedFile& imports);
  bool SaveLibraryTo(const std::filesystem::path& path);
  QFileDialog& Dialog(FileCommand command);
  void ShowFileRefusal(const QString& command, const QString& consequence, const std::string& reason);
  void UpdateTitle();
  void RememberRecentFile(const std::filesystem::path& path);
  void ShowRecentFiles(QPoint at);  // at: where the menu opens, on the screen
  void LoadRecentFile(const QString& file);

  const LibrarianWidgets& w_;
  Session& session_;
  Document& document_;
  Librarian& librarian_;
  UndoHistory& history_;
  const CommandGate& gate_;
  StatusLine& status_;
  EditorControls& editor_;
  QWidget& window_;
  std::array<QFileDialog*, 6> dialogs_{};  // by FileCommand, made when first needed
};

// The library files last loaded or saved, the latest first (at most 8).
QStringList RecentLibraryFiles();
// Whether the last library file opens at start ("Reopen the last library at start", on unless
// switched off).
bool ReopensLastLibrary();

// "Save changes to NAME?": Save, Discard and Cancel, Save preselected.
std::unique_ptr<QMessageBox> SaveChangesQuestion(const QString& name, QWidget* parent);

}  // namespace ws::ui
