#pragma once
// Morph: four corners, A the editor's program as it was when the window opened and B, C and D
// rows, sounds or files dropped on them, and a pad to drag between them. Every move is heard
// through Live while the editor keeps A; OK puts the morph into the editor as one undo step,
// Cancel leaves the editor as it was and the synthesizer plays it again. A corner not chosen
// stands for A.

#include <QDialog>

#include <array>
#include <vector>

#include "model/AStation.h"

class QDialogButtonBox;
class QLabel;

namespace ws {
class Library;
class SoundStore;
struct MadeFrom;
}

namespace ws::ui {

class EditorProgram;
class GroupLocks;
class LiveControls;
class MorphPad;
class ProgramChooser;
class ProgramListModel;

class MorphDialog : public QDialog {
  Q_OBJECT

 public:
  // What OK puts into the editor is kept in `store` (when given) as a child of the programs mixed.
  MorphDialog(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, const Library& library,
              const ProgramListModel& rows, SoundStore* store, QWidget* parent = nullptr);

  // Corner 1 B, 2 C, 3 D.
  ProgramChooser& Corner(int corner) { return *corners_[static_cast<std::size_t>(corner - 1)]; }
  MorphPad& Pad() { return *pad_; }
  AStation Result() const;

  void accept() override;
  void reject() override;

 private:
  void Moved();
  const AStation& CornerProgram(int corner) const;
  // The corners' programs with their shares in the point, A first, a program on two corners once.
  std::vector<MadeFrom> Shares() const;

  EditorProgram& editor_;
  LiveControls& live_;
  const GroupLocks& locks_;
  const Library& library_;
  SoundStore* store_;
  AStation a_;
  std::array<ProgramChooser*, 3> corners_{};
  MorphPad* pad_ = nullptr;
  QLabel* unheard_ = nullptr;  // why the pad is not heard
};

}  // namespace ws::ui
