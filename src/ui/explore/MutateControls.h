#pragma once
// "Mutate" and "Randomise" on the editor's program: every unlocked parameter moves by a random
// step of up to the amount (the box beside the button, in percent, remembered), or anywhere in
// its range. Each press is one undo step, heard at once with Live on.

#include <QObject>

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

 private:
  void Apply(double amount, const QString& step);

  const ExploreWidgets& w_;
  EditorProgram& editor_;
  const GroupLocks& locks_;
};

}  // namespace ws::ui
