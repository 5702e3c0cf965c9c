#pragma once
// The program list and its commands: the rows of PC memory, the list's context menu and keys
// (Copy, Paste, Initialize, the file commands, Differences), Enter or a double-click to edit a
// row, a sound dropped on a row, the Program Buffer's "Initialize" and "Copy to selected PC
// Memory", "Update Sorting" and the "Main" drop. The commands themselves are the Librarian's;
// each asks the gate whether it may run and records its step.

#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "model/AStation.h"

class QAction;
class QDropEvent;
class QGroupBox;
class QMenu;
class QMessageBox;
class QWidget;

namespace ws {
class Librarian;
class Session;
}

namespace ws::ui {

class CommandGate;
class DifferencesDialog;
class EditorControls;
class FileCommands;
class ProgramListModel;
class StatusLine;
class UndoHistory;
struct LibrarianWidgets;

class ListCommands : public QObject {
  Q_OBJECT

 public:
  // `mainGroup` is the editor's "Main" group, which takes rows and sounds dropped on it.
  ListCommands(const LibrarianWidgets& widgets, QGroupBox& mainGroup, Session& session, Librarian& librarian,
               UndoHistory& history, const CommandGate& gate, StatusLine& status, EditorControls& editor,
               FileCommands& files, QWidget& window);

  ProgramListModel& Model() { return *model_; }
  QMenu* Menu() const { return menu_; }
  int SelectedSlot() const;  // the slot of the selected row, or -1
  QList<int> SelectedSlots() const;  // every selected row's slot, in list order
  void SelectSlot(int slot);
  // Shows PC memory in slot order and selects the row of the Get All cursor.
  void Rebuild();
  // A command of another room at the end of the menu, enabled while a row is selected.
  void AddRowCommand(QAction* action);
  // A command of another room at the end of the menu, enabled while `offered` says so.
  void AddCommand(QAction* action, std::function<bool()> offered);
  // A sound as one line of text on the system clipboard (files/ProgramText).
  void CopyAsText(const AStation& program);
  // A line of text from the clipboard into `slot`, or into the editor (-1) as a drop on "Main"
  // would; a line that is not whole is refused with its reason on the status line.
  void PasteText(int slot);
  // "Copy as text" and "Paste text" (Ctrl+V) on the editor's Program Buffer group, in its own
  // menu (a right click on the group), which other rooms may add to.
  void OfferTextOn(QWidget& programBuffer);
  QMenu* BufferMenu() const { return bufferMenu_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void EnableMenuItems();
  void EditSelected();
  void CopySelected();
  void PasteOnSelected();
  // The clipboard holds a line copied as text after the last Copy of a row.
  bool ClipboardHoldsText() const;
  void InitializeSelected();
  // Two selected rows against each other, or one against the Program Buffer.
  void ShowDifferences();
  void InitializeBuffer();
  void CopyBufferToSelected();
  void UpdateSorting();
  bool MainGroupTakes(const QDropEvent& event) const;
  void PlayProgram(const AStation& program);

  const LibrarianWidgets& w_;
  QGroupBox& mainGroup_;
  Session& session_;
  Librarian& librarian_;
  UndoHistory& history_;
  const CommandGate& gate_;
  StatusLine& status_;
  EditorControls& editor_;
  FileCommands& files_;
  QWidget& window_;
  ProgramListModel* model_ = nullptr;
  QMenu* menu_ = nullptr;
  struct MenuItem {
    QAction* action;
    std::function<bool()> offered;  // whether the open menu offers it
  };
  std::vector<MenuItem> menuItems_;
  DifferencesDialog* differences_ = nullptr;  // made when first asked for
  QMenu* bufferMenu_ = nullptr;
  QWidget* programBuffer_ = nullptr;  // the editor's group, where Ctrl+V pastes text into the editor
  bool textIsNewer_ = false;  // the system clipboard changed after the last Copy of a row
};

// The "Update Sorting" question: "Warning", Yes and No.
inline constexpr const char* kUpdateSortingQuestion =
    "You are going to move sound PROGRAMS into different PC memory locations.\n"
    "Are you sure you want to proceed?";
std::unique_ptr<QMessageBox> UpdateSortingQuestion(QWidget* parent);

}  // namespace ws::ui
