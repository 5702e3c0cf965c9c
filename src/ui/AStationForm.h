#pragma once
// The main window: every parameter control, the Globals group, the MIDI group and the transfer
// buttons, on top of the session engine. The library owns the data and announces every change;
// the window shows what it announces and turns clicks into calls on the library and the
// transfers. While Get All or Set All runs, the commands that would send or change PC memory or
// the Program Buffer are disabled and a line says why.
//
// The program list shows PC memory; its row commands, the "Main" drop, "Update Sorting" and the
// file commands are in LibrarianCommands.cpp.

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "library/Document.h"
#include "library/Librarian.h"
#include "library/Library.h"
#include "transfers/Transfers.h"
#include "ui/FormLayout.h"

class QDropEvent;
class QFileDialog;
class QMenu;
class QMessageBox;

namespace ws {
class LiveSender;
class BackedUpSetAll;
class ProgramListModel;
class Session;
class SingleWrite;
struct Status;
}

namespace ws::ui {

class DeviceLists;
class DifferencesDialog;
class UndoHistory;
enum class FileCommand;

class TAStationForm : public QWidget {
  Q_OBJECT

 public:
  explicit TAStationForm(Session& session, QWidget* parent = nullptr);
  ~TAStationForm() override;

  Session& session() { return session_; }
  const FormWidgets& Widgets() const { return w_; }
  ProgramListModel& ProgramList() { return *programList_; }
  QMenu* PopupMenu1() const { return popupMenu1_; }
  DeviceLists& Devices() { return *deviceLists_; }
  UndoHistory& History() { return *history_; }
  LiveSender& Live() { return *live_; }
  // Compare shows the program the buffer was brought in from, read-only, in place of the edit.
  bool Comparing() const { return comparing_; }

  // Every edit of a Program Buffer control writes the Program Buffer at once
  // (ControlsToProgramBuffer); a whole program brought into the editor is shown by
  // ProgramBufferToControls. The Globals controls write the globals record at every edit.
  void ProgramBufferToControls();
  void ControlsToProgramBuffer();
  void GlobalsToControls();
  void ControlsToGlobals();
  // The enabled state of every command from the open ports and the running transfer.
  void UpdateMidiControls();

  // The program list. A rebuild shows PC memory in slot order and selects the row of the Get All
  // cursor.
  void RebuildProgramList();
  int SelectedSlot() const;  // the slot of the selected row, or -1

  // A file named on the command line or opened from the desktop: a library loads as Load All, a
  // native program into the first free slot, a SysEx file is imported.
  void OpenFile(const QString& path);
  // One line under the progress bar: how a command ended, or why commands wait.
  void ShowStatus(const QString& text);

  // The library file and whether PC memory or the globals differ from it.
  Document& document() { return *document_; }
  // Work found after an unclean exit: PC memory, the globals and the Program Buffer as they were,
  // one undo step; unsaved against `libraryFile` as it is on disk now (Recovery.cpp).
  void RestoreWork(const ProgramMemory& memory, const GlobalsRecord& globals, const AStation& buffer,
                   const BufferOrigin& origin, const std::filesystem::path& libraryFile);

 signals:
  // FormActivate ran: the list was rebuilt.
  void formActivated();
  void aboutRequested();
  void soundsRequested();
  // Programs came in from a file or the Sounds window, or were saved: for the sound database.
  void programsEntered(const QList<int>& slots, const QString& source);
  // The window was closed through Close: nothing is left to recover.
  void closed();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The eight transfer buttons, "Connect", "Disconnect", the test buttons, Cancel and Resume.
  void BtnConnectClick();
  void BtnDisconnectClick();
  void BtnGetCurrSoundClick();
  void BtnGetProgNrClick();
  void BtnGetGlobalsClick();
  void BtnGetAllClick();
  void BtnSetCurrSoundClick();
  void BtnSetProgNrClick();
  void BtnSetGlobalsClick();
  void BtnSetAllClick();
  void BtnRestoreOverwrittenClick();
  void BtnTestClick(int button);
  void BtnCancelTransferClick();
  void BtnResumeGetAllClick();

  void UpdateProgramRow(int slot);
  // FormActivate: on the first display and on each return from another window of the program
  // (see ReturnWatch): the list is rebuilt, then the MIDI controls are brought up to date.
  void FormActivate();
  void lvProgramsDblClick();
  void PopupMenu1Popup();  // the enabled state of the context menu's items
  void Copy1Click();
  void Paste1Click();
  void Initialize1Click();
  // Two selected rows against each other, or one against the Program Buffer.
  void Differences1Click();
  void BitBtnInitializeClick();
  void BitBtnCopyBuffClick();
  void BtnUpdateSortingClick();
  void GroupBox26DragDrop(int slot);
  void PlayProgram(const AStation& program);

