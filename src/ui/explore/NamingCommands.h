#pragma once
// Names and categories from the sounds themselves (explore/Describe): "Name from sound" on the
// editor's program and on the selected rows, "Name all unnamed" and "Guess categories" for the
// library, each one undo step. The library-wide commands never replace what the user gave: a
// name that is not empty, a category other than "{unknown}". Naming chosen rows or the editor's
// program is asked for, and replaces their names. While the editor's program has no name, its
// name field shows the suggestion in place of the empty text.

#include <QObject>

namespace ws {
class Library;
}

namespace ws::ui {

class CommandGate;
class ListCommands;
class ProgramEditor;
class StatusLine;
class UndoHistory;
struct EditorWidgets;

class NamingCommands : public QObject {
  Q_OBJECT

 public:
  NamingCommands(const EditorWidgets& editorWidgets, Library& library, UndoHistory& history, ProgramEditor& editor,
                 const CommandGate& gate, StatusLine& status, ListCommands& list, QObject* parent = nullptr);

  void NameEditorProgram();
  void NameSelectedRows();
  void NameAllUnnamed();
  void GuessCategories();

 private:
  void ShowEditorSuggestion();

  const EditorWidgets& w_;
  Library& library_;
  UndoHistory& history_;
  ProgramEditor& editor_;
  const CommandGate& gate_;
  StatusLine& status_;
  ListCommands& list_;
};

}  // namespace ws::ui
