/*
 * Derives the Program Buffer's title and the list's source row from the current state. The
 * connected signals and both setters lead to Update, which builds the title from scratch each
 * time, so the order in which they arrive does not matter.
 */
#include "ui/editor/BufferMarks.h"

#include <QGroupBox>
#include <QStringList>

#include "library/Library.h"
#include "sysex/SysEx.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/widgets/RowMarks.h"

namespace ws::ui {

BufferMarks::BufferMarks(const Library& library, const SlotMarks& slotMarks, QGroupBox& programBuffer,
                         ProgramListModel& list, QObject* parent)
    : QObject(parent), library_(library), slotMarks_(slotMarks), group_(programBuffer), list_(list) {
  connect(&library, &Library::bufferChanged, this, &BufferMarks::Update);
  connect(&slotMarks, &SlotMarks::bufferChanged, this, &BufferMarks::Update);
  connect(&library, &Library::originMoved, this, &BufferMarks::Update);
  Update();
}

void BufferMarks::SetComparing(bool on) {
  comparing_ = on;
  Update();
}

void BufferMarks::SetLive(bool on) {
  live_ = on;
  Update();
}

void BufferMarks::Update() {
  const int slot = library_.Origin().slot;
  // The list gets the slot in each case, even a negative one; the title names a program only from
  // slot 0 upwards.
  list_.SetEditorSource(slot);
  QString title = QStringLiteral("Program Buffer");
  if (comparing_) {
    title += slot >= 0 ? QStringLiteral(" - comparing with program %1 as it was brought in (read-only)").arg(ProgramOfSlot(slot))
                       : QStringLiteral(" - comparing with the program as it was brought in (read-only)");
  } else {
    // Each mark is left out when it does not apply: an edited buffer without a source slot, while
    // live, reads "Program Buffer - edited", and with no marks the plain title stays.
    QStringList marks;
    if (slot >= 0) marks << QStringLiteral("from %1").arg(ProgramOfSlot(slot));
    if (library_.BufferEdited()) marks << QStringLiteral("edited");
    const QString synth = live_ ? QString() : BufferRelationText(slotMarks_.OfBuffer());
    if (!synth.isEmpty()) marks << synth;
    if (!marks.isEmpty()) title += QStringLiteral(" - ") + marks.join(QStringLiteral(", "));
  }
  if (group_.title() != title) group_.setTitle(title);
}

}  // namespace ws::ui
