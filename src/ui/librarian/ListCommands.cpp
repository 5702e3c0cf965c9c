/*
 * Turns clicks, keys, menu items and drops on the program list and the "Main" group into Librarian
 * calls, and records what the changing ones return in the undo history. Menu items are built once,
 * with a test that decides whether they are offered as the menu opens; the handlers here check
 * slot and gate again, because keys reach them with the menu closed. Text or a drop meant for the
 * editor goes through PlayProgram, which also sends the sound. The flag textIsNewer_ links copying
 * and pasting: it tells whether Paste takes the system clipboard or the last copied row.
 */
#include "ui/librarian/ListCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "files/ProgramText.h"
#include "library/Librarian.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/common/ProblemBox.h"
#include "ui/common/StatusLine.h"
#include "ui/common/UndoHistory.h"
#include "ui/librarian/DifferencesDialog.h"
#include "ui/librarian/EditorControls.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/LibrarianWidgets.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/widgets/SoundDrag.h"

namespace ws::ui {

ListCommands::ListCommands(const LibrarianWidgets& widgets, QGroupBox& mainGroup, Session& session,
                           Librarian& librarian, UndoHistory& history, const CommandGate& gate, StatusLine& status,
                           EditorControls& editor, FileCommands& files, QWidget& window)
    : QObject(&window),
      w_(widgets),
      mainGroup_(mainGroup),
      session_(session),
      librarian_(librarian),
      history_(history),
      gate_(gate),
      status_(status),
      editor_(editor),
      files_(files),
      window_(window) {
  model_ = new ProgramListModel(session_.Library().Memory(), this);
  model_->ShowSlotMarks(&session_.Transfers().Marks());
  w_.lvPrograms->setModel(model_);
  // The dispatcher asks for the selection through this callback when it needs it, so no copy of
  // the selected slot has to be kept up to date.
  session_.Dispatcher().SetSelectedSlotProvider([this] { return SelectedSlot(); });
  connect(&session_.Library(), &Library::memoryReset, this, &ListCommands::Rebuild);
  connect(&session_.Library(), &Library::slotChanged, model_, &ProgramListModel::UpdateSlot);
  // A finished Get All rebuilds the whole list, as a memory reset does; a single changed slot only
  // updates its own row.
  connect(&session_.Transfers(), &Transfers::getAllFinished, this, &ListCommands::Rebuild);

  connect(w_.lvPrograms, &QAbstractItemView::doubleClicked, this, &ListCommands::EditSelected);
  BuildMenu();
  w_.lvPrograms->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(w_.lvPrograms, &QWidget::customContextMenuRequested, this,
          [this](QPoint at) { menu_->popup(w_.lvPrograms->viewport()->mapToGlobal(at)); });

  connect(w_.BtnInitializeBuffer, &QPushButton::clicked, this, &ListCommands::InitializeBuffer);
  connect(w_.BtnCopyBuffer, &QPushButton::clicked, this, &ListCommands::CopyBufferToSelected);
  connect(w_.BtnUpdateSorting, &QPushButton::clicked, this, &ListCommands::UpdateSorting);
  // What would rewrite PC memory waits for a transfer.
  connect(&gate_, &CommandGate::changed, this, [this] { w_.BtnUpdateSorting->setEnabled(gate_.MayChangeLibrary()); });

  // The gate is asked when the sound lands, since a transfer may have begun after the drag
  // started.
  connect(w_.lvPrograms, &ProgramListView::soundDropped, this, [this](int slot, const AStation& program) {
    if (!gate_.MayChangeLibrary()) return;
    history_.Record(librarian_.Drop(slot, program));  // undoable like every other overwrite
  });
  mainGroup_.setAcceptDrops(true);
  // The group is a plain QGroupBox, so its drag events are caught in eventFilter instead of in a
  // subclass. Without setAcceptDrops Qt would not deliver them to the group.
  mainGroup_.installEventFilter(this);
  // Any change of the system clipboard counts as newer than the copied row, also one made by
  // another program. CopySelected clears the flag again.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { textIsNewer_ = true; });
}

void ListCommands::BuildMenu() {
  menu_ = new QMenu(&window_);
  menu_->setObjectName(QStringLiteral("PopupMenu1"));  // the accessibility checks look for it by this name
  // Each item with when the open menu offers it; the object names are what the tests and the
  // accessibility checks look for.
  const auto add = [this](const char* text, const char* name, auto* receiver, auto handler, std::function<bool()> offered,
                          QKeySequence key = {}) {
    // One QAction serves both the menu and the key, so its enabled state affects both. It is
    // entered in menuItems_ before the key is looked at, because items without a key need their
    // test as well.
    QAction* action = menu_->addAction(QString::fromLatin1(text));
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, receiver, handler);
    menuItems_.push_back({action, std::move(offered)});
    if (key.isEmpty()) return;
    // The key works wherever the list has the focus, not only while the menu is open.
    action->setShortcut(key);
    // The scope is the list and its children. With Qt's default, the whole window, Delete would
    // initialize the selected row while the focus is on some other control.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    w_.lvPrograms->addAction(action);
  };
  const auto selected = [this] { return SelectedSlot() >= 0; };
  // Items that only read the row need a selection; those that overwrite it also need the gate. So
  // Copy and Save Single stay offered while the gate is closed, but Paste, Initialize and Load
  // Single do not.
  const auto selectedAndFree = [this] { return SelectedSlot() >= 0 && gate_.MayChangeLibrary(); };
  add("Copy", "Copy1", this, &ListCommands::CopySelected, selected, QKeySequence(Qt::CTRL | Qt::Key_C));
  add("Paste", "Paste1", this, &ListCommands::PasteOnSelected,
      [this, selectedAndFree] {
        // Only the presence of text is tested here. Whether it is a program is found out by
        // PasteText, which reports a bad line.
        return selectedAndFree() && (session_.Library().Clipboard().has_value() || ClipboardHoldsText());
      },
      QKeySequence(Qt::CTRL | Qt::Key_V));
  add("Copy as text", "CopyAsText1", this, [this] {
    if (const int slot = SelectedSlot(); slot >= 0) CopyAsText(session_.Library().Slot(slot));
  }, selected);
  menu_->addSeparator();
  add("Initialize", "Initialize1", this, &ListCommands::InitializeSelected, selectedAndFree, QKeySequence(Qt::Key_Delete));
  menu_->addSeparator();
  add("Load Single...", "LoadSingle1", &files_, &FileCommands::LoadSingle, selectedAndFree);
  add("Save Single...", "SaveSingle1", &files_, &FileCommands::SaveSingle, selected);
  menu_->addSeparator();
  add("Import SysEx...", "ImportSysEx1", &files_, &FileCommands::ImportSysEx, [this] { return gate_.MayChangeLibrary(); });
  add("Export SysEx...", "ExportSysEx1", &files_, &FileCommands::ExportSysEx, [] { return true; });
  menu_->addSeparator();
  add("Differences...", "Differences1", this, &ListCommands::ShowDifferences, [this] {
    const qsizetype rows = w_.lvPrograms->SelectedSlots().size();
    return rows == 1 || rows == 2;
  });
  menu_->addSeparator();
  connect(menu_, &QMenu::aboutToShow, this, &ListCommands::EnableMenuItems);
  // The keys do not wait for the menu: each command checks what it needs itself.
  connect(menu_, &QMenu::aboutToHide, this, [this] {
    // A disabled QAction ignores its shortcut too. If the menu closed with no row selected and
    // Copy stayed disabled, Ctrl+C would do nothing after a row was selected, until the menu was
    // opened again.
    for (QAction* action : menu_->actions()) action->setEnabled(true);
  });
  auto* edit = new QAction(w_.lvPrograms);
  edit->setObjectName(QStringLiteral("EditProgram"));
  // Return is the main key, Enter the one on the number pad; Qt treats them as two keys.
  edit->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  edit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  w_.lvPrograms->addAction(edit);
  connect(edit, &QAction::triggered, this, &ListCommands::EditSelected);
}

