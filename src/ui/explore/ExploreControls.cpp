/*
 * Connects the explore commands to the editor's program and opens their windows. Commands come
 * from the Mutate button's menu, from window shortcuts or from the program list's rows, and end in
 * MutateControls or in one of the Show methods. Those that change the editor's program pass
 * through Refused first, while Find similar checks for an open database instead. Blend, Morph and
 * Similar exist once at a time, tracked by pointers that clear themselves when the window is
 * deleted; Evolve may be open several times.
 */
#include "ui/explore/ExploreControls.h"


#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

#include "library/Librarian.h"
#include "sounds/SoundStore.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/explore/BlendDialog.h"
#include "ui/editor/EditorProgram.h"
#include "ui/explore/EvolveWindow.h"
#include "ui/common/StatusLine.h"
#include "ui/explore/ExploreWidgets.h"
#include "ui/explore/GroupLocks.h"
#include "ui/explore/MorphDialog.h"
#include "ui/explore/MutateControls.h"
#include "ui/librarian/ListCommands.h"
#include "ui/librarian/ProgramChooser.h"
#include "ui/explore/SimilarList.h"
#include "ui/common/UndoHistory.h"

namespace ws::ui {

// The order matters: editor_ is made in the initialiser list and locks_ next, because
// MutateControls takes references to both. The widgets, session and other arguments are held by
// reference and have to outlive this object.
ExploreControls::ExploreControls(const ExploreWidgets& widgets, const EditorWidgets& editorWidgets, Session& session,
                                 Librarian& librarian, UndoHistory& history, ProgramEditor& editor, const CommandGate& gate,
                                 StatusLine& status, LiveControls& live, const ProgramListModel& rows, QWidget& window)
    : QObject(&window),
      w_(widgets),
      session_(session),
      librarian_(librarian),
      history_(history),
      gate_(gate),
      status_(status),
      live_(live),
      rows_(rows),
      window_(window),
      editor_(std::make_unique<EditorProgram>(session.Library(), history, editor, gate)) {
  locks_ = new GroupLocks(editorWidgets, this);
  mutate_ = new MutateControls(w_, *editor_, *locks_, this);
  BuildMenu(window);
}

// Defined here because the header only declares EditorProgram, and unique_ptr needs the full type
// to delete it.
ExploreControls::~ExploreControls() = default;

// Blend, Morph and Evolve windows receive the store when they are made, so a change applies to
// those opened afterwards.
void ExploreControls::SetStore(SoundStore* store) {
  store_ = store;
  mutate_->SetStore(store);
}

void ExploreControls::BuildMenu(QWidget& window) {
  menu_ = new QMenu(w_.BtnMutate);
  menu_->setObjectName(QStringLiteral("ExploreMenu"));
  // Makes one menu entry. An entry with a key is added to the window as well, so that the shortcut
  // works while the menu is closed; an empty key, as for Morph, skips that part.
  const auto add = [this, &window](const QString& text, const char* name, QKeySequence key, auto handler) {
    QAction* action = menu_->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      action->setShortcut(key);
      action->setShortcutContext(Qt::WindowShortcut);
      window.addAction(action);
    }
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  const QKeySequence mutateKey(Qt::CTRL | Qt::Key_M);
  add(QStringLiteral("Mutate"), "MutateAction", mutateKey, [this] {
    // Mutate and Randomise are checked here; ShowBlend, ShowMorph and ShowEvolve ask Refused
    // themselves, since they can also be called from outside the menu.
    if (!Refused(QStringLiteral("Mutate"))) mutate_->Mutate();
  });
  add(QStringLiteral("Randomise"), "RandomiseAction", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [this] {
    if (!Refused(QStringLiteral("Randomise"))) mutate_->Randomise();
  });
  menu_->addSeparator();
  add(QStringLiteral("Blend..."), "BlendAction", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { ShowBlend(); });
  add(QStringLiteral("Morph..."), "MorphAction", {}, [this] { ShowMorph(); });
  add(QStringLiteral("Evolve..."), "EvolveAction", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { ShowEvolve(); });
  menu_->addSeparator();
  add(QStringLiteral("Find similar..."), "FindSimilarAction", QKeySequence(Qt::CTRL | Qt::Key_F),
      [this] { FindSimilarToEditor(); });
  w_.BtnMutate->setMenu(menu_);
  // Only the arrow opens the menu; a click on the button's face remains an ordinary click.
  w_.BtnMutate->setPopupMode(QToolButton::MenuButtonPopup);
  w_.BtnMutate->setToolTip(
      QStringLiteral("Moves every unlocked parameter by up to the amount beside it (%1); the arrow: Randomise, "
                     "Blend, Morph, Evolve, Find similar")
          .arg(mutateKey.toString(QKeySequence::NativeText)));
}

// Returns true when the caller has to stop, and by then the status line has been written. Callers
// therefore return without a message of their own.
bool ExploreControls::Refused(const QString& what) {
  if (gate_.MayChangeLibrary()) return false;
  status_.Show(QStringLiteral("%1 has to wait. %2").arg(what, gate_.WhyNot()));
  return true;
}

// An open dialog is reused, with its A still the program from when it was opened. A given slot
// replaces its B before the dialog is shown; without one, B stays as chosen.
BlendDialog* ExploreControls::ShowBlend(std::optional<int> bSlot) {
  if (Refused(QStringLiteral("Blend"))) return nullptr;
  if (blend_ == nullptr) {
    blend_ = new BlendDialog(*editor_, live_, *locks_, session_.Library(), rows_, store_, &window_);
    // Closing deletes the dialog, and the QPointer blend_ then reads as null, so the next call
    // makes a new one with a fresh A.
    blend_->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (bSlot) blend_->B().ChooseSlot(*bSlot);
  blend_->show();
  blend_->raise();
  blend_->activateWindow();
  return blend_;
}

// Works as ShowBlend does, including reuse of the open window, but without a slot to choose.
MorphDialog* ExploreControls::ShowMorph() {
  if (Refused(QStringLiteral("Morph"))) return nullptr;
  if (morph_ == nullptr) {
    morph_ = new MorphDialog(*editor_, live_, *locks_, session_.Library(), rows_, store_, &window_);
    morph_->setAttribute(Qt::WA_DeleteOnClose);
  }
  morph_->show();
  morph_->raise();
  morph_->activateWindow();
  return morph_;
}

EvolveWindow* ExploreControls::ShowEvolve() {
  if (Refused(QStringLiteral("Evolve"))) return nullptr;
  // No pointer is kept: every call opens a further window with its own generations, and each
  // deletes itself when closed.
  auto* window = new EvolveWindow(*editor_, live_, *locks_, store_, &window_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  return window;
}

// Not subject to Refused, because searching leaves the editor alone. Returns null when the store
// is absent or closed.
SimilarList* ExploreControls::ShowSimilar(const AStation& program, const QString& what) {
  if (store_ == nullptr || !store_->IsOpen()) {
    status_.Show(QStringLiteral("Find similar needs the sound database, which is not open"));
    return nullptr;
  }
  if (similar_ == nullptr) {
    similar_ = new SimilarList(*store_, live_, &window_);
    similar_->setAttribute(Qt::WA_DeleteOnClose);
    // Connected only when the list is made; connecting on every call would bring a sound in
    // several times for one activation. Busy is asked at activation because the list can stay open
    // while a transfer starts. The result of BringIntoEditor goes to the history so that it can be
    // undone.
    connect(similar_, &SimilarList::soundActivated, this, [this](const AStation& sound) {
      if (editor_->Busy()) return;
      history_.Record(librarian_.BringIntoEditor(sound, EditorSource::Sound));
    });
  }
  // Runs on every call, so a list already open switches to the new program.
  similar_->Find(program, what);
  similar_->show();
  similar_->raise();
  similar_->activateWindow();
  return similar_;
}

void ExploreControls::FindSimilarToEditor() {
  const AStation program = editor_->Current();
  const std::string name = ProgramName(program);
  // A program named Bass is announced as "the editor's Bass"; one without a name gets the general
  // wording.
  ShowSimilar(program, name.empty() ? QStringLiteral("the editor's program")
                                    : QStringLiteral("the editor's %1").arg(QString::fromStdString(name)));
}

// The actions belong to the list's menu and the connections to the list, but the handlers capture
// this object, which must still exist when a row command is triggered.
void ExploreControls::OfferOnRows(ListCommands& list) {
  const auto add = [&list](const char* text, const char* name, auto handler) {
    auto* action = new QAction(QString::fromLatin1(text), list.Menu());
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, &list, handler);
    list.AddRowCommand(action);
  };
  add("Blend with...", "BlendWith1", [this, &list] {
    // A negative slot means there is no row to act on, and the command does nothing.
    if (list.SelectedSlot() >= 0) ShowBlend(list.SelectedSlot());
  });
  add("Find similar...", "FindSimilar1", [this, &list] {
    const int slot = list.SelectedSlot();
    if (slot < 0) return;
    const AStation& program = session_.Library().Slot(slot);
    // trimmed() removes the space left at the end when the program has no name.
    ShowSimilar(program, QStringLiteral("program %1 %2").arg(ProgramOfSlot(slot)).arg(QString::fromStdString(ProgramName(program))).trimmed());
  });
}

}  // namespace ws::ui
