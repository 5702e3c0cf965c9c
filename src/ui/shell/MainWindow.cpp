#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTimer>

#include <utility>

#include "model/Flavour.h"
#include "transfers/Session.h"
#include "ui/common/CommandGate.h"
#include "ui/common/ProblemBox.h"
#include "ui/common/UndoHistory.h"
#include "ui/editor/BufferMarks.h"
#include "ui/editor/EditKeeping.h"
#include "ui/editor/LiveControls.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/editor/UndoControls.h"
#include "ui/explore/ExploreControls.h"
#include "ui/explore/NamingCommands.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/ListCommands.h"
#include "ui/librarian/ProgramListModel.h"
#include "ui/librarian/ProgramListView.h"
#include "ui/librarian/Recovery.h"
#include "ui/play/ControllerControls.h"
#include "ui/play/ControllersDialog.h"
#include "ui/play/KeysControls.h"
#include "ui/play/MidiLearn.h"
#include "ui/shell/Feedback.h"
#include "ui/shell/GoToControl.h"
#include "ui/shell/ReturnWatch.h"
#include "ui/shell/StatusReports.h"
#include "ui/transfers/TransferCommands.h"
#include "ui/widgets/Accessibility.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {

MainWindow::MainWindow(Session& session, Rooms& rooms, QWidget* parent)
    : QWidget(parent), session_(session), rooms_(rooms), w_(BuildForm(this)), librarian_(session.Library()) {
  setObjectName(QStringLiteral("AStationForm"));  // the window's saved geometry is kept under this name
  setWindowTitle(QString::fromStdString(FullProgramName()));
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  BuildRooms();

  connect(w_.BtnClose, &QPushButton::clicked, this, &QWidget::close);
  connect(w_.BtnAbout, &QPushButton::clicked, this, &MainWindow::aboutRequested);
  connect(w_.BtnSounds, &QPushButton::clicked, this, &MainWindow::soundsRequested);
  connect(w_.BtnFlavour, &QPushButton::clicked, this, &MainWindow::flavourSwitchRequested);
  connect(new ReturnWatch(this), &ReturnWatch::returned, this, &MainWindow::Activate);
  // Ctrl+Q, named in the button's tip.
  auto* quit = new QAction(this);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcutContext(Qt::WindowShortcut);
  addAction(quit);
  connect(quit, &QAction::triggered, this, [this] { close(); });
  w_.BtnClose->setToolTip(QStringLiteral("Closes the window (%1)").arg(quit->shortcut().toString(QKeySequence::NativeText)));
  OfferKeyboardWays();
  gate_->Recheck();
}

void MainWindow::OfferKeyboardWays() {
  for (QToolButton* button : findChildren<QToolButton*>()) {
    if (button->menu() != nullptr) OpenMenuFromKeyboard(*button);
  }
  // Shift+F10 and the menu key open the focused control's menu where it is, not where the
  // pointer happens to be.
  auto* contextMenu = new QAction(this);
  contextMenu->setObjectName(QStringLiteral("ContextMenuKey"));
  contextMenu->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
  contextMenu->setShortcutContext(Qt::WindowShortcut);
  addAction(contextMenu);
  connect(contextMenu, &QAction::triggered, this, [this] {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || focused->window() != this) return;
    const QPoint at = focused->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
    QCoreApplication::sendEvent(focused, &event);
  });
  auto* goTo = new QAction(this);
  goTo->setObjectName(QStringLiteral("GoToControlAction"));
  goTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  goTo->setShortcutContext(Qt::WindowShortcut);
  addAction(goTo);
  // Made when first asked for: the window starts no later for it.
  connect(goTo, &QAction::triggered, this, [this] {
    if (goTo_ == nullptr) goTo_ = new GoToControl(*this);
    goTo_->Open();
  });
  // On a screen smaller than the window, what takes the focus comes into view.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && w_.content->isAncestorOf(now)) w_.scroller->ensureWidgetVisible(now);
  });
}

