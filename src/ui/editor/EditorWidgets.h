#pragma once
// The editor room's widgets: the Program Buffer with every parameter control, the Globals group,
// Live, Compare and Play on select, Undo and Redo.

#include "ui/editor/ParameterPanel.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ws::ui {

struct EditorWidgets {
  // "Program Buffer"
  QGroupBox* programBufferGroup = nullptr;
  QLineEdit* ebProgramName = nullptr;
  QComboBox* cbCategory = nullptr;
  QGroupBox* mainGroup = nullptr;  // "Main", which takes programs dropped from the list
  ProgramControlSet program;
  // "Globals"
  QGroupBox* globalsGroup = nullptr;
  GlobalsControlSet globals;
  QToolButton* BtnLive = nullptr;
  QToolButton* BtnCompare = nullptr;
  QToolButton* BtnPlayOnSelect = nullptr;
  QPushButton* BtnUndo = nullptr;
  QPushButton* BtnRedo = nullptr;
};

}  // namespace ws::ui
