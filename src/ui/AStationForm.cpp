/*
 * Wires the main window's widgets to the session: button clicks start transfers, and signals from
 * the library and the transfers come back as control values, status text and message boxes. The
 * library holds the Program Buffer and the globals; the controls are a view that is read back into
 * them before a Set sends anything. UpdateMidiControls decides which commands are enabled from the
 * open ports and the running transfer, and is called again whenever either may have changed.
 * Commands that touch the synthesizer return a Status, which ShowRefusal turns into an error box,
 * while longer writes report later through signals. The helper objects are built in the
 * constructor in the order they need each other, and the destructor takes some of them down by
 * hand for the same reason.
 */
#include "ui/AStationForm.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <utility>

#include "model/Flavour.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Session.h"
#include "ui/BufferMarks.h"
#include "ui/DeviceLists.h"
#include "ui/EditKeeping.h"
#include "ui/ExploreControls.h"
#include "ui/Feedback.h"
#include "ui/FileCommands.h"
#include "ui/ControllerControls.h"
#include "ui/ControllersDialog.h"
#include "ui/KeysControls.h"
#include "ui/LiveControls.h"
#include "ui/MidiLearn.h"
#include "ui/MidiControls.h"
#include "ui/MidiSettings.h"
#include "ui/OverwrittenPrograms.h"
#include "ui/ProblemBox.h"
#include "ui/ProgressLine.h"
#include "ui/ProgramListView.h"
#include "ui/SetAllBackup.h"
#include "ui/SetChangedCommand.h"
#include "ui/SynthesizerWindow.h"
#include "ui/UndoControls.h"
#include "ui/UndoHistory.h"

