// The main window's librarian: the program list and its context menu, the Program Buffer's
// "Initialize" and "Copy to selected PC Memory", "Update Sorting" and the "Main" drop. The
// commands themselves are the Librarian's; the window checks when they may run and records their
// steps.

#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMessageBox>
#include <QPushButton>

#include "transfers/Session.h"
#include "ui/AStationForm.h"
#include "ui/DifferencesDialog.h"
#include "ui/ExploreControls.h"
#include "ui/FileCommands.h"
#include "ui/ProgramListModel.h"
#include "ui/ProgramListView.h"
#include "ui/ReturnWatch.h"
#include "ui/SoundsWindow.h"
#include "ui/UndoHistory.h"

namespace ws::ui {

// Commands further down change the library and leave the list alone: the signals connected here
// bring the change back to its rows. files_ must already be set, because BuildPopupMenu1 connects
// menu items to it directly.
void TAStationForm::ConnectLibrarian() {
  programList_ = new ProgramListModel(session_.Library().Memory(), this);
  programList_->ShowSlotMarks(&session_.Transfers().Marks());
  w_.lvPrograms->setModel(programList_);
  // A function, not a number, so the dispatcher gets the row selected at the moment it asks, or -1
  // when there is none.
  session_.Dispatcher().SetSelectedSlotProvider([this] { return SelectedSlot(); });
  connect(&session_.Library(), &Library::memoryReset, this, &TAStationForm::RebuildProgramList);
  // One changed slot refreshes its own row and does not go through RebuildProgramList, which would
  // also move the selection.
  connect(&session_.Library(), &Library::slotChanged, this, &TAStationForm::UpdateProgramRow);
  connect(&session_.Transfers(), &Transfers::getAllFinished, this, &TAStationForm::RebuildProgramList);
  connect(new ReturnWatch(this), &ReturnWatch::returned, this, &TAStationForm::FormActivate);

  connect(w_.lvPrograms, &QAbstractItemView::doubleClicked, this, &TAStationForm::lvProgramsDblClick);
  BuildPopupMenu1();
  w_.lvPrograms->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w_.lvPrograms, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { popupMenu1_->popup(w_.lvPrograms->viewport()->mapToGlobal(at)); });

  connect(w_.BitBtnInitialize, &QPushButton::clicked, this, &TAStationForm::BitBtnInitializeClick);
  connect(w_.BitBtnCopyBuff, &QPushButton::clicked, this, &TAStationForm::BitBtnCopyBuffClick);
  connect(w_.BtnUpdateSorting, &QPushButton::clicked, this, &TAStationForm::BtnUpdateSortingClick);

  connect(w_.lvPrograms, &ProgramListView::soundDropped, this, [this](int slot, const AStation& program) {
    if (TransferLocks()) return;
    history_->Record(librarian_.Drop(slot, program));  // undoable like every other overwrite
  });
  // Without this Qt delivers no drag events to the group; with it they reach eventFilter, where
  // the window answers for the group.
  w_.mainGroup->setAcceptDrops(true);
  w_.mainGroup->installEventFilter(this);
}

