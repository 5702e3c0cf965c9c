#pragma once
// The editor's program as the explorer's windows change it: what it holds now, a program shown
// in its place as an edit of the same sound (heard at once with Live on), and the changes made
// so since the last step kept as one undo step. A blend dragged through a hundred states is one
// step when it is kept, and nothing when it is cancelled.

#include <QString>

#include "model/AStation.h"

namespace ws {
class Library;
}

namespace ws::ui {

class CommandGate;
class ProgramEditor;
class UndoHistory;

class EditorProgram {
 public:
  EditorProgram(Library& library, UndoHistory& history, ProgramEditor& editor, const CommandGate& gate)
      : library_(library), history_(history), editor_(editor), gate_(gate) {}

  // A transfer reads or writes the Program Buffer: the explorer waits.
  bool Busy() const;
  // What the editor holds, a number still being typed committed first; Compare ends.
  AStation Current();
  // `program` in the editor as an edit: the origin stays, Live sends it. No step yet.
  void Show(const AStation& program);
  // What changed since the last step, as one step named `step`.
  void Keep(const QString& step);

 private:
  Library& library_;
  UndoHistory& history_;
  ProgramEditor& editor_;
  const CommandGate& gate_;
};

}  // namespace ws::ui
