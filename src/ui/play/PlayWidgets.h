#pragma once
// The play room's widgets: the controller input's button and the row the computer keyboard's keys
// go into.

class QToolButton;
class QVBoxLayout;

namespace ws::ui {

struct PlayWidgets {
  QToolButton* BtnController = nullptr;  // the controller input, chosen from its menu
  QVBoxLayout* keysRow = nullptr;  // under the second column: the computer keyboard as keys
};

}  // namespace ws::ui
