#pragma once
// What the window's parts (history controls, Live and Compare, file commands, feedback) ask of
// the window itself: its editor's controls, its status line and its program list. The parts get
// the widgets, the session, the document and the history directly; everything else goes
// through here, so none of them has to be the window.

#include <QString>

#include "model/AStation.h"

namespace ws::ui {

class FormAccess {
 public:
  // True while Get All or Set All runs: commands that send or change programs wait.
  virtual bool TransferLocks() const = 0;
  // One line under the progress bar: how a command ended, or why commands wait.
  virtual void ShowStatus(const QString& text) = 0;
  // `text` with the backup file named when a Set All kept one.
  virtual QString WithBackupNote(const QString& text) const = 0;
  // The slot of the program list's selected row, or -1; selecting makes a slot's row current.
  virtual int SelectedSlot() const = 0;
  virtual void SelectSlot(int slot) = 0;

  // The Program Buffer's and the Globals group's controls. While the window fills them with a
  // record, the edits they announce are not the user's.
  virtual void ShowProgram(const AStation& record) = 0;
  virtual bool ShowingProgram() const = 0;
  virtual bool ShowingGlobals() const = 0;
  virtual void ControlsToProgramBuffer() = 0;
  virtual void ControlsToGlobals() = 0;
  // The controls show the edit again, not the program it is compared with.
  virtual void LeaveCompare() = 0;

 protected:
  ~FormAccess() = default;
};

}  // namespace ws::ui
