// Where the editor's program came from and whether it was edited since: the source row is bold
// in the list, and the Program Buffer's title says both ("Program Buffer - from 107, edited").

#include <QGroupBox>

#include "transfers/Session.h"
#include "ui/AStationForm.h"
#include "ui/ProgramListModel.h"

namespace ws::ui {

void TAStationForm::UpdateBufferMarks() {
  if (programList_ == nullptr) return;  // the list is made after the buffer's first signals are wired
  const Library& library = session_.library();
  const int slot = library.Origin().slot;
  programList_->SetEditorSource(slot);
  QStringList marks;
  if (slot >= 0) marks << QStringLiteral("from %1").arg(ProgramOfSlot(slot));
  if (library.BufferEdited()) marks << QStringLiteral("edited");
  const QString title = marks.isEmpty() ? QStringLiteral("Program Buffer")
                                        : QStringLiteral("Program Buffer - %1").arg(marks.join(QStringLiteral(", ")));
  if (w_.programBufferGroup->title() != title) w_.programBufferGroup->setTitle(title);
}

}  // namespace ws::ui