void ListCommands::AddRowCommand(QAction* action) {
  AddCommand(action, [this] { return SelectedSlot() >= 0; });
}

// The test runs each time the menu opens, so whatever it captures must live as long as this
// object. Without the entry in menuItems_ the action would never be disabled by EnableMenuItems.
void ListCommands::AddCommand(QAction* action, std::function<bool()> offered) {
  menu_->addAction(action);
  menuItems_.push_back({action, std::move(offered)});
}

int ListCommands::SelectedSlot() const { return w_.lvPrograms->SelectedSlot(); }

QList<int> ListCommands::SelectedSlots() const { return w_.lvPrograms->SelectedSlots(); }

void ListCommands::SelectSlot(int slot) { w_.lvPrograms->SelectSlot(slot); }

// The model comes first: the cursor is used as a row number, and it matches a slot only once the
// rows are back in slot order.
void ListCommands::Rebuild() {
  model_->Rebuild();
  w_.lvPrograms->SelectRow(session_.Transfers().GetAllCursor());
}

void ListCommands::OfferTextOn(QWidget& programBuffer) {
  auto* copy = new QAction(QStringLiteral("Copy as text"), &programBuffer);
  copy->setObjectName(QStringLiteral("CopyBufferAsText"));
  connect(copy, &QAction::triggered, this, [this] {
    // The text is made from the Program Buffer, so the controls are written to it first; otherwise
    // edits still held in the controls could be left out.
    editor_.ControlsToProgramBuffer();
    CopyAsText(session_.Library().ProgramBuffer());
  });
  auto* paste = new QAction(QStringLiteral("Paste text"), &programBuffer);
  paste->setObjectName(QStringLiteral("PasteTextIntoBuffer"));
  connect(paste, &QAction::triggered, this, [this] { PasteText(-1); });
  bufferMenu_ = new QMenu(&programBuffer);
  bufferMenu_->setObjectName(QStringLiteral("ProgramBufferMenu"));
  bufferMenu_->addActions({copy, paste});
  programBuffer.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&programBuffer, &QWidget::customContextMenuRequested, this,
          [this, &programBuffer](QPoint at) { bufferMenu_->popup(programBuffer.mapToGlobal(at)); });
  // The list's Ctrl+V works there too (a text box keeps its own): one key, pasting where the
  // focus is.
  programBuffer_ = &programBuffer;
  // The Paste action is found by its object name, so BuildMenu must have run and the name must
  // stay the same. Sharing the action means one handler serves both places, and PasteOnSelected
  // tells them apart by the focus.
  for (const MenuItem& item : menuItems_) {
    if (item.action->objectName() == QLatin1String("Paste1")) programBuffer.addAction(item.action);
  }
}

