#pragma once
// Evolve: the editor's program as the first parent and a generation of eight children. A child
// is played (sent as the current sound, then the test notes chosen), kept as a parent of the
// next generation, or taken into the editor as one undo step. "Next generation" breeds the
// children kept, "Back" shows the generation before as it was. Every child played is kept in
// the sound database under the source "Evolve", with its parents and the children of earlier
// generations it was bred from.
//
// Keys: 1-8 play a child, Shift+1-8 keep it, N the next generation, B back.

#include <QWidget>

#include <array>
#include <memory>

#include "explore/Evolution.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QPushButton;

namespace ws {
class SoundStore;
}

namespace ws::ui {

class EditorProgram;
class GroupLocks;
class LiveControls;
class ValueBox;

inline constexpr const char* kEvolveSource = "Evolve";

class EvolveWindow : public QWidget {
  Q_OBJECT

 public:
  EvolveWindow(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, SoundStore* store,
               QWidget* parent = nullptr);
  ~EvolveWindow() override;

  const explore::Evolution& Evolution() const { return *evolution_; }
  // Child 0..7; nothing is played or kept while no output is open or a transfer runs.
  void Play(std::size_t child);
  void SetKept(std::size_t child, bool kept);
  void Take(std::size_t child);
  void Next();
  void Back();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Tile {
    QLabel* caption = nullptr;
    QPushButton* play = nullptr;
    QPushButton* keep = nullptr;
    QPushButton* take = nullptr;
  };

  double Amount() const;
  void ShowGeneration();

  EditorProgram& editor_;
  LiveControls& live_;
  const GroupLocks& locks_;
  SoundStore* store_;
  std::unique_ptr<explore::Evolution> evolution_;
  std::array<Tile, explore::kChildrenPerGeneration> tiles_{};
  QLabel* parents_ = nullptr;
  ValueBox* amount_ = nullptr;
  QComboBox* notes_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* unplayed_ = nullptr;  // why a child was not heard
};

}  // namespace ws::ui
