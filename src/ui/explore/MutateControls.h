#pragma once
// "Mutate" and "Randomise" on the editor's program: every unlocked parameter moves by a random
// step of up to the amount (the box beside the button, in percent, remembered), or anywhere in
// its range. Each press is one undo step, heard at once with Live on, and the sound it makes is
// kept in the sound database as a child of the editor's program (source "Mutate" or "Randomise").

#include <QObject>

#include <optional>

namespace ws {
class SoundStore;
}

namespace ws::ui {

class EditorProgram;
class GroupLocks;
struct ExploreWidgets;

class MutateControls : public QObject {
  Q_OBJECT

 public:
  MutateControls(const ExploreWidgets& widgets, EditorProgram& editor, const GroupLocks& locks, QObject* parent = nullptr);

  void Mutate();
  void Randomise();
  // The amount the box shows, 0..1.
  double Amount() const;
  // Where the sounds made are kept; none: not kept.
  void SetStore(SoundStore* store) { store_ = store; }

 private:
  // `operation` names the made sound's making; `shownAmount` is the amount it is said to have.
  void Apply(double amount, const QString& operation, std::optional<double> shownAmount, const QString& step);

  const ExploreWidgets& w_;
  EditorProgram& editor_;
  const GroupLocks& locks_;
  SoundStore* store_ = nullptr;
};

}  // namespace ws::ui
