#pragma once
// The transfers room's commands: Connect and Disconnect, the MIDI settings, the eight transfer
// buttons (the Set All question with its backup and verify choices, Set Changed and the
// Synthesizer view beside it), Cancel, Resume and Get Missing, the test buttons, what Set
// Program nr and Set Globals wrote over, and how each ended: in the status line, in an error
// box, or in the box that offers to resume a Get All that stopped. Each asks the gate whether it
// may run; the gate's answers drive the buttons' enabled state.

#include <QObject>
#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace ws {
class BackedUpSetAll;
class Librarian;
class Session;
class SingleWrite;
struct Status;
}  // namespace ws

namespace ws::ui {

class CommandGate;
class ControllerControls;
class DeviceLists;
class FileCommands;
class ProgramEditor;
class SetChangedCommand;
class StatusLine;
class SynthesizerWindow;
class UndoHistory;
struct TransferWidgets;

class TransferCommands : public QObject {
  Q_OBJECT

 public:
  // What the commands use of the other rooms: the editor's controls are written back before a
  // send, a Get All asks to save the library first, the MIDI settings offer the controller input,
  // and the focus goes back to the program list after a question.
  struct Rooms {
    ProgramEditor& editor;
    FileCommands& files;
    ControllerControls& controller;
    QWidget& list;
  };
  TransferCommands(const TransferWidgets& widgets, Session& session, Librarian& librarian, UndoHistory& history,
                   CommandGate& gate, StatusLine& status, Rooms rooms, QWidget& window);

  DeviceLists& Devices() { return *deviceLists_; }
  // Asking the MIDI system for its ports takes as long as drawing the window: the lists are
  // filled once the window is on screen, and the remembered ports connected then.
  void FillDeviceLists();
  // `text` with the backup file named when a Set All kept one.
  QString WithBackupNote(const QString& text) const;

 private:
  void Connect();
  void Disconnect();
  void GetCurrentSound();
  void GetProgram();
  void GetGlobals();
  void GetAll();
  void SetCurrentSound();
  void SetProgram();
  void SetGlobals();
  void SetAll();
  void ShowSynthesizerWindow();
  void RestoreOverwritten();
  void PlayTestNotes(int pattern);
  void ShowRefusal(const Status& status);
  void ReportSent(const Status& status, const QString& sent);
  void ShowGetAllStall(const QString& text);
  void UpdateEnabled();

  const TransferWidgets& w_;
  Session& session_;
  Librarian& librarian_;
  UndoHistory& history_;
  CommandGate& gate_;
  StatusLine& status_;
  Rooms rooms_;
  QWidget& window_;
  DeviceLists* deviceLists_ = nullptr;
  BackedUpSetAll* setAllRun_ = nullptr;
  SetChangedCommand* setChanged_ = nullptr;
  SingleWrite* singleWrite_ = nullptr;
  SynthesizerWindow* synthWindow_ = nullptr;  // made when first asked for
};

// The "Set All" question: "Warning", Yes and No, and the remembered choices to back up first
// and to verify after writing (SetAllBackup.h).
inline constexpr const char* kSetAllQuestion =
    "This will overwrite all the presets in your MIDI musical device. Are you sure?";
std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent);

}  // namespace ws::ui
