#pragma once
// The editor's controls and the records they show: every edit of a Program Buffer control writes
// the Program Buffer at once (ControlsToProgramBuffer), a whole program brought into the editor
// is shown by ShowProgram, and the Globals controls write the globals record at every edit.
// While a record is being shown, the edits the controls announce are not the user's.

#include <QObject>

#include <functional>

#include "model/AStation.h"
#include "ui/librarian/EditorControls.h"

namespace ws {
class Library;
}

namespace ws::ui {

class CommandGate;
struct EditorWidgets;

class ProgramEditor : public QObject, public EditorControls {
  Q_OBJECT

 public:
  // The Program Buffer's and the Globals group's controls wait while a transfer holds them.
  ProgramEditor(const EditorWidgets& widgets, Library& library, const CommandGate& gate, QObject* parent = nullptr);

  void ShowProgram(const AStation& record);
  void ProgramBufferToControls();
  bool ShowingProgram() const { return showingProgram_; }
  bool ShowingGlobals() const { return showingGlobals_; }
  void ControlsToProgramBuffer() override;
  void ControlsToGlobals();
  // Compare shows another program in the controls; reading them back ends it first.
  void SetCompareExit(std::function<void()> leave) { leaveCompare_ = std::move(leave); }
  void LeaveCompare() override;
  // The channel chosen as "Midi Out" in the Globals group: where test notes and played notes go.
  int MidiOutChannel() const;

 private:
  void GlobalsToControls();

  const EditorWidgets& w_;
  Library& library_;
  std::function<void()> leaveCompare_;
  bool showingProgram_ = false;  // ShowProgram runs: its edits are not the user's
  bool showingGlobals_ = false;  // GlobalsToControls runs: the edits it makes are not the user's
};

}  // namespace ws::ui