// Works on the row's slot, which is also handed over as the source so that the editor's program is
// tied to that row. PlayProgram uses the source Main instead.
void ListCommands::EditSelected() {
  const int slot = SelectedSlot();
  if (slot < 0 || !gate_.MayChangeLibrary()) return;
  history_.Record(librarian_.BringIntoEditor(session_.Library().Slot(slot), {EditorSource::Row, slot}));
}

void ListCommands::EnableMenuItems() {
  for (const MenuItem& item : menuItems_) item.action->setEnabled(item.offered());
}

// The dialog is made once and then reused, so it may already be open behind the window; hence the
// raise and activate after show. It gets the gate as a callback and can ask at the moment it wants
// to change something.
void ListCommands::ShowDifferences() {
  const QList<int> chosen = w_.lvPrograms->SelectedSlots();
  if (chosen.isEmpty() || chosen.size() > 2) return;
  if (differences_ == nullptr) {
    differences_ = new DifferencesDialog(session_.Library(), history_, [this] { return gate_.MayChangeLibrary(); },
                                         &window_);
  }
  if (chosen.size() == 2) {
    differences_->CompareSlots(chosen[0], chosen[1]);
  } else {
    differences_->CompareWithBuffer(chosen[0]);
  }
  differences_->show();
  differences_->raise();
  differences_->activateWindow();
}

// Copying only reads, so the gate is not asked. Clearing the flag makes this row the last thing
// copied: text copied before it no longer wins, text copied after it does.
void ListCommands::CopySelected() {
  const int slot = SelectedSlot();
  if (slot < 0) return;
  librarian_.Copy(slot);
  textIsNewer_ = false;
}

bool ListCommands::ClipboardHoldsText() const {
  // The flag alone is not enough: copying a picture or blanks also sets it, and then Paste should
  // still take the copied row.
  return textIsNewer_ && !QGuiApplication::clipboard()->text().trimmed().isEmpty();
}

void ListCommands::PasteOnSelected() {
  // The focus is tested before the selection, because a row stays selected while the user works in
  // the editor. Without this test, Ctrl+V there would overwrite that row.
  if (programBuffer_ != nullptr && programBuffer_->isAncestorOf(QApplication::focusWidget())) {
    PasteText(-1);
    return;
  }
  const int slot = SelectedSlot();
  if (slot < 0 || !gate_.MayChangeLibrary()) return;
  // Whichever was copied last: a row, or text from anywhere.
  if (ClipboardHoldsText() || !session_.Library().Clipboard()) {
    PasteText(slot);
    return;
  }
  history_.Record(librarian_.Paste(slot));
}

