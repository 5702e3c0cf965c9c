#include "ui/editor/EditorProgram.h"

#include <QApplication>

#include "library/Library.h"
#include "ui/common/CommandGate.h"
#include "ui/common/UndoHistory.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {

bool EditorProgram::Busy() const { return !gate_.MayChangeLibrary(); }

AStation EditorProgram::Current() {
  editor_.LeaveCompare();
  // A number half typed is committed, as its own step, before the program changes under it.
  if (auto* box = qobject_cast<ValueBox*>(QApplication::focusWidget()); box != nullptr && box->IsTyping()) {
    box->clearFocus();
  }
  return library_.ProgramBuffer();
}

void EditorProgram::Show(const AStation& program) {
  editor_.LeaveCompare();
  library_.SetProgramBuffer(program, BufferChange::Edited);
  editor_.ShowProgram(program);
}

void EditorProgram::Keep(const QString& step) { history_.Record(step); }

}  // namespace ws::ui