void TAStationForm::BuildPopupMenu1() {
  popupMenu1_ = new QMenu(this);
  popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
  // The object name is the item's key: PopupMenu1Popup finds its actions by these strings, so a
  // name changed here must change there too.
  const auto add = [this](const char* text, const char* name, auto* receiver, auto handler, QKeySequence key = {}) {
    QAction* action = popupMenu1_->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, receiver, handler);
    if (key.isEmpty()) return;
    // The key works wherever the list has the focus, not only while the menu is open.
    action->setShortcut(key);
    // Limits the key to the list and its children, so Delete or Ctrl+C typed in the program name's
    // field stays with that field.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    w_.lvPrograms->addAction(action);
  };
  add("Copy", "Copy1", this, &TAStationForm::Copy1Click, QKeySequence(Qt::CTRL | Qt::Key_C));
  add("Paste", "Paste1", this, &TAStationForm::Paste1Click, QKeySequence(Qt::CTRL | Qt::Key_V));
  popupMenu1_->addSeparator();
  add("Initialize", "Initialize1", this, &TAStationForm::Initialize1Click, QKeySequence(Qt::Key_Delete));
  popupMenu1_->addSeparator();
  add("Load Single...", "LoadSingle1", files_, &FileCommands::LoadSingle);
  add("Save Single...", "SaveSingle1", files_, &FileCommands::SaveSingle);
  popupMenu1_->addSeparator();
  add("Import SysEx...", "ImportSysEx1", files_, &FileCommands::ImportSysEx);
  add("Export SysEx...", "ExportSysEx1", files_, &FileCommands::ExportSysEx);
  popupMenu1_->addSeparator();
  add("Differences...", "Differences1", this, &TAStationForm::Differences1Click);
  popupMenu1_->addSeparator();
  // explore_ is read when the item is clicked, not when the menu is built, unlike files_ above.
  add("Blend with...", "BlendWith1", this, [this] {
    if (SelectedSlot() >= 0) explore_->ShowBlend(SelectedSlot());
  });
  add("Find similar...", "FindSimilar1", this, [this] {
    const int slot = SelectedSlot();
    if (slot < 0) return;
    const AStation& program = session_.Library().Slot(slot);
    explore_->ShowSimilar(program, QStringLiteral("program %1 %2")
                                       .arg(ProgramOfSlot(slot))
                                       .arg(QString::fromStdString(ProgramName(program))));
  });
  connect(popupMenu1_, &QMenu::aboutToShow, this, &TAStationForm::PopupMenu1Popup);
  // The keys do not wait for the menu: each command checks what it needs itself.
  connect(popupMenu1_, &QMenu::aboutToHide, this, [this] {
    // A disabled action ignores its shortcut as well. If Paste stayed grey after the menu closed
    // over an empty clipboard, Ctrl+V would still be dead after the next Copy.
    for (QAction* action : popupMenu1_->actions()) action->setEnabled(true);
  });
  auto* edit = new QAction(w_.lvPrograms);
  edit->setObjectName(QStringLiteral("EditProgram"));
  // Return is the key of the main block, Enter the one on the number pad; both do what a double
  // click does.
  edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  w_.lvPrograms->addAction(edit);
  connect(edit, &QAction::triggered, this, &TAStationForm::lvProgramsDblClick);

  // Ctrl+Q, named in the button's tip.
  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::WindowShortcut);
  addAction(quit);
  connect(quit, &QAction::triggered, this, [this] { close(); });
  w_.BitBtn1->setToolTip(QStringLiteral("Closes the window (%1)").arg(quit->shortcut().toString(QKeySequence::NativeText)));
}

int TAStationForm::SelectedSlot() const { return w_.lvPrograms->SelectedSlot(); }

// Rows can be in another order than the slots until Update Sorting is applied, so the slot is
// translated to its present row first.
void TAStationForm::SelectSlot(int slot) { w_.lvPrograms->SelectRow(programList_->RowOfSlot(slot)); }

void TAStationForm::RebuildProgramList() {
  programList_->Rebuild();
  // The cursor is used as a row without RowOfSlot. That holds because the rebuild just above put
  // the rows in slot order, so the two lines cannot be swapped.
  w_.lvPrograms->SelectRow(session_.Transfers().GetAllCursor());
}

void TAStationForm::UpdateProgramRow(int slot) { programList_->UpdateSlot(slot); }

void TAStationForm::FormActivate() {
  RebuildProgramList();
  UpdateMidiControls();
  // Sent last, so a listener finds the list rebuilt and the MIDI controls up to date.
  emit formActivated();
}

void TAStationForm::lvProgramsDblClick() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  // The command runs first, as the argument, and its result is what the history records; the other
  // commands here follow the same pattern.
  history_->Record(librarian_.Edit(slot));
}

// Items that only read a program need a row; those that overwrite one also need no bulk transfer
// running. With one row selected during Get All, Copy, Save Single, Blend, Find similar and
// Differences stay enabled, while Paste, Initialize, Load Single and Import are grey. Export is
// not touched here.
void TAStationForm::PopupMenu1Popup() {
  const bool selected = SelectedSlot() >= 0;
  const bool unlocked = !TransferLocks();
  const auto enable = [this](const char* name, bool on) {
    popupMenu1_->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(on);
  };
  for (const char* name : {"Copy1", "SaveSingle1", "BlendWith1", "FindSimilar1"}) enable(name, selected);
  for (const char* name : {"Initialize1", "LoadSingle1"}) enable(name, selected && unlocked);
  enable("Paste1", selected && unlocked && session_.Library().Clipboard().has_value());
  enable("ImportSysEx1", unlocked);
  const qsizetype rows = w_.lvPrograms->SelectedSlots().size();
  enable("Differences1", rows == 1 || rows == 2);
}

