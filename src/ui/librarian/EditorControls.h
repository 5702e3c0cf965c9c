#pragma once
// What the librarian's commands ask of the editor's controls (the editor room, which sits above
// the librarian, implements it): show the edit again instead of the program it is compared
// with, and write what the controls show into the Program Buffer before a command takes it.

namespace ws::ui {

class EditorControls {
 public:
  virtual void LeaveCompare() = 0;
  virtual void ControlsToProgramBuffer() = 0;

 protected:
  ~EditorControls() = default;
};

}  // namespace ws::ui