namespace ws::ui {

TAStationForm::TAStationForm(Session& session, QWidget* parent)
    : QWidget(parent), session_(session), w_(BuildForm(this)), librarian_(session.Library()) {
  setObjectName(QStringLiteral("AStationForm"));
  setWindowTitle(QString::fromStdString(FullProgramName()));
  setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  deviceLists_ = new DeviceLists(session_, w_.cbMidiIn, w_.cbMidiOut, this);
  connect(deviceLists_, &DeviceLists::lostPortsReturned, this, &TAStationForm::BtnConnectClick);

  connect(w_.BtnConnect, &QPushButton::clicked, this, &TAStationForm::BtnConnectClick);
  connect(w_.BtnDisconnect, &QPushButton::clicked, this, &TAStationForm::BtnDisconnectClick);
  connect(w_.BtnRestoreOverwritten, &QPushButton::clicked, this, &TAStationForm::BtnRestoreOverwrittenClick);
  // controller_ is read when the button is clicked, not when it is connected; it is created
  // further down.
  connect(w_.BtnMidiSettings, &QPushButton::clicked, this, [this] {
    MidiSettingsDialog dialog(session_, this, controller_);
    dialog.exec();
  });
  connect(w_.BtnGetCurrSound, &QPushButton::clicked, this, &TAStationForm::BtnGetCurrSoundClick);
  connect(w_.BtnGetProgNr, &QPushButton::clicked, this, &TAStationForm::BtnGetProgNrClick);
  connect(w_.BtnGetGlobals, &QPushButton::clicked, this, &TAStationForm::BtnGetGlobalsClick);
  connect(w_.BtnGetAll, &QPushButton::clicked, this, &TAStationForm::BtnGetAllClick);
  connect(w_.BtnSetCurrSound, &QPushButton::clicked, this, &TAStationForm::BtnSetCurrSoundClick);
  connect(w_.BtnSetProgNr, &QPushButton::clicked, this, &TAStationForm::BtnSetProgNrClick);
  connect(w_.BtnSetGlobals, &QPushButton::clicked, this, &TAStationForm::BtnSetGlobalsClick);
  connect(w_.BtnSetAll, &QPushButton::clicked, this, &TAStationForm::BtnSetAllClick);
  connect(w_.BtnCancelTransfer, &QPushButton::clicked, this, &TAStationForm::BtnCancelTransferClick);
  connect(w_.BtnResumeGetAll, &QPushButton::clicked, this, &TAStationForm::BtnResumeGetAllClick);
  connect(w_.BtnGetMissing, &QPushButton::clicked, this, [this] { ShowRefusal(session_.Transfers().StartGetMissing()); });
  // Test buttons count from 1, so array index 0 calls BtnTestClick(1).
  for (int i = 0; i < 4; ++i) {
    connect(w_.BtnTest[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
            [this, i] { BtnTestClick(i + 1); });
  }
  connect(w_.BitBtn1, &QPushButton::clicked, this, &QWidget::close);
  connect(w_.BtnAbout, &QPushButton::clicked, this, &TAStationForm::aboutRequested);
  connect(w_.BtnSounds, &QPushButton::clicked, this, &TAStationForm::soundsRequested);
  connect(w_.BtnFlavour, &QPushButton::clicked, this, &TAStationForm::flavourSwitchRequested);

  Library& library = session_.Library();
  history_ = new UndoHistory(library, this);
  undo_ = new UndoControls(w_, session_, *history_, *this, *this);
  // An Edited change comes from the controls themselves, as in ControlsToProgramBuffer. Redrawing
  // on it would write over the control the user is working in, so only a replaced buffer is shown
  // anew.
  connect(&library, &Library::bufferChanged, this, [this](BufferChange change) {
    if (change == BufferChange::Replaced) ProgramBufferToControls();
  });
  connect(&library, &Library::globalsChanged, this, &TAStationForm::GlobalsToControls);
  Transfers& transfers = session_.Transfers();
  transfers.SetTimings(RememberedTimings(transfers.Timings()));
  connect(&transfers, &Transfers::progressChanged, w_.pgProgramsList, &QProgressBar::setValue);
  connect(&transfers, &Transfers::errorOccurred, this, &TAStationForm::ShowError);
  connect(&transfers, &Transfers::getAllStalled, this, &TAStationForm::ShowGetAllStall);
  connect(&transfers, &Transfers::stateChanged, this, &TAStationForm::UpdateMidiControls);
  // A single Get can bring a missing program too, and a loaded library clears the marks.
  connect(&transfers.States(), &SlotStates::slotChanged, this, &TAStationForm::UpdateMidiControls);
  connect(&transfers.States(), &SlotStates::allChanged, this, &TAStationForm::UpdateMidiControls);
  singleWrite_ = new SingleWrite(session_, WriteAnywayQuestion(this), this);
  connect(singleWrite_, &SingleWrite::failed, this, &TAStationForm::ShowError);
  // An empty path means that nothing was kept. kOverwrittenGlobals is a marker in the place of a
  // program number, so it is tested before the number goes into a text.
  connect(singleWrite_, &SingleWrite::written, this, [this](int number, const std::filesystem::path& keptFile) {
    const bool kept = !keptFile.empty();
    if (number == kOverwrittenGlobals) {
      ShowStatus(kept ? QStringLiteral("Global settings sent; the earlier ones are kept (Restore...).")
                      : QStringLiteral("Global settings sent; the earlier ones were not kept."));
      return;
    }
    ShowStatus(kept ? QStringLiteral("Set Program nr: program %1 sent; what it held before is kept (Restore...).").arg(number)
                    : QStringLiteral("Set Program nr: program %1 sent; what it held before was not kept.").arg(number));
  });
  setAllRun_ = new BackedUpSetAll(session_, this);
  // `read` tells the two failures apart: true when the programs were read but the file was not
  // saved, false when the reading itself stopped.
  connect(setAllRun_, &BackedUpSetAll::backupFailed, this, [this](const QString& reason, bool read) {
    ShowError((read ? QStringLiteral("Set All did not start: the backup was not saved (%1). Nothing was written.")
                    : QStringLiteral("Set All did not start: the backup stopped (%1). Nothing was written."))
                  .arg(reason));
  });
  connect(setAllRun_, &BackedUpSetAll::refused, this, &TAStationForm::ShowError);
  // Shares setAllRun_ with the Set All button, so it can be built only after it.
  setChanged_ = new SetChangedCommand(*this, session_, *setAllRun_, *this, this);
  auto* more = new QMenu(w_.BtnSetAllMore);
  more->setObjectName(QStringLiteral("SetAllMenu"));
  QAction* setChanged = more->addAction(QStringLiteral("Set Changed..."), this, [this] { setChanged_->Run(); });
  setChanged->setObjectName(QStringLiteral("ActSetChanged"));
  setChanged->setToolTip(QStringLiteral("Writes only the programs that differ from what the synthesizer holds"));
  QAction* synthesizer = more->addAction(QStringLiteral("Synthesizer..."), this, &TAStationForm::ShowSynthesizerWindow);
  synthesizer->setObjectName(QStringLiteral("ActSynthesizer"));
  w_.BtnSetAllMore->setMenu(more);
  new ProgressLine(*w_.pgProgramsList, transfers, *setAllRun_, this);
  // A match needs only the status line; a mismatch also opens the error box.
  connect(&transfers, &Transfers::verifyFinished, this, [this](bool matches, const QString& report) {
    if (matches) {
      ShowStatus(WithBackupNote(report));
    } else {
      ShowError(report);
    }
  });
  connect(&session_.Dispatcher(), &Dispatcher::programArrived, w_.pgProgramsList, &QProgressBar::setValue);
  connect(&session_, &Session::midiControlsChanged, this, &TAStationForm::UpdateMidiControls);
  document_ = new Document(library, this);
  files_ = new FileCommands(w_, session_, *document_, librarian_, *history_, *this, *this);
  connect(files_, &FileCommands::programsEntered, this, &TAStationForm::programsEntered);
  ConnectLibrarian();
  // programList_ must be set by this point, since marks_ here and explore_ below take it by
  // reference.
  marks_ = new BufferMarks(library, transfers.Marks(), *w_.programBufferGroup, *programList_, this);
  live_ = new LiveControls(w_, session_, *marks_, *this, this);
  keys_ = new KeysControls(w_, *this, session_, this);
  controller_ = new ControllerControls(w_, session_, *this, this);
  feedback_ = new Feedback(w_, session_, *this, *this);
  edits_ = new EditKeeper(library, *this, this);
  explore_ = new ExploreControls(w_, session_, *history_, *this, *live_, *programList_, *this);
  // Takes the locks from explore_ and holds on to undo_, so both must exist first; the destructor
  // deletes learn_ before undo_ to match.
  learn_ = new MidiLearn(w_, session_, explore_->Locks(), *undo_, *this, this);
  auto* controllers = new QAction(QStringLiteral("Controllers..."));
  controllers->setObjectName(QStringLiteral("ActControllers"));
  connect(controllers, &QAction::triggered, this, [this] {
    ControllersDialog dialog(*learn_, this);
    dialog.exec();
  });
  controller_->AddMenuAction(controllers);

  // The signals connected above tell only of later changes, so the first contents are put into the
  // controls by hand.
  ProgramBufferToControls();
  GlobalsToControls();
  UpdateMidiControls();
}

TAStationForm::~TAStationForm() {
  // The session may outlive the window; it must not ask a list that is gone.
  session_.Dispatcher().SetSelectedSlotProvider({});
  // The history goes with the window's children, and a number still being typed is committed
  // when its box loses the focus as the window goes, after the control sets are gone: neither
  // may reach the undo controls, nor a transfer's end the buttons.
  disconnect(&session_.Transfers(), nullptr, this, nullptr);
  // std::exchange clears the member before the delete begins, so it never points at an object that
  // is half destroyed.
  delete std::exchange(learn_, nullptr);  // it holds the undo controls and the locks
  delete std::exchange(undo_, nullptr);
  // Focus moves while the children go; the window is no window any more by then.
  delete feedback_;
}

void TAStationForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  // Asking the MIDI system for its ports takes as long as drawing the window: the lists are
  // filled right after the window is first on screen.
  if (!deviceListsFilled_) {
    // Set when the filling is queued, not when it is done, so that further paints before the timer
    // fires do not queue it again.
    deviceListsFilled_ = true;
    // A delay of 0 lets this paint finish and return to the event loop first. With `this` as the
    // receiver, the call is dropped if the window is destroyed before then.
    QTimer::singleShot(0, this, &TAStationForm::FillMidiDeviceLists);
  }
}

void TAStationForm::ProgramBufferToControls() { ShowProgram(session_.Library().ProgramBuffer()); }

// Shows any record without storing it in the library. Setting a text or an index fires the same
// change signals as a user's edit, and showingProgram_ marks the span in which they come from
// here.
void TAStationForm::ShowProgram(const AStation& record) {
  ProgramControls values = DecodeProgram(record);
  showingProgram_ = true;
  w_.ebProgramName->setText(QString::fromStdString(values.name));
  w_.cbCategory->setCurrentIndex(values.category);
  ShowProgramControls(w_.program, values);
  showingProgram_ = false;
}

void TAStationForm::LeaveCompare() { live_->SetCompare(false); }

void TAStationForm::ControlsToProgramBuffer() {
  LeaveCompare();  // the controls must show the edit before it is read back
  ProgramControls values = ReadProgramControls(w_.program);
  values.name = w_.ebProgramName->text().toStdString();
  values.category = w_.cbCategory->currentIndex();
  // Encoding goes into a copy of the present buffer rather than an empty record, so whatever the
  // controls do not cover keeps its value. The Edited mark on the way back keeps the constructor's
  // handler from redrawing the controls.
  AStation buffer = session_.Library().ProgramBuffer();
  EncodeProgram(values, buffer);
  session_.Library().SetProgramBuffer(buffer, BufferChange::Edited);
}

void TAStationForm::GlobalsToControls() {
  showingGlobals_ = true;
  ShowGlobalsControls(w_.globals, DecodeGlobals(session_.Library().Globals()));
  showingGlobals_ = false;
}

// Works like ControlsToProgramBuffer, on a copy of the present record. Equal globals are not
// stored again, so reading back untouched controls causes no change.
void TAStationForm::ControlsToGlobals() {
  GlobalsRecord globals = session_.Library().Globals();
  EncodeGlobals(ReadGlobalsControls(w_.globals), globals);
  if (globals == session_.Library().Globals()) return;
  // globalsChanged leads to GlobalsToControls, which clears the flag itself when it is done; the
  // line after SetGlobals clears it when no such call came.
  showingGlobals_ = true;  // the record now holds what the controls show
  session_.Library().SetGlobals(globals);
  showingGlobals_ = false;
}

void TAStationForm::FillMidiDeviceLists() {
  if (deviceLists_->Fill()) BtnConnectClick();
  // Checked after the connect attempt, because BtnConnectClick writes to the same line and would
  // otherwise replace this message.
  if (deviceLists_->SystemSilent()) {
    ShowStatus(QStringLiteral("The MIDI system does not answer; its ports are listed once it does"));
  }
}

bool TAStationForm::TransferLocks() const { return session_.Transfers().Running() != BulkTransfer::None; }

void TAStationForm::UpdateMidiControls() {
  const Transfers& transfers = session_.Transfers();
  // The ui:: is needed: inside the class, the plain name finds this method and hides the free
  // function that works out the states from the ports.
  const MidiControlsState s = ui::UpdateMidiControls(session_.Midi().IsInputOpen(), session_.Midi().IsOutputOpen(),
                                                     transfers.States().Count(SlotState::Missing) > 0);
  const bool locked = TransferLocks();
  w_.BtnConnect->setEnabled(s.connect);
  w_.cbMidiIn->setEnabled(s.midiIn);
  w_.cbMidiOut->setEnabled(s.midiOut);
  w_.BtnDisconnect->setEnabled(s.disconnect);
  for (QPushButton* b : {w_.BtnGetCurrSound, w_.BtnGetProgNr, w_.BtnGetGlobals, w_.BtnGetAll}) {
    b->setEnabled(s.getButtons && !locked);
  }
  for (QPushButton* b : {w_.BtnSetCurrSound, w_.BtnSetProgNr, w_.BtnSetGlobals, w_.BtnSetAll}) {
    b->setEnabled(s.setButtons && !locked);
  }
  for (QPushButton* b : w_.BtnTest) b->setEnabled(s.testButtons && !locked);
  // What would change PC memory, the Program Buffer or the globals waits for the transfer too.
  for (QWidget* w : {static_cast<QWidget*>(w_.BtnLoadSingle), static_cast<QWidget*>(w_.BtnLoadAll),
                     static_cast<QWidget*>(w_.BtnImportSysEx), static_cast<QWidget*>(w_.BtnUpdateSorting),
                     static_cast<QWidget*>(w_.BtnRestoreOverwritten),
                     static_cast<QWidget*>(w_.programBufferGroup), static_cast<QWidget*>(w_.globalsGroup)}) {
    w->setEnabled(!locked);
  }
  // Cancel runs opposite to the others: it is enabled only while a transfer locks them.
  w_.BtnCancelTransfer->setEnabled(locked);
  undo_->Update();
  live_->Update();
  // Resume needs a stalled Get All as well as the ports, so after a lost port it stays grey until
  // the user connects again.
  w_.BtnResumeGetAll->setEnabled(!locked && s.getButtons && transfers.GetAllStatus() == GetAllState::Stalled);
  w_.BtnGetMissing->setEnabled(!locked && s.getMissing);
  // The line says why commands wait, or how a Get All stopped; once neither holds it clears,
  // unless it reports something else.
  QString state;
  if (locked) {
    state = transfers.BusyReason();
  } else if (transfers.GetAllStatus() == GetAllState::Stalled) {
    state = QStringLiteral("Get All stopped at program %1; the programs before it were received. "
                           "Resume asks again from there.")
                .arg(ProgramOfSlot(transfers.GetAllCursor()));
  }
  // While a transfer runs, `state` is filled and the flag becomes true. When the transfer ends,
  // `state` is empty but the flag is still true, so the line is cleared once. If another message
  // such as "Current sound sent" was shown in between, ShowStatus has reset the flag and that
  // message stays.
  if (!state.isEmpty() || statusShowsTransfer_) {
    ShowStatus(state);
    // Must follow ShowStatus, which sets the flag to false for every text it shows.
    statusShowsTransfer_ = !state.isEmpty();
  }
}

namespace {

// The text as it fits a room of `width` by `height`: the last line that fits cut with "…" when
// the rest does not. Lines are counted whole pixels high, as the label lays them out.
QString FitToRoom(const QString& text, const QFont& font, int width, int height) {
  QTextLayout layout(text, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // as the label wraps
  layout.setTextOption(wrap);
  layout.beginLayout();
  int lastStart = 0;
  int used = 0;
  bool fits = true;
  for (int n = 0;; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    used += static_cast<int>(std::ceil(line.height()));
    // The first line is accepted even when it is higher than the room, so there is always a line
    // to cut.
    if (n > 0 && used > height) {
      fits = false;
      break;
    }
    // Reached only by lines that fit. After the break it still holds the start of the last fitting
    // line, not of the one that was too much.
    lastStart = line.textStart();
  }
  layout.endLayout();
  if (fits) return text;
  // With lines starting at 0, 20 and 41 and room for two, the first 20 characters stay whole, and
  // everything from 20 on is shortened to one line's width.
  return text.left(lastStart) + QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

}  // namespace

void TAStationForm::ShowStatus(const QString& text) {
  QLabel* label = w_.lblTransferState;
  const QString shown = FitToRoom(text, label->font(), label->contentsRect().width(), label->contentsRect().height());
  label->setText(shown);
  // The full text is in the tooltip only when the label had to cut it; otherwise the tooltip is
  // emptied, so that none from an earlier message lingers.
  label->setToolTip(shown == text ? QString() : text);
  // Each text counts as an ordinary message at first; UpdateMidiControls sets the flag again for
  // its own.
  statusShowsTransfer_ = false;
}

// Does nothing on success, so a command's result can be passed straight in.
void TAStationForm::ShowRefusal(const Status& status) {
  if (!status) ShowError(QString::fromStdString(status.error));
}

void TAStationForm::ReportSent(const Status& status, const QString& sent) {
  ShowRefusal(status);
  // A port lost while the message left has reported that instead.
  if (status && session_.Midi().IsOutputOpen()) ShowStatus(sent);
}

// Serves the button, the return of lost ports and the first filling of the lists. One port may
// open while the other fails, so the failures and the ports' state are looked at separately.
void TAStationForm::BtnConnectClick() {
  const Status connected = session_.Connect(deviceLists_->ChosenInput(), deviceLists_->ChosenOutput());
  const QString failures = Reason(connected);
  deviceLists_->RememberConnection();
  // The enabled buttons show what opened; the reason for a port that did not stays at hand.
  const QString what = QStringLiteral("Opens the chosen MIDI input and output");
  w_.BtnConnect->setToolTip(failures.isEmpty() ? what : what + QLatin1Char('\n') + failures);
  // The line no longer reports an earlier loss once the ports are open again; a port that did
  // not open is said where it is seen, not only in the tooltip.
  const MidiService& midi = session_.Midi();
  // The reasons come one to a line and are joined for the status line: "a" and "b" on two lines
  // become "a; b". With no failure but not both ports open, the line is left as it is.
  if (!failures.isEmpty()) {
    ShowStatus(QStringLiteral("Not connected: %1").arg(failures.split(QLatin1Char('\n')).join(QStringLiteral("; "))));
  } else if (midi.IsInputOpen() && midi.IsOutputOpen()) {
    ShowStatus(QStringLiteral("Connected to MIDI input \"%1\" and output \"%2\"").arg(midi.InputName(), midi.OutputName()));
  }
  UpdateMidiControls();
}

void TAStationForm::BtnDisconnectClick() {
  session_.Disconnect();
  deviceLists_->RememberConnection();
  ShowStatus(QStringLiteral("Disconnected from the MIDI ports"));
  UpdateMidiControls();
}

void TAStationForm::BtnGetCurrSoundClick() { ShowRefusal(session_.Transfers().RequestCurrentSound()); }

void TAStationForm::BtnGetProgNrClick() {
  ShowRefusal(session_.Transfers().RequestProgram(w_.udProgramNumber->value()));
}

void TAStationForm::BtnGetGlobalsClick() { ShowRefusal(session_.Transfers().RequestGlobals()); }

void TAStationForm::BtnGetAllClick() {
  // The lock is tested first, so the user is not asked about saving while a transfer runs.
  // Declining the question leaves the library as it is.
  if (TransferLocks() || !files_->MaySaveChanges()) return;
  ShowRefusal(session_.Transfers().StartGetAll());
}

void TAStationForm::BtnSetCurrSoundClick() {
  // Takes in what the controls show, so the last edit is part of what is sent; it also leaves the
  // compare, so the sound sent is the edited one.
  ControlsToProgramBuffer();
  const Status s = session_.Transfers().SendCurrentSound(session_.Library().ProgramBuffer());
  ReportSent(s, QStringLiteral("Current sound sent"));
}

void TAStationForm::BtnSetProgNrClick() {
  ControlsToProgramBuffer();
  // Only a refusal to start is shown here. How the write ended comes later through singleWrite_'s
  // `written` and `failed` signals.
  ShowRefusal(singleWrite_->Start(w_.udProgramNumber->value(), session_.Library().ProgramBuffer()));
}

void TAStationForm::BtnSetGlobalsClick() {
  // May leave the record untouched when nothing was edited; the globals are sent all the same.
  ControlsToGlobals();
  ShowRefusal(singleWrite_->StartGlobals(session_.Library().Globals()));
}

void TAStationForm::BtnCancelTransferClick() { session_.Transfers().Cancel(); }

void TAStationForm::BtnResumeGetAllClick() { ShowRefusal(session_.Transfers().ResumeGetAll()); }

namespace {

// Both questions before a transfer or a rewrite of PC memory: "Warning", Yes or No, No preselected.
std::unique_ptr<QMessageBox> WarningQuestion(const char* text, QWidget* parent) {
  // The text is read as Latin-1, so the question constants must not hold characters beyond it.
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Warning"),
                                           QString::fromLatin1(text),
                                           QMessageBox::Yes | QMessageBox::No, parent);
  box->setDefaultButton(QMessageBox::No);
  return box;
}

}  // namespace

std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent) {
  auto box = WarningQuestion(kSetAllQuestion, parent);
  AddSetAllChoices(*box);
  return box;
}

std::unique_ptr<QMessageBox> UpdateSortingQuestion(QWidget* parent) {
  return WarningQuestion(kUpdateSortingQuestion, parent);
}

void TAStationForm::BtnSetAllClick() {
  const auto question = SetAllQuestion(this);
  // Closing the box counts as No. The box outlives exec, so its backup and verify choices can
  // still be read, and they are remembered only after a Yes.
  if (question->exec() == QMessageBox::Yes) {
    RememberSetAllChoices(*question);
    ShowRefusal(setAllRun_->Start(BackupChoice(*question)->isChecked(), VerifyChoice(*question)->isChecked()));
  }
  // The question took the focus; give it back where a stray key press cannot close the window.
  w_.lvPrograms->setFocus();
}

// The window is built on first use and then kept, so opening it again only brings it to the front.
void TAStationForm::ShowSynthesizerWindow() {
  if (!synthWindow_) {
    // The window writes through the form's own objects, so a program sent from there goes through
    // the same SingleWrite as Set Program nr, with its question and its reports.
    SynthesizerWindow::Commands commands{
        [this](int slot) { return singleWrite_->Start(ProgramOfSlot(slot), session_.Library().Slot(slot)); },
        [this] { setChanged_->Run(); }, [this](const QString& text) { ShowStatus(text); }};
    synthWindow_ = new SynthesizerWindow(session_, *history_, std::move(commands), this);
  }
  synthWindow_->show();
  synthWindow_->raise();
  synthWindow_->activateWindow();
}

// Restoring changes only the PC side: a program goes back through the librarian and globals go
// into the Globals group, and nothing is sent. What the librarian returns is recorded in the
// history.
void TAStationForm::BtnRestoreOverwrittenClick() {
  OverwrittenDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted) return;
  const OverwrittenProgram* entry = dialog.ChosenEntry();
  // Kept globals are handled first and return early, because the program path below needs a chosen
  // program.
  if (const std::optional<GlobalsRecord>& globals = dialog.ChosenGlobals()) {
    history_->Record(librarian_.RestoreOverwrittenGlobals(*globals));
    ShowStatus(QStringLiteral("The Globals group holds the settings kept %1; Set Globals sends them.")
                   .arg(entry->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return;
  }
  if (!dialog.Chosen()) return;
  history_->Record(librarian_.RestoreOverwritten(entry->number, *dialog.Chosen()));
}

void TAStationForm::BtnTestClick(int button) {
  // The notes go out on the channel chosen as "Midi Out" in the Globals group.
  const auto* channel = qobject_cast<QComboBox*>(w_.globals.Control("cbChnOut"));
  session_.Transfers().PlayTestNotes(button, channel->currentIndex());
}

QString TAStationForm::WithBackupNote(const QString& text) const {
  // The backup of the synthesizer's programs before a Set All stays named in its reports.
  if (setAllRun_->BackupFile().empty()) return text;
  // A full stop is added only where the text lacks one: "Verify: all 400 programs match what was
  // sent" gets one before the second sentence.
  return QStringLiteral("%1%2 The synthesizer's programs from before are in %3")
      .arg(text, text.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."),
           QString::fromStdString(setAllRun_->BackupFile().string()));
}

void TAStationForm::ShowError(const QString& text) {
  // The status line takes only the first line of the text; the box shows all of it.
  ShowStatus(text.section(QLatin1Char('\n'), 0, 0));
  ShowProblem(this, {.icon = QMessageBox::Critical, .title = QStringLiteral("Error"), .text = text,
                     .name = QStringLiteral("ErrorBox")});
}

void TAStationForm::ShowGetAllStall(const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("GetAllStallBox"));
  // open() returns at once instead of waiting as exec() does, so the box has to live on the heap
  // and delete itself when it is closed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  if (!session_.Midi().IsOutputOpen()) {
    // The port went: Resume waits until the user connects again.
    box->setInformativeText(QStringLiteral("The programs that arrived are kept. After Connect, Resume asks again from there."));
    box->addButton(QMessageBox::Ok);
    box->open();
    return;
  }
  box->setInformativeText(QStringLiteral("The programs that arrived are kept. Resume asks again from there."));
  QPushButton* resume = box->addButton(QStringLiteral("Resume"), QMessageBox::AcceptRole);
  box->addButton(QMessageBox::Cancel);
  // Cancel, or closing the box, only leaves the Get All stalled, and the Resume button in the
  // window stays available for later.
  connect(box, &QMessageBox::buttonClicked, this, [this, resume](QAbstractButton* clicked) {
    if (clicked == resume) ShowRefusal(session_.Transfers().ResumeGetAll());
  });
  box->open();
}

void TAStationForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first display builds the list, before the window is first drawn.
  if (!shown_) {
    shown_ = true;
    FormActivate();
  }
}

void TAStationForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A port may have gone while another application had the focus.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateMidiControls();
}

// Returns true when the window may go. With no unstored edit, only the question about unsaved
// changes counts. With one, the edit is mentioned in that question if there is unsaved work, and
// gets a question of its own if there is not, so the user answers only one of the two.
bool TAStationForm::MayClose() {
  const Library& library = session_.Library();
  if (!library.HoldsUnstoredEdit()) return files_->MaySaveChanges();
  // A copy taken before the questions, so what is kept is the sound as it stood when closing
  // began.
  const AStation edit = library.ProgramBuffer();
  const bool canKeep = edits_->CanKeep();
  bool keep = false;
  if (document_->HasUnsavedWork()) {
    const FileCommands::SaveChoice choice = files_->AskToSaveChanges(UnstoredEditNote(canKeep));
    if (choice == FileCommands::SaveChoice::Cancelled) return false;
    // Saving the changes also keeps the edit where that is possible; any other answer that lets
    // the window close drops it.
    keep = choice == FileCommands::SaveChoice::Saved && canKeep;
  } else {
    const auto question = UnstoredEditQuestion(canKeep, this);
    question->exec();
    w_.lvPrograms->setFocus();
    const QMessageBox::ButtonRole answer = question->buttonRole(question->clickedButton());
    // The accept role keeps the edit and the destructive role drops it. Anything else, such as
    // Cancel, leaves the window open.
    if (answer != QMessageBox::AcceptRole && answer != QMessageBox::DestructiveRole) return false;
    keep = answer == QMessageBox::AcceptRole;
  }
  // Keep runs only when the edit is to be kept. If it fails, the window stays open, so the edit is
  // not lost with it.
  if (!keep || edits_->Keep(edit)) return true;
  ShowProblem(this, {.title = QStringLiteral("Warning"), .text = QStringLiteral("The edited sound was not kept in the Sounds."),
                     .informative = QStringLiteral("The sound database stopped working. The window stays open."),
                     .name = QStringLiteral("EditNotKeptBox")});
  return false;
}

void TAStationForm::closeEvent(QCloseEvent* event) {
  // Asked before the ports are closed, so a refused close leaves the connection as it was.
  if (!MayClose()) {
    event->ignore();
    return;
  }
  session_.Disconnect();
  event->accept();
  emit closed();
}

}  // namespace ws::ui
