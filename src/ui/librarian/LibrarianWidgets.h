#pragma once
// The librarian room's widgets: the program list, "Update Sorting", the file buttons, and the
// Program Buffer's "Initialize" and "Copy to selected PC Memory".

class QPushButton;
class QToolButton;

namespace ws::ui {

class ProgramListView;

struct LibrarianWidgets {
  ProgramListView* lvPrograms = nullptr;
  QPushButton* BtnUpdateSorting = nullptr;
  QPushButton* BtnLoadSingle = nullptr;
  QPushButton* BtnSaveSingle = nullptr;
  QPushButton* BtnLoadAll = nullptr;
  QToolButton* BtnRecentFiles = nullptr;  // beside Load All: the recent library files
  QPushButton* BtnSaveAll = nullptr;
  QPushButton* BtnImportSysEx = nullptr;
  QPushButton* BtnExportSysEx = nullptr;
  QPushButton* BtnInitializeBuffer = nullptr;
  QPushButton* BtnCopyBuffer = nullptr;
};

}  // namespace ws::ui
