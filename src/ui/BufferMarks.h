#pragma once
// Where the editor's program came from and whether it was edited since: the source row is bold
// in the list, and the Program Buffer's title says both ("Program Buffer - from 107, edited"),
// or, during Compare, what the controls show instead. The only writer of that title.

#include <QObject>

class QGroupBox;

namespace ws {
class Library;
}

namespace ws::ui {

class ProgramListModel;

class BufferMarks : public QObject {
  Q_OBJECT

 public:
  BufferMarks(const Library& library, QGroupBox& programBuffer, ProgramListModel& list, QObject* parent = nullptr);

  // Compare shows the program the buffer was brought in from, read-only.
  void SetComparing(bool on);
  void Update();

 private:
  const Library& library_;
  QGroupBox& group_;
  ProgramListModel& list_;
  bool comparing_ = false;
};

}  // namespace ws::ui
