#include "ui/editor/UndoControls.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

#include "transfers/Session.h"
#include "ui/editor/EditWatch.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/EnvelopeGraph.h"
#include "ui/common/CommandGate.h"
#include "ui/editor/EditorWidgets.h"
#include "ui/widgets/ValueBox.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/common/UndoHistory.h"

namespace ws::ui {
namespace {

// Name edits typed one key after another merge into one step, and so do edits of one globals
// control (kGlobalsEditMerge + its row).
constexpr int kNameEditMerge = 1;
constexpr int kGlobalsEditMerge = 1000;

// What the control says it is called (its caption, not the group its accessible name adds);
// empty when it says nothing.
QString ShownCaption(QWidget* control) { return CaptionOf(control); }

QString Caption(QWidget* control) {
  const QString name = ShownCaption(control);
  return name.isEmpty() ? control->objectName() : name;
}

// `caption` after the title of the panel the control sits in, unless it starts with it already.
QString InPanel(QWidget* control, const QString& caption) {
  for (QWidget* up = control->parentWidget(); up != nullptr; up = up->parentWidget()) {
    auto* panel = qobject_cast<QGroupBox*>(up);
    if (panel == nullptr || panel->title().isEmpty()) continue;
    QString title = panel->title();
    title.remove(QLatin1Char('&'));
    if (caption.startsWith(title)) break;
    return QStringLiteral("%1 %2").arg(title, caption);
  }
  return caption;
}

QString StepName(QWidget* control) { return QStringLiteral("Edit %1").arg(Caption(control)); }

QString ProgramStepName(QWidget* control) { return QStringLiteral("Edit %1").arg(InPanel(control, Caption(control))); }

QAction* HistoryAction(QWidget& window, const QList<QKeySequence>& keys) {
  auto* action = new QAction(&window);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  window.addAction(action);
  return action;
}

}  // namespace

QString ProgramControlCaption(QWidget* control) {
  const QString caption = ShownCaption(control);
  return caption.isEmpty() ? caption : InPanel(control, caption);
}

UndoControls::UndoControls(const EditorWidgets& widgets, Session& session, UndoHistory& history, ProgramEditor& editor,
                           const CommandGate& gate, QWidget& window)
    : QObject(&window), w_(widgets), session_(session), history_(history), editor_(editor), gate_(gate) {
  QUndoStack& stack = history_.Stack();
  connect(HistoryAction(window, {QKeySequence(Qt::CTRL | Qt::Key_Z)}), &QAction::triggered, this, &UndoControls::Undo);
  connect(HistoryAction(window, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}),
          &QAction::triggered, this, &UndoControls::Redo);
  connect(w_.BtnUndo, &QPushButton::clicked, this, &UndoControls::Undo);
  connect(w_.BtnRedo, &QPushButton::clicked, this, &UndoControls::Redo);
  connect(&stack, &QUndoStack::indexChanged, this, &UndoControls::Update);
  connect(&gate_, &CommandGate::changed, this, &UndoControls::Update);

  // Every control of the Program Buffer writes it at once.
  for (QWidget* control : w_.program.controls) {
    if (control == nullptr) continue;
    WatchEdits(control, this, [this, control] { ProgramControlEdited(control); });
    if (auto* box = qobject_cast<ValueBox*>(control)) {
      connect(box, &ValueBox::editStarted, this, [this, box] { gestureControl_ = box; });
      connect(box, &ValueBox::editFinished, this, [this, box] {
        gestureControl_ = nullptr;
        RecordProgramEdit(box);
      });
    }
  }
  WatchEdits(w_.cbCategory, this, [this] { ProgramControlEdited(w_.cbCategory); });
  connect(w_.ebProgramName, &QLineEdit::textEdited, this, [this] {
    if (editor_.ShowingProgram()) return;
    editor_.ControlsToProgramBuffer();
    history_.Record(QStringLiteral("Edit Program Name"), Rewrite::Slots, kNameEditMerge);
  });
  // Every Globals control writes the record at once, one step per run of edits of it.
  for (std::size_t row = 0; row < w_.globals.controls.size(); ++row) {
    QWidget* control = w_.globals.controls[row];
    WatchEdits(control, this, [this, control, row] {
      if (editor_.ShowingGlobals() || history_.Applying()) return;
      editor_.ControlsToGlobals();
      history_.Record(StepName(control), Rewrite::Slots, kGlobalsEditMerge + static_cast<int>(row));
    });
  }
  // A drag on an envelope graph moves several boxes: one step when the button is let go.
  for (EnvelopeGraph* graph : {w_.program.ampGraph, w_.program.modGraph}) {
    if (graph != nullptr) graph->installEventFilter(this);
  }

