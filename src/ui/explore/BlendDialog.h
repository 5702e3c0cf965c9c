#pragma once
// Blend: a slider from A, the editor's program as it was when the dialog opened, to B, a row, a
// sound or a file. Each move of the slider is heard through Live while the editor keeps A; OK
// puts the blend into the editor as one undo step, Cancel leaves the editor as it was and the
// synthesizer plays it again.

#include <QDialog>

#include "model/AStation.h"

class QDialogButtonBox;
class QLabel;
class QSlider;

namespace ws {
class Library;
class SoundStore;
}

namespace ws::ui {

class EditorProgram;
class GroupLocks;
class LiveControls;
class ProgramChooser;
class ProgramListModel;

class BlendDialog : public QDialog {
  Q_OBJECT

 public:
  // What OK puts into the editor is kept in `store` (when given) as a child of the programs mixed.
  BlendDialog(EditorProgram& editor, LiveControls& live, const GroupLocks& locks, const Library& library,
              const ProgramListModel& rows, SoundStore* store, QWidget* parent = nullptr);

  ProgramChooser& B() { return *b_; }
  QSlider& Slider() { return *slider_; }
  // The blend at the slider's place; A until B is chosen.
  AStation Result() const;

  void accept() override;
  void reject() override;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Moved();

  EditorProgram& editor_;
  LiveControls& live_;
  const GroupLocks& locks_;
  const Library& library_;
  SoundStore* store_;
  AStation a_;
  ProgramChooser* b_ = nullptr;
  QSlider* slider_ = nullptr;
  QLabel* at_ = nullptr;
  QLabel* unheard_ = nullptr;  // why the slider is not heard
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace ws::ui
