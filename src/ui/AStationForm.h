#pragma once
// The main window: every parameter control, the Globals group, the MIDI group and the transfer
// buttons, on top of the session engine. The library owns the data and announces every change;
// the window shows what it announces and turns clicks into calls on the library and the
// transfers. While Get All or Set All runs, the commands that would send or change PC memory or
// the Program Buffer are disabled and a line says why.
//
// The program list shows PC memory; its row commands, the "Main" drop and "Update Sorting" are in
// LibrarianCommands.cpp. The window owns the parts that keep the rest: the history's controls,
// Live and Compare, the file commands with the window's title, the Program Buffer's marks and the
// status line's reports; they reach the window through FormAccess.

#include <QWidget>

#include <memory>

#include "library/Document.h"
#include "library/Librarian.h"
#include "library/Library.h"
#include "transfers/Transfers.h"
#include "ui/FormAccess.h"
#include "ui/FormLayout.h"

class QDropEvent;
class QMenu;
class QMessageBox;

namespace ws {
class BackedUpSetAll;
class Session;
class SingleWrite;
struct Status;
}

namespace ws::ui {

class ProgramListModel;

class BufferMarks;
class DeviceLists;
class DifferencesDialog;
class EditKeeper;
class ExploreControls;
class Feedback;
class FileCommands;
class SetChangedCommand;
class SynthesizerWindow;
class ControllerControls;
class KeysControls;
class LiveControls;
class MidiLearn;
class UndoControls;
class UndoHistory;

class TAStationForm : public QWidget, public FormAccess {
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
  KeysControls& Keys() { return *keys_; }
  ControllerControls& Controller() { return *controller_; }
  MidiLearn& Learn() { return *learn_; }
  // Live, Compare and Play on select.
  LiveControls& Live() { return *live_; }
  FileCommands& Files() { return *files_; }
  // The library file and whether PC memory or the globals differ from it.
  Document& document() { return *document_; }
  // Keeps edits that are dropped in the sound database.
  EditKeeper& Edits() { return *edits_; }
  // Locks, Mutate, Randomise and the explorer's windows.
  ExploreControls& Explore() { return *explore_; }

  // Every edit of a Program Buffer control writes the Program Buffer at once
  // (ControlsToProgramBuffer); a whole program brought into the editor is shown by
  // ProgramBufferToControls. The Globals controls write the globals record at every edit.
  void ProgramBufferToControls();
  void ControlsToProgramBuffer() override;
  void GlobalsToControls();
  void ControlsToGlobals() override;
  // The enabled state of every command from the open ports and the running transfer.
  void UpdateMidiControls();

  // The program list. A rebuild shows PC memory in slot order and selects the row of the Get All
  // cursor.
  void RebuildProgramList();
  int SelectedSlot() const override;  // the slot of the selected row, or -1
  void SelectSlot(int slot) override;

  void ShowStatus(const QString& text) override;

 signals:
  // FormActivate ran: the list was rebuilt.
  void formActivated();
  void aboutRequested();
  void soundsRequested();
  // Switch to the other synthesizer model: the shell stores it and restarts the window.
  void flavourSwitchRequested();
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
  void ShowSynthesizerWindow();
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
  // Close's questions: the library's unsaved work and an edit no slot holds, in one question
  // when both; false to stay open.
  bool MayClose();

  // The editor's controls, for the window's parts.
  void ShowProgram(const AStation& record) override;
  bool ShowingProgram() const override { return showingProgram_; }
  bool ShowingGlobals() const override { return showingGlobals_; }
  void LeaveCompare() override;

  void FillMidiDeviceLists();
  void ShowError(const QString& text);
  // `text` with the backup file named when a Set All kept one.
  QString WithBackupNote(const QString& text) const override;
  void ShowRefusal(const Status& status);
  void ReportSent(const Status& status, const QString& sent);
  void ShowGetAllStall(const QString& text);
  bool TransferLocks() const override;
  void BuildPopupMenu1();
  void ConnectLibrarian();
  bool MainGroupTakes(const QDropEvent& event) const;

  Session& session_;
  FormWidgets w_;
  ProgramListModel* programList_ = nullptr;
  QMenu* popupMenu1_ = nullptr;
  DeviceLists* deviceLists_ = nullptr;
  UndoHistory* history_ = nullptr;
  UndoControls* undo_ = nullptr;
  BufferMarks* marks_ = nullptr;
  LiveControls* live_ = nullptr;
  KeysControls* keys_ = nullptr;
  ControllerControls* controller_ = nullptr;
  MidiLearn* learn_ = nullptr;
  FileCommands* files_ = nullptr;
  Feedback* feedback_ = nullptr;
  EditKeeper* edits_ = nullptr;
  ExploreControls* explore_ = nullptr;
  DifferencesDialog* differences_ = nullptr;  // made when first asked for
  BackedUpSetAll* setAllRun_ = nullptr;
  SetChangedCommand* setChanged_ = nullptr;
  SynthesizerWindow* synthWindow_ = nullptr;  // made when first asked for; a window of the form's own
  SingleWrite* singleWrite_ = nullptr;
  Document* document_ = nullptr;
  Librarian librarian_;
  bool showingProgram_ = false;  // ShowProgram runs: its edits are not the user's
  bool deviceListsFilled_ = false;
  bool shown_ = false;
  bool showingGlobals_ = false;  // GlobalsToControls runs: the edits it makes are not the user's
  bool statusShowsTransfer_ = false;  // the status line shows the transfer state, not a report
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

}  // namespace ws::ui