void TAStationForm::Differences1Click() {
  const QList<int> chosen = w_.lvPrograms->SelectedSlots();
  if (chosen.isEmpty() || chosen.size() > 2) return;
  if (differences_ == nullptr) {
    // Made once and kept for later clicks, so it gets a function to ask whether a transfer locks
    // the programs now, not the answer at creation.
    differences_ = new DifferencesDialog(session_.Library(), *history_, [this] { return !TransferLocks(); }, this);
  }
  if (chosen.size() == 2) {
    differences_->CompareSlots(chosen[0], chosen[1]);
  } else {
    differences_->CompareWithBuffer(chosen[0]);
  }
  differences_->show();
  // The dialog may still be open behind another window, where show() alone changes nothing.
  differences_->raise();
  differences_->activateWindow();
}

void TAStationForm::Copy1Click() {
  const int slot = SelectedSlot();
  if (slot >= 0) librarian_.Copy(slot);
}

void TAStationForm::Paste1Click() {
  const int slot = SelectedSlot();
  // Repeats the menu's conditions because Ctrl+V arrives here without PopupMenu1Popup having run.
  if (slot < 0 || TransferLocks() || !session_.Library().Clipboard()) return;
  history_->Record(librarian_.Paste(slot));
}

void TAStationForm::Initialize1Click() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  history_->Record(librarian_.Initialize(slot));
}

void TAStationForm::BitBtnInitializeClick() {
  if (TransferLocks()) return;
  history_->Record(librarian_.InitializeBuffer());
}

void TAStationForm::BitBtnCopyBuffClick() {
  const int slot = SelectedSlot();
  if (slot < 0 || TransferLocks()) return;
  // Must come before StoreBuffer, which copies the Program Buffer and not the controls, so that
  // the slot receives what the editor shows.
  ControlsToProgramBuffer();
  history_->Record(librarian_.StoreBuffer(slot));
}

void TAStationForm::BtnUpdateSortingClick() {
  // The lock is tested first, so no question appears during a transfer. Any answer but Yes,
  // closing the box included, leaves PC memory as it was.
  if (TransferLocks() || UpdateSortingQuestion(this)->exec() != QMessageBox::Yes) return;
  history_->Record(librarian_.ApplyOrder(programList_->Order()));
}

// "Main" ---------------------------------------------------------------------------------------

bool TAStationForm::MainGroupTakes(const QDropEvent& event) const {
  // A row of the list, dropped on the group itself: the controls inside take no drops.
  const bool program = programList_->DraggedSlot(event.mimeData()) >= 0 ||
                       event.mimeData()->data(QString::fromLatin1(kSoundMimeType)).size() ==
                           static_cast<qsizetype>(kProgramRecordSize);
  // The position is in the group's own coordinates, since the filter sees the group's events;
  // childAt gives null only over its bare surface. A sound that is not a row of the list must be
  // exactly kProgramRecordSize bytes long.
  return !TransferLocks() && program &&
         w_.mainGroup->childAt(event.position().toPoint()) == nullptr;
}

bool TAStationForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != w_.mainGroup) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      // Qt derives the drag enter and move events from QDropEvent, so one cast serves all three.
      // Each is tested anew, as the pointer may have moved onto a control or a transfer may have
      // begun since the last.
      auto* drop = static_cast<QDropEvent*>(event);
      if (!MainGroupTakes(*drop)) {
        drop->ignore();
        return true;
      }
      // Copy, whatever the source proposed: a move would tell the source that its row may be
      // removed.
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (event->type() == QEvent::Drop) {
        const QByteArray sound = drop->mimeData()->data(QString::fromLatin1(kSoundMimeType));
        // data() gives an empty array when the format is absent, which here means a row of the
        // list; otherwise the dropped bytes are the program.
        if (sound.isEmpty()) {
          GroupBox26DragDrop(programList_->DraggedSlot(drop->mimeData()));
        } else {
          AStation program;
          ReadProgramRecord(program, std::span(reinterpret_cast<const Byte*>(sound.constData()),
                                               static_cast<std::size_t>(sound.size())));
          PlayProgram(program);
        }
      }
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TAStationForm::GroupBox26DragDrop(int slot) {
  // DraggedSlot's -1 for "no row" stops here, before it could index PC memory.
  if (IsValidSlot(slot)) PlayProgram(session_.Library().Slot(slot));
}

void TAStationForm::PlayProgram(const AStation& program) {
  if (TransferLocks()) return;
  history_->Record(librarian_.Play(program));
  // Sends the Program Buffer that Play has just filled, so the order matters. When the send is
  // refused, the program stays in the editor and its step in the history.
  ShowRefusal(session_.Transfers().SendCurrentSound(session_.Library().ProgramBuffer()));
}

}  // namespace ws::ui
