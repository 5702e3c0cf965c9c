#pragma once
// "Find similar": the 20 sounds of the database nearest to a program, nearest first, with how
// far each lies (0 % the same sound, 100 % every parameter as far apart as it can be). The
// program's own sound is left out. With Play on select a sound selected is played; a
// double-click brings it into the editor.

#include <QWidget>

#include <vector>

#include "model/AStation.h"
#include "sounds/SoundStore.h"

class QLabel;
class QTreeWidget;

namespace ws::ui {

class LiveControls;

inline constexpr std::size_t kSimilarCount = 20;

class SimilarList : public QWidget {
  Q_OBJECT

 public:
  SimilarList(SoundStore& store, LiveControls& live, QWidget* parent = nullptr);

  // Lists the sounds nearest to `query`, named `what` in the window's heading.
  void Find(const AStation& query, const QString& what);
  QTreeWidget& List() { return *list_; }
  // The program of row `row`, as listed.
  const AStation& Program(int row) const { return programs_[static_cast<std::size_t>(row)]; }

 signals:
  void soundActivated(const ws::AStation& program);

 private:
  SoundStore& store_;
  LiveControls& live_;
  QLabel* heading_ = nullptr;
  QTreeWidget* list_ = nullptr;
  std::vector<AStation> programs_;  // by row
};

}  // namespace ws::ui
