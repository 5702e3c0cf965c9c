/*
 * Turns descriptions worked out from the sounds into program names and categories. The constructor
 * hangs four actions on the menus, and each handler asks the gate before it changes anything,
 * writes the programs that need it and then records a single history step. The editor's program is
 * renamed through its name field, the others directly in their library slots. Apart from the
 * commands, every bufferChanged signal refreshes the suggestion shown in the empty name field.
 */
#include "ui/explore/NamingCommands.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>

#include <vector>

#include "explore/Describe.h"
#include "library/Library.h"
#include "ui/common/CommandGate.h"
#include "ui/common/StatusLine.h"
#include "ui/common/UndoHistory.h"
#include "ui/editor/EditorWidgets.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/librarian/ListCommands.h"
#include "ui/librarian/ShownName.h"

namespace ws::ui {
namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Count(1, "row", "rows") gives "1 row"; 0 and 3 give "0 rows" and "3 rows".
QString Count(qsizetype n, const char* one, const char* many) {
  return n == 1 ? QStringLiteral("1 %1").arg(QString::fromLatin1(one))
                : QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(many));
}

}  // namespace

NamingCommands::NamingCommands(const EditorWidgets& editorWidgets, Library& library, UndoHistory& history,
                               ProgramEditor& editor, const CommandGate& gate, StatusLine& status, ListCommands& list,
                               QObject* parent)
    : QObject(parent),
      w_(editorWidgets),
      library_(library),
      history_(history),
      editor_(editor),
      gate_(gate),
      status_(status),
      list_(list) {
  // The owner decides how long the action lives, while this object is the receiver, so the
  // connection ends when either of them is destroyed.
  const auto make = [this](const char* text, const char* name, QObject* owner, auto handler) {
    auto* action = new QAction(QString::fromLatin1(text), owner);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  // The editor's: on the Program Buffer group's own menu.
  list_.BufferMenu()->addAction(
      make("Name from sound", "NameEditorFromSound", w_.programBufferGroup, &NamingCommands::NameEditorProgram));

  list_.AddRowCommand(make("Name from sound", "NameRowsFromSound1", list_.Menu(), &NamingCommands::NameSelectedRows));
  // The condition given here doesn't replace the check in the handler: the handlers are public and
  // can be called without the menu.
  list_.AddCommand(make("Name all unnamed", "NameAllUnnamed1", list_.Menu(), &NamingCommands::NameAllUnnamed),
                   [this] { return gate_.MayChangeLibrary(); });
  list_.AddCommand(make("Guess categories", "GuessCategories1", list_.Menu(), &NamingCommands::GuessCategories),
                   [this] { return gate_.MayChangeLibrary(); });

  connect(&library_, &Library::bufferChanged, this, &NamingCommands::ShowEditorSuggestion);
  // The signal reports later changes only, so the program already in the buffer needs this first
  // call.
  ShowEditorSuggestion();
}

// All three texts are set on every call, to empty when nothing is suggested; otherwise the hint
// for an earlier program would stay behind. The suggestion is only a placeholder, so the field's
// own text remains empty until a name is really given.
void NamingCommands::ShowEditorSuggestion() {
  const ShownName shown = NameToShow(library_.ProgramBuffer());
  w_.ebProgramName->setPlaceholderText(shown.suggested ? shown.text : QString());
  w_.ebProgramName->setAccessibleDescription(shown.suggested ? SuggestedDescription(shown.text) : QString());
  w_.ebProgramName->setToolTip(shown.suggested ? SuggestedDescription(shown.text) : QString());
}

void NamingCommands::NameEditorProgram() {
  if (!gate_.MayChangeLibrary()) return;
  // The description is made from the buffer, so what the controls hold has to reach it first.
  editor_.ControlsToProgramBuffer();
  const QString name = QString::fromStdString(explore::Describe(library_.ProgramBuffer()).name);
  // A name that is already right leaves no step in the history.
  if (name == w_.ebProgramName->text()) return;
  w_.ebProgramName->setText(name);
  // setText changed only the field; this second pass takes the name into the buffer before the
  // step is recorded.
  editor_.ControlsToProgramBuffer();
  history_.Record(QStringLiteral("Name from sound: %1").arg(name));
}

void NamingCommands::NameSelectedRows() {
  const QList<int> chosen = list_.SelectedSlots();
  if (chosen.isEmpty() || !gate_.MayChangeLibrary()) return;
  // Numbered as the whole library would number them, so that no two rows share a name.
  const std::vector<explore::Description> described = explore::DescribeAll(library_.Memory());
  // The descriptions are indexed by slot, not by place in the selection: with slots 4 and 9
  // chosen, entries 4 and 9 are used. Slots whose name is already the described one are not
  // written.
  for (const int slot : chosen) {
    AStation program = library_.Slot(slot);
    SetProgramName(program, described[At(slot)].name);
    if (program != library_.Slot(slot)) library_.SetSlot(slot, program);
  }
  history_.Record(chosen.size() == 1 ? QStringLiteral("Name %1 from its sound").arg(ProgramOfSlot(chosen.front()))
                                    : QStringLiteral("Name %1 from their sounds").arg(Count(chosen.size(), "row", "rows")));
}

void NamingCommands::NameAllUnnamed() {
  if (!gate_.MayChangeLibrary()) return;
  // Described once, before the loop writes any name, so the names given along the way can't alter
  // those still to come.
  const std::vector<explore::Description> described = explore::DescribeAll(library_.Memory());
  int named = 0;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    AStation program = library_.Slot(slot);
    if (!ProgramName(program).empty()) continue;
    SetProgramName(program, described[At(slot)].name);
    library_.SetSlot(slot, program);
    ++named;
  }
  history_.Record(QStringLiteral("Name all unnamed"));
  status_.Show(named == 0 ? QStringLiteral("Every program has a name already.")
                          : QStringLiteral("Named %1 from their sounds.").arg(Count(named, "program", "programs")));
}

void NamingCommands::GuessCategories() {
  if (!gate_.MayChangeLibrary()) return;
  int guessed = 0;
  for (int slot = 0; slot < kProgramCount; ++slot) {
    AStation program = library_.Slot(slot);
    if (program.category != 0) continue;  // anything but "{unknown}" is the user's
    // Each program is judged alone here; unlike names, categories may repeat and need no numbering
    // across the library.
    program.category = explore::Describe(program).category;
    // A category of 0 from Describe means no guess, so the slot is neither written nor counted.
    if (program.category == 0) continue;
    library_.SetSlot(slot, program);
    ++guessed;
  }
  history_.Record(QStringLiteral("Guess categories"));
  status_.Show(guessed == 0 ? QStringLiteral("No program of unknown category could be placed.")
                            : QStringLiteral("Guessed the category of %1.").arg(Count(guessed, "program", "programs")));
}

}  // namespace ws::ui