  Dispatcher& dispatcher = session_.Dispatcher();
  connect(&dispatcher, &Dispatcher::currentSoundArrived, this,
          [this] { RecordArrival(QStringLiteral("Get Curr Sound")); });
  connect(&dispatcher, &Dispatcher::programArrived, this,
          [this](int slot) { RecordArrival(QStringLiteral("Receive program %1").arg(ProgramOfSlot(slot))); });
  connect(&dispatcher, &Dispatcher::globalsArrived, this, [this] { RecordArrival(QStringLiteral("Get Globals")); });
  connect(&dispatcher, &Dispatcher::pairArrived, this, [this](int slot) {
    RecordArrival(QStringLiteral("Receive programs %1 and %2").arg(ProgramOfSlot(slot)).arg(ProgramOfSlot(slot + 1)));
  });
  connect(&session_.Transfers(), &Transfers::stateChanged, this, &UndoControls::GetAllStateChanged);
  Update();
}

void UndoControls::Update() {
  const QUndoStack& stack = history_.Stack();
  const bool unlocked = gate_.MayChangeLibrary();
  w_.BtnUndo->setEnabled(unlocked && stack.canUndo());
  w_.BtnRedo->setEnabled(unlocked && stack.canRedo());
  w_.BtnUndo->setToolTip(stack.canUndo() ? QStringLiteral("Undo %1 (Ctrl+Z)").arg(stack.undoText())
                                         : QStringLiteral("Nothing to undo (Ctrl+Z)"));
  w_.BtnRedo->setToolTip(stack.canRedo() ? QStringLiteral("Redo %1 (Ctrl+Shift+Z, Ctrl+Y)").arg(stack.redoText())
                                         : QStringLiteral("Nothing to redo (Ctrl+Shift+Z, Ctrl+Y)"));
}

void UndoControls::Undo() {
  // A transfer reads or writes PC memory and the Program Buffer while it runs.
  if (!gate_.MayChangeLibrary() || gestureControl_ != nullptr) return;
  history_.Stack().undo();
}

void UndoControls::Redo() {
  if (!gate_.MayChangeLibrary() || gestureControl_ != nullptr) return;
  history_.Stack().redo();
}

void UndoControls::ProgramControlEdited(QWidget* control) {
  if (editor_.ShowingProgram() || history_.Applying()) return;
  editor_.ControlsToProgramBuffer();
  if (gestureControl_ == nullptr) RecordProgramEdit(control);
}

void UndoControls::RecordProgramEdit(QWidget* control) { history_.Record(ProgramStepName(control)); }

void UndoControls::EndGesture(QWidget* control) {
  if (gestureControl_ != control) return;
  gestureControl_ = nullptr;
  RecordProgramEdit(control);
}

void UndoControls::RecordArrival(const QString& text) {
  if (getAllRecording_) return;
  history_.Record(text);
}

bool UndoControls::eventFilter(QObject* watched, QEvent* event) {
  // A drag on a graph moves several value boxes: one step when the button is let go.
  if (event->type() == QEvent::MouseButtonPress) gestureControl_ = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::MouseButtonRelease && gestureControl_ == watched) {
    gestureControl_ = nullptr;
    history_.Record(watched == w_.program.ampGraph ? QStringLiteral("Edit the amp envelope")
                                                    : QStringLiteral("Edit the mod envelope"));
  }
  return QObject::eventFilter(watched, event);
}

void UndoControls::GetAllStateChanged() {
  const bool running = session_.Transfers().Running() == BulkTransfer::GetAll;
  if (running && !getAllRecording_) {
    getAllRecording_ = true;
  } else if (!running && getAllRecording_) {
    // A Get All announces its end once the programs and the editor's are in place: what arrived,
    // all of it or as far as a cancelled or stalled one got, is one step now.
    RecordGetAll();
  }
}

void UndoControls::RecordGetAll() {
  if (!getAllRecording_) return;
  getAllRecording_ = false;
  history_.Record(QStringLiteral("Get All"), Rewrite::Whole);
}

}  // namespace ws::ui