void MainWindow::BuildRooms() {
  Library& library = session_.Library();
  QWidget& window = *this;
  gate_ = new CommandGate(session_, this);
  status_ = new StatusReports(*w_.lblTransferState, *gate_, session_.Transfers(), window);
  auto* history = new UndoHistory(library, this);
  auto* editor = new ProgramEditor(w_.editor, library, *gate_, this);
  auto* undo = new UndoControls(w_.editor, session_, *history, *editor, *gate_, window);
  auto* document = new Document(library, this);
  auto* files = new FileCommands(w_.librarian, session_, *document, librarian_, *history, *gate_, *status_, *editor, window);
  connect(files, &FileCommands::programsEntered, this, &MainWindow::programsEntered);
  auto* list = new ListCommands(w_.librarian, *w_.editor.mainGroup, session_, librarian_, *history, *gate_, *status_,
                                *editor, *files, window);
  auto* marks = new BufferMarks(library, session_.Transfers().Marks(), *w_.editor.programBufferGroup, list->Model(), this);
  auto* live = new LiveControls(w_.editor,
                                {w_.librarian.BtnInitializeBuffer, w_.librarian.BtnCopyBuffer, w_.explore.BtnMutate,
                                 w_.explore.udMutateAmount},
                                *w_.librarian.lvPrograms, session_, *marks, *editor, *gate_, this);
  const auto midiOutChannel = [editor] { return editor->MidiOutChannel(); };
  auto* keys = new KeysControls(w_.play, *w_.editor.programBufferGroup, window, session_, midiOutChannel, this);
  const auto synthesizerInput = [this] {
    return session_.Midi().IsInputOpen() ? session_.Midi().InputName() : w_.transfers.cbMidiIn->currentText();
  };
  auto* controller = new ControllerControls(w_.play, session_, midiOutChannel, synthesizerInput, *status_, this);
  auto* transfers = new TransferCommands(w_.transfers, session_, librarian_, *history, *gate_, *status_,
                                         {*editor, *files, *controller, *w_.librarian.lvPrograms}, window);
  feedback_ = new Feedback(w_, session_, *gate_, *status_, *transfers, window);
  auto* edits = new EditKeeper(library, *status_, this);
  auto* explore = new ExploreControls(w_.explore, w_.editor, session_, librarian_, *history, *editor, *gate_,
                                      *status_, *live, list->Model(), window);
  explore->OfferOnRows(*list);
  list->OfferTextOn(*w_.editor.programBufferGroup);
  auto* naming = new NamingCommands(w_.editor, library, *history, *editor, *gate_, *status_, *list, this);
  auto* learn = new MidiLearn(w_.editor.program, session_, explore->Locks(), *undo, *gate_, *status_, this);
  OfferControllersDialog(*controller, *learn, window);

  rooms_ = Rooms{.widgets = &w_, .gate = gate_, .status = status_, .history = history, .document = document,
                 .librarian = &librarian_, .editor = editor, .undo = undo, .live = live, .edits = edits,
                 .list = list, .files = files, .transfers = transfers, .keys = keys, .controller = controller,
                 .learn = learn, .explore = explore, .naming = naming};
}

MainWindow::~MainWindow() {
  // The session may outlive the window; it must not ask a list that is gone.
  session_.Dispatcher().SetSelectedSlotProvider({});
  // A number still being typed is committed when its box loses the focus as the window goes,
  // after the control sets are gone: it may reach neither MIDI learn nor the undo controls, and
  // no enabled state is brought up to date any more.
  disconnect(gate_, nullptr, nullptr, nullptr);
  // The scrolling that follows the focus asks widgets that go before the window does.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  for (QObject* part : findChildren<QObject*>()) disconnect(&session_.Transfers(), nullptr, part, nullptr);
  delete std::exchange(rooms_.learn, nullptr);  // it holds the undo controls and the locks
  delete std::exchange(rooms_.undo, nullptr);
  // Focus moves while the children go; the window is no window any more by then.
  delete feedback_;
  rooms_ = Rooms{};
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Asking the MIDI system for its ports takes as long as drawing the window: the lists are
  // filled once this first paint is on screen. This stays a zero-delay timer: no signal says
  // that a paint has reached the screen, and filling here would hold the paint back.
  if (!deviceListsFilled_) {
    deviceListsFilled_ = true;
    QTimer::singleShot(0, rooms_.transfers, &TransferCommands::FillDeviceLists);
  }
}