void ListCommands::CopyAsText(const AStation& program) {
  // Setting the text changes the system clipboard, which sets textIsNewer_ through the
  // constructor's connection; the next Paste therefore takes this line, not an earlier copied row.
  QGuiApplication::clipboard()->setText(QString::fromStdString(ProgramAsText(program, session_.ServedFlavour())));
  status_.Show(QStringLiteral("Copied the sound as one line of text."));
}

void ListCommands::PasteText(int slot) {
  if (!gate_.MayChangeLibrary()) return;
  // The whole line is parsed before anything is touched, so a refused line leaves slot, editor and
  // undo history as they were.
  const Result<ProgramFromText> pasted = ProgramOfText(QGuiApplication::clipboard()->text().toStdString());
  if (!pasted) {
    status_.Show(QStringLiteral("Not pasted: %1").arg(QString::fromStdString(pasted.error())));
    return;
  }
  if (slot < 0) {
    PlayProgram(pasted->program);
  } else {
    history_.Record(librarian_.Drop(slot, pasted->program));
  }
}

void ListCommands::InitializeSelected() {
  const int slot = SelectedSlot();
  // Delete calls this directly without the menu's test, so a missing row (-1) must be caught here.
  if (slot < 0 || !gate_.MayChangeLibrary()) return;
  history_.Record(librarian_.Initialize(slot));
}

void ListCommands::InitializeBuffer() {
  if (!gate_.MayChangeLibrary()) return;
  history_.Record(librarian_.InitializeBuffer());
}

void ListCommands::CopyBufferToSelected() {
  const int slot = SelectedSlot();
  if (slot < 0 || !gate_.MayChangeLibrary()) return;
  // StoreBuffer is given only the slot and stores what the Program Buffer holds, so the controls
  // have to be written to the buffer before it.
  editor_.ControlsToProgramBuffer();
  history_.Record(librarian_.StoreBuffer(slot));
}

void ListCommands::UpdateSorting() {
  // The gate comes first so that no question is asked when the answer could not be acted on.
  // Closing the box without choosing Yes also leaves memory alone.
  if (!gate_.MayChangeLibrary() || UpdateSortingQuestion(&window_)->exec() != QMessageBox::Yes) return;
  history_.Record(librarian_.ApplyOrder(model_->Order()));
}

// "Main" ---------------------------------------------------------------------------------------

bool ListCommands::MainGroupTakes(const QDropEvent& event) const {
  // A row of the list, dropped on the group itself: the controls inside take no drops.
  const bool program = model_->DraggedSlot(event.mimeData()) >= 0 ||
                       event.mimeData()->data(QString::fromLatin1(kSoundMimeType)).size() ==
                           static_cast<qsizetype>(kProgramRecordSize);
  // The event's position is relative to the group, as childAt expects. Controls that take no drops
  // pass the drag up to the group, so a pointer over one of them arrives here too and has to be
  // refused.
  return gate_.MayChangeLibrary() && program && mainGroup_.childAt(event.position().toPoint()) == nullptr;
}

bool ListCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &mainGroup_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      // Drag enter and drag move events derive from QDropEvent in Qt, so one cast fits the three
      // cases.
      auto* drop = static_cast<QDropEvent*>(event);
      if (!MainGroupTakes(*drop)) {
        drop->ignore();
        return true;
      }
      // Forced to a copy: a source that is told its data was moved may remove the dragged row.
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (event->type() == QEvent::Drop) {
        // Sound bytes win if the drop carries both; the row's slot is used only when there are
        // none.
        const QByteArray sound = drop->mimeData()->data(QString::fromLatin1(kSoundMimeType));
        if (sound.isEmpty()) {
          if (const int slot = model_->DraggedSlot(drop->mimeData()); IsValidSlot(slot)) {
            PlayProgram(session_.Library().Slot(slot));
          }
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
      return QObject::eventFilter(watched, event);
  }
}

// What is sent is the Program Buffer after the program was brought in, not the argument, so the
// order matters. The undo step is recorded before sending: if sending fails, the program stays in
// the editor, can be undone, and the error is shown.
void ListCommands::PlayProgram(const AStation& program) {
  if (!gate_.MayChangeLibrary()) return;
  history_.Record(librarian_.BringIntoEditor(program, EditorSource::Main));
  const Status sent = session_.Transfers().SendCurrentSound(session_.Library().ProgramBuffer());
  if (!sent) status_.ShowError(QString::fromStdString(sent.error));
}

// Only builds the box; the caller runs it and owns it through the unique_ptr.
std::unique_ptr<QMessageBox> UpdateSortingQuestion(QWidget* parent) {
  return WarningQuestion(kUpdateSortingQuestion, parent);
}

}  // namespace ws::ui