  // The file commands; each shows its dialog, and a file refused or not written changes nothing
  // and is explained in a message box.
  void BtnLoadSingleClick();
  void BtnSaveSingleClick();
  void BtnLoadAllClick();
  void BtnSaveAllClick();
  void BtnImportSysExClick();
  void BtnExportSysExClick();
  void LoadSingleInto(int slot, const std::filesystem::path& path, bool sysex);
  void LoadAllFrom(const std::filesystem::path& path);
  void ImportFrom(const std::filesystem::path& path);

  // Undo and Redo: the buttons, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y.
  void ConnectHistory();
  void UpdateHistoryControls();
  void Undo();
  void Redo();
  // A control of the Program Buffer changed: the buffer takes it, and unless a gesture is under
  // way the history records it as a step.
  void ProgramControlEdited(QWidget* control);
  void RecordProgramEdit(QWidget* control);
  // A dump that arrived outside Get All, and the end of a Get All, become steps.
  void RecordArrival(const QString& text);
  void GetAllStateChanged();
  void RecordGetAll();

  // Live, Compare and Play on select (LiveControls.cpp).
  void ConnectLive();
  void UpdateLiveControls();
  void SetCompare(bool on);
  void LeaveCompare() { SetCompare(false); }
  // With Live on, the synthesizer gets what the controls show.
  void OfferLive();
  void PlayOnSelect(int slot);
  void ShowProgram(const AStation& record);

  void FillMidiDeviceLists();
  void ShowError(const QString& text);
  // `text` with the backup file named when a Set All kept one.
  QString WithBackupNote(const QString& text) const;
  void ShowRefusal(const Status& status);
  void ReportSent(const Status& status, const QString& sent);
  void ShowGetAllStall(const QString& text);
  // True while Get All or Set All runs: commands that send or change programs wait.
  bool TransferLocks() const;
  void BuildPopupMenu1();
  void ConnectLibrarian();
  bool MainGroupTakes(const QDropEvent& event) const;
  QFileDialog& Dialog(FileCommand command);
  // Before a command that replaces PC memory or closes: "Save changes to NAME?" when there is
  // unsaved work. False when the user cancels or the save did not happen.
  bool MaySaveChanges();
  bool SaveLibraryTo(const std::filesystem::path& path);
  void UpdateTitle();
  void ShowFileRefusal(const QString& command, const QString& consequence, const std::string& reason);

  // The source row in the list and the "edited" mark in the Program Buffer's title.
  void UpdateBufferMarks();
  // Ctrl+Shift+O/S, the buttons' tips, recent files, the status line's reports (KeysAndFeedback.cpp).
  void ConnectKeysAndFeedback();
  void RememberRecentFile(const std::filesystem::path& path);
  void ShowRecentFiles(QPoint at);
  void LoadRecentFile(const QString& file);

  Session& session_;
  FormWidgets w_;
  ProgramListModel* programList_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  DeviceLists* deviceLists_ = nullptr;
  UndoHistory* history_ = nullptr;
  LiveSender* live_ = nullptr;
  QObject* compareGuard_ = nullptr;  // keeps the controls read-only while Compare is on
  bool comparing_ = false;
  DifferencesDialog* differences_ = nullptr;  // made when first asked for
  BackedUpSetAll* setAllRun_ = nullptr;
  SingleWrite* singleWrite_ = nullptr;
  Document* document_ = nullptr;
  Librarian librarian_;
  QWidget* gestureControl_ = nullptr;  // the control whose drag, held key or wheel burst runs
  bool getAllRecording_ = false;       // a Get All runs: what arrives becomes one step at its end
  bool showingProgram_ = false;        // ProgramBufferToControls runs: its edits are not the user's
  std::array<QFileDialog*, 6> dialogs_{};  // by FileCommand, made when first needed
  bool deviceListsFilled_ = false;
  bool shown_ = false;
  bool showingGlobals_ = false;  // GlobalsToControls runs: the edits it makes are not the user's
  bool statusShowsTransfer_ = false;  // the status line shows the transfer state, not a report
  QElapsedTimer bulkClock_;           // since the running bulk transfer started
  BulkTransfer timedTransfer_ = BulkTransfer::None;
  QMetaObject::Connection focusWatch_;  // keeps focus off Close
};

// The "Set All" question: "Warning", Yes and No, and the remembered choices to back up first
// and to verify after writing (SetAllBackup.h).
inline constexpr const char* kSetAllQuestion =
    "This will overwrite all the presets in your MIDI musical device. Are you sure?";
std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent);

// The "Update Sorting" question: "Warning", Yes and No.
inline constexpr const char* kUpdateSortingQuestion =
    "You are going to move sound PROGRAMS into different PC memory locations.\n"
    "Are you sure you want to proceed?";
std::unique_ptr<QMessageBox> UpdateSortingQuestion(QWidget* parent);

// The library files last loaded or saved, the latest first (at most 8).
QStringList RecentLibraryFiles();

// "Save changes to NAME?": Save, Discard and Cancel, Save preselected.
std::unique_ptr<QMessageBox> SaveChangesQuestion(const QString& name, QWidget* parent);

}  // namespace ws::ui