void MainWindow::Activate() {
  rooms_.list->Rebuild();
  gate_->Recheck();
  emit formActivated();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first display builds the list, before the window is first drawn.
  if (!shown_) {
    shown_ = true;
    Activate();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A port may have gone while another application had the focus.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) gate_->Recheck();
}

bool MainWindow::MayClose() {
  // A transfer goes on only by the user's word; the library question then knows what it holds.
  if (!gate_->MayInterrupt(QStringLiteral("close"), *this)) return false;
  const bool reading = session_.Transfers().Running() == BulkTransfer::GetAll;
  const QString stopped = gate_->StopTransfer(QStringLiteral("before closing"));
  if (!stopped.isEmpty()) status_->Show(stopped);
  const Library& library = session_.Library();
  FileCommands& files = *rooms_.files;
  EditKeeper& edits = *rooms_.edits;
  const QString fetched = reading && !stopped.isEmpty() ? QStringLiteral("The library is only part fetched. %1").arg(stopped) : QString();
  if (!library.HoldsUnstoredEdit()) return files.AskToSaveChanges(fetched) != FileCommands::SaveChoice::Cancelled;
  const AStation edit = library.ProgramBuffer();
  const bool canKeep = edits.CanKeep();
  bool keep = false;
  if (rooms_.document->HasUnsavedWork()) {
    const QString note = fetched.isEmpty() ? UnstoredEditNote(canKeep) : fetched + QLatin1Char('\n') + UnstoredEditNote(canKeep);
    const FileCommands::SaveChoice choice = files.AskToSaveChanges(note);
    if (choice == FileCommands::SaveChoice::Cancelled) return false;
    keep = choice == FileCommands::SaveChoice::Saved && canKeep;
  } else {
    const auto question = UnstoredEditQuestion(canKeep, this);
    question->exec();
    w_.librarian.lvPrograms->setFocus();
    const QMessageBox::ButtonRole answer = question->buttonRole(question->clickedButton());
    if (answer != QMessageBox::AcceptRole && answer != QMessageBox::DestructiveRole) return false;
    keep = answer == QMessageBox::AcceptRole;
  }
  if (!keep || edits.Keep(edit)) return true;
  ShowProblem(this, {.title = QStringLiteral("Warning"), .text = QStringLiteral("The edited sound was not kept in the Sounds."),
                     .informative = QStringLiteral("The sound database stopped working. The window stays open."),
                     .name = QStringLiteral("EditNotKeptBox")});
  return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  session_.Disconnect();
  event->accept();
  emit closed();
}

RecoveryKeeper* KeepWindowRecovery(MainWindow& window, Library& library, const Rooms& rooms, const QString& root,
                                   std::chrono::milliseconds interval) {
  RecoveryKeeper* keeper = KeepRecovery(library, *rooms.document, *rooms.files, window, root, interval);
  QObject::connect(&window, &MainWindow::closed, keeper, &RecoveryKeeper::Release);
  return keeper;
}

EndingWithoutClose EndWithoutClose(const Rooms& rooms, RecoveryKeeper* recovery, const QString& why) {
  EndingWithoutClose ending;
  ending.stopped = rooms.gate->StopTransfer(why);
  if (!ending.stopped.isEmpty()) rooms.status->Show(ending.stopped);
  rooms.edits->KeepBeforeEnding();
  ending.kept = recovery != nullptr && recovery->KeepBeforeEnding(ending.stopped);
  return ending;
}

}  // namespace ws::ui
