#include "ui/EditorProgram.h"

#include <QApplication>

#include "library/Library.h"
#include "ui/FormAccess.h"
#include "ui/UndoHistory.h"
#include "ui/ValueBox.h"

namespace ws::ui {

bool EditorProgram::Busy() const { return form_.TransferLocks(); }

AStation EditorProgram::Current() {
  form_.LeaveCompare();
  // A number half typed is committed, as its own step, before the program changes under it.
  if (auto* box = qobject_cast<ValueBox*>(QApplication::focusWidget()); box != nullptr && box->IsTyping()) {
    box->clearFocus();
  }
  return library_.ProgramBuffer();
}

void EditorProgram::Show(const AStation& program) {
  form_.LeaveCompare();
  library_.SetProgramBuffer(program, BufferChange::Edited);
  form_.ShowProgram(program);
}

void EditorProgram::Keep(const QString& step) { history_.Record(step); }

}  // namespace ws::ui
