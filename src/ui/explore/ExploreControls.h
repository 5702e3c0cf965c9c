#pragma once
// The editor's ways to new sounds, under the Mutate button and on the window's keys: Mutate
// (Ctrl+M) and Randomise (Ctrl+Shift+M) under the locks of the group boxes and controls, the
// Blend (Ctrl+B), Morph and Evolve (Ctrl+E) windows, and Find similar (Ctrl+F) over the sound
// database.

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include "model/AStation.h"

class QMenu;
class QWidget;

namespace ws {
class Librarian;
class Session;
class SoundStore;
}

namespace ws::ui {

class BlendDialog;
class EditorProgram;
class EvolveWindow;
class CommandGate;
class GroupLocks;
class ListCommands;
class LiveControls;
class MorphDialog;
class MutateControls;
class ProgramEditor;
class ProgramListModel;
class SimilarList;
class StatusLine;
class UndoHistory;
struct EditorWidgets;
struct ExploreWidgets;

class ExploreControls : public QObject {
  Q_OBJECT

 public:
  // Installs the window's keys on `window`.
  ExploreControls(const ExploreWidgets& widgets, const EditorWidgets& editorWidgets, Session& session,
                  Librarian& librarian, UndoHistory& history, ProgramEditor& editor, const CommandGate& gate, StatusLine& status,
                  LiveControls& live, const ProgramListModel& rows, QWidget& window);
  ~ExploreControls() override;

  GroupLocks& Locks() { return *locks_; }
  MutateControls& Mutation() { return *mutate_; }
  QMenu* Menu() const { return menu_; }
  // Each window and Mutate change the editor's program: while a transfer holds it they are refused
  // at once, the status line saying why, and the window is not opened (nullptr).
  // The Blend window, B chosen already when given; the one open comes to the front instead.
  BlendDialog* ShowBlend(std::optional<int> bSlot = std::nullopt);
  // The Morph window; the one open comes to the front instead.
  MorphDialog* ShowMorph();
  // A new Evolve window, its first parent the editor's program.
  EvolveWindow* ShowEvolve();
  // The sounds nearest to `program`, named `what`; none without a sound database.
  SimilarList* ShowSimilar(const AStation& program, const QString& what);
  void FindSimilarToEditor();
  // "Blend with..." and "Find similar..." on the program list's rows.
  void OfferOnRows(ListCommands& list);

  // The sound database that keeps what Mutate, Randomise, Blend, Morph and Evolve make, with
  // their parents, and that Find similar searches; none: not kept.
  void SetStore(SoundStore* store);

 private:
  void BuildMenu(QWidget& window);
  // `what` ("Blend") has to wait for the transfer under way: said on the status line.
  bool Refused(const QString& what);

  const ExploreWidgets& w_;
  Session& session_;
  Librarian& librarian_;
  UndoHistory& history_;
  const CommandGate& gate_;
  StatusLine& status_;
  LiveControls& live_;
  const ProgramListModel& rows_;
  QWidget& window_;
  std::unique_ptr<EditorProgram> editor_;
  GroupLocks* locks_ = nullptr;
  MutateControls* mutate_ = nullptr;
  QMenu* menu_ = nullptr;
  QPointer<BlendDialog> blend_;
  QPointer<MorphDialog> morph_;
  QPointer<SimilarList> similar_;
  SoundStore* store_ = nullptr;
};

}  // namespace ws::ui
