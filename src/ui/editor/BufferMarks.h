#pragma once
// Where the editor's program came from and whether it was edited since: the source row is bold
// in the list, and the Program Buffer's title says both and how it stands to the synthesizer's
// current sound, when that is known ("Program Buffer - from 107, edited, differs from the
// synthesizer's current sound"), or, during Compare, what the controls show instead. The only
// writer of that title.

#include <QObject>

class QGroupBox;

namespace ws {
class Library;
class SlotMarks;
}

namespace ws::ui {

class ProgramListModel;

class BufferMarks : public QObject {
  Q_OBJECT

 public:
  BufferMarks(const Library& library, const SlotMarks& slotMarks, QGroupBox& programBuffer, ProgramListModel& list,
              QObject* parent = nullptr);

  // Compare shows the program the buffer was brought in from, read-only.
  void SetComparing(bool on);
  // Live sends every edit as the current sound: the title then leaves the relation to it out,
  // which would only flicker between an edit and its dump.
  void SetLive(bool on);
  void Update();

 private:
  const Library& library_;
  const SlotMarks& slotMarks_;
  QGroupBox& group_;
  ProgramListModel& list_;
  bool comparing_ = false;
  bool live_ = false;
};

}  // namespace ws::ui
