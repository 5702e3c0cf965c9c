#pragma once
// One history of the changes to PC memory and the Program Buffer, for Undo and Redo. Editor and
// library share it: a dump that arrives, Load Single from a SysEx file and Get All change a slot
// and the Program Buffer together, and "Copy to selected PC Memory" takes the buffer into a slot,
// so two histories would undo half of one step or restore a slot from a buffer that is no longer
// there. The globals record is in it too: Load All, Get All and Get Globals replace it with the
// slots, and its controls' edits are steps of their own.
//
// The history keeps the state its last step left. A step is whatever differs from that state when
// it is recorded, so a change made elsewhere (the dispatcher, a transfer) is recorded by naming it
// once it is complete, and a gesture's many changes become one step when it ends. A step keeps the
// exact records before and after, only of the slots it changed.

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <memory>

#include "library/Librarian.h"
#include "library/Library.h"

namespace ws::ui {

class UndoHistory : public QObject {
  Q_OBJECT

 public:
  explicit UndoHistory(Library& library, QObject* parent = nullptr);
  ~UndoHistory() override;

  QUndoStack& Stack() { return stack_; }

  // Records what changed since the last step as one step named `text` ("Paste into 107"); nothing
  // changed, no step. Steps with the same `mergeId` (not -1) that follow each other become one.
  void Record(const QString& text, Rewrite rewrite = Rewrite::Slots, int mergeId = -1);
  // Records what a librarian command did under the step it names.
  void Record(const UndoStep& step) { Record(step.name, step.rewrite); }
  // Runs `change` on the library and records it.
  template <class Change>
  void Record(const QString& text, Change&& change, Rewrite rewrite = Rewrite::Slots) {
    change();
    Record(text, rewrite);
  }
  // True while a step is being undone or redone: the library's signals then come from the history.
  bool Applying() const { return applying_; }

 private:
  friend class LibraryStep;
  Library& library_;
  QUndoStack stack_;
  std::unique_ptr<ProgramMemory> known_;  // PC memory as the last step left it
  AStation knownBuffer_;
  BufferOrigin knownOrigin_;
  GlobalsRecord knownGlobals_;
  bool applying_ = false;
};

}  // namespace ws::ui
