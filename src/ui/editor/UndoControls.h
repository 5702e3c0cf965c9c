#pragma once
// The window's history controls: Undo and Redo (the buttons, Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y),
// the Program Buffer's and the Globals group's controls writing their record at every edit and
// recording it as a step, and the dumps and the Get All that become steps.

#include <QObject>

class QWidget;

namespace ws {
class Session;
}

namespace ws::ui {

// A program control's caption is short ("Type", "Attack") and repeats from panel to panel, so
// where it is named (its undo step, MIDI learn) the panel it sits in is named too: "Filter
// Type". Empty for a control that says nothing of itself.
QString ProgramControlCaption(QWidget* control);

class CommandGate;
class ProgramEditor;
class UndoHistory;
struct EditorWidgets;

class UndoControls : public QObject {
  Q_OBJECT

 public:
  // Installs the window's keys on `window`.
  UndoControls(const EditorWidgets& widgets, Session& session, UndoHistory& history, ProgramEditor& editor,
               const CommandGate& gate, QWidget& window);

  // The buttons' enabled state and tips.
  void Update();
  void Undo();
  void Redo();
  // A gesture made elsewhere (a hardware knob turned): the control's edits until EndGesture are
  // one step.
  void BeginGesture(QWidget* control) { gestureControl_ = control; }
  void EndGesture(QWidget* control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A control of the Program Buffer changed: the buffer takes it, and unless a gesture is under
  // way the history records it as a step.
  void ProgramControlEdited(QWidget* control);
  void RecordProgramEdit(QWidget* control);
  // A dump that arrived outside Get All, and the end of a Get All, become steps.
  void RecordArrival(const QString& text);
  void GetAllStateChanged();
  void RecordGetAll();

  const EditorWidgets& w_;
  Session& session_;
  UndoHistory& history_;
  ProgramEditor& editor_;
  const CommandGate& gate_;
  QWidget* gestureControl_ = nullptr;  // the control whose drag, held key or wheel burst runs
  bool getAllRecording_ = false;       // a Get All runs: what arrives becomes one step at its end
};

}  // namespace ws::ui
