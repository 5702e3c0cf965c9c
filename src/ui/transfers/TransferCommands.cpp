/*
 * Turns clicks in the transfers room into calls on the session and brings the outcomes back to the
 * status line or a message box. Reads and the current sound go straight to the session's
 * Transfers, while writes to a stored program or the globals run through singleWrite_ and a Set
 * All through setAllRun_. Those two report their outcome later, through signals wired in the
 * constructor; the handlers themselves show just a refused start. A send first writes the editor's
 * controls back into the library, so what leaves is what the musician sees. Button states are
 * worked out in one place, UpdateEnabled, whenever the gate signals a change.
 */
#include "ui/transfers/TransferCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <utility>

#include "library/Librarian.h"
#include "library/PathText.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Session.h"
#include "transfers/SingleWrite.h"
#include "ui/common/CommandGate.h"
#include "ui/common/ProblemBox.h"
#include "ui/common/StatusLine.h"
#include "ui/common/UndoHistory.h"
#include "ui/editor/ProgramEditor.h"
#include "ui/librarian/FileCommands.h"
#include "ui/librarian/OverwrittenPrograms.h"
#include "ui/play/ControllerControls.h"
#include "ui/transfers/DeviceLists.h"
#include "ui/transfers/MidiSettings.h"
#include "ui/transfers/ProgressLine.h"
#include "ui/transfers/SetAllBackup.h"
#include "ui/transfers/SetChangedCommand.h"
#include "ui/transfers/SynthesizerWindow.h"
#include "ui/transfers/TransferWidgets.h"
#include "ui/widgets/ValueBox.h"

namespace ws::ui {

// The object is a child of the window and goes with it. It keeps references to everything passed
// in, the widgets struct and the targets inside `rooms` included, so these must outlive it. The
// order in the body matters: setAllRun_ is made before setChanged_ and the progress line, which
// both take it by reference.
TransferCommands::TransferCommands(const TransferWidgets& widgets, Session& session, Librarian& librarian,
                                   UndoHistory& history, CommandGate& gate, StatusLine& status, Rooms rooms,
                                   QWidget& window)
    : QObject(&window),
      w_(widgets),
      session_(session),
      librarian_(librarian),
      history_(history),
      gate_(gate),
      status_(status),
      rooms_(rooms),
      window_(window) {
  deviceLists_ = new DeviceLists(session_, w_.cbMidiIn, w_.cbMidiOut, this);
  // Ports that come back go through the same Connect as the button, so the tooltip, the status
  // line and the gate are brought up to date in the same way.
  connect(deviceLists_, &DeviceLists::lostPortsReturned, this, &TransferCommands::Connect);

  connect(w_.BtnConnect, &QPushButton::clicked, this, &TransferCommands::Connect);
  connect(w_.BtnDisconnect, &QPushButton::clicked, this, &TransferCommands::Disconnect);
  connect(w_.BtnRestoreOverwritten, &QPushButton::clicked, this, &TransferCommands::RestoreOverwritten);
  connect(w_.BtnMidiSettings, &QPushButton::clicked, this, [this] {
    MidiSettingsDialog dialog(session_, &window_, &rooms_.controller);
    dialog.exec();
  });
  connect(w_.BtnGetCurrSound, &QPushButton::clicked, this, &TransferCommands::GetCurrentSound);
  connect(w_.BtnGetProgNr, &QPushButton::clicked, this, &TransferCommands::GetProgram);
  connect(w_.BtnGetGlobals, &QPushButton::clicked, this, &TransferCommands::GetGlobals);
  connect(w_.BtnGetAll, &QPushButton::clicked, this, &TransferCommands::GetAll);
  connect(w_.BtnSetCurrSound, &QPushButton::clicked, this, &TransferCommands::SetCurrentSound);
  connect(w_.BtnSetProgNr, &QPushButton::clicked, this, &TransferCommands::SetProgram);
  connect(w_.BtnSetGlobals, &QPushButton::clicked, this, &TransferCommands::SetGlobals);
  connect(w_.BtnSetAll, &QPushButton::clicked, this, &TransferCommands::SetAll);
  connect(w_.BtnCancelTransfer, &QPushButton::clicked, this, [this] { session_.Transfers().Cancel(); });
  connect(w_.BtnResumeGetAll, &QPushButton::clicked, this, [this] { ShowRefusal(session_.Transfers().ResumeGetAll()); });
  connect(w_.BtnGetMissing, &QPushButton::clicked, this, [this] { ShowRefusal(session_.Transfers().StartGetMissing()); });
  // `i` is captured by value, since the loop variable is gone when a click arrives. Patterns count
  // from 1: BtnTest[0] plays pattern 1 and BtnTest[3] plays pattern 4.
  for (int i = 0; i < 4; ++i) {
    connect(w_.BtnTest[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { PlayTestNotes(i + 1); });
  }

  Transfers& transfers = session_.Transfers();
  // The present timings go in as the argument and the result replaces them, before a button here
  // can start a transfer.
  transfers.SetTimings(RememberedTimings(transfers.Timings()));
  connect(&transfers, &Transfers::errorOccurred, this, [this](const QString& text) { status_.ShowError(text); });
  connect(&transfers, &Transfers::getAllStalled, this, &TransferCommands::ShowGetAllStall);
  // UpdateEnabled is reached through this signal alone, so a change that affects the buttons has
  // to make the gate emit it, for instance through Recheck().
  connect(&gate_, &CommandGate::changed, this, &TransferCommands::UpdateEnabled);
  // One SingleWrite serves Set Program nr, Set Globals and the Synthesizer view, so the two
  // handlers below report for all three.
  singleWrite_ = new SingleWrite(session_, WriteAnywayQuestion(&window_), this);
  connect(singleWrite_, &SingleWrite::failed, this, [this](const QString& text) { status_.ShowError(text); });
  connect(singleWrite_, &SingleWrite::written, this, [this](int number, const std::filesystem::path& keptFile) {
    // An empty path means that no copy of the overwritten data was kept, and the message must then
    // not point to Restore.
    const bool kept = !keptFile.empty();
    // The globals travel through the same signal as programs, with kOverwrittenGlobals in the
    // place of a program number. They have to be caught before the number is put into a message.
    if (number == kOverwrittenGlobals) {
      status_.Show(kept ? QStringLiteral("Global settings sent; the earlier ones are kept (Restore...).")
                        : QStringLiteral("Global settings sent; the earlier ones were not kept."));
      return;
    }
    status_.Show(kept ? QStringLiteral("Set Program nr: program %1 sent; what it held before is kept (Restore...).").arg(number)
                      : QStringLiteral("Set Program nr: program %1 sent; what it held before was not kept.").arg(number));
  });
  setAllRun_ = new BackedUpSetAll(session_, this);
  connect(setAllRun_, &BackedUpSetAll::backupFailed, this, [this](const QString& reason, bool read) {
    // `read` picks the wording: true when the backup failed at saving, false when it stopped
    // before that. In both cases the text tells the musician that nothing was written.
    status_.ShowError((read ? QStringLiteral("Set All did not start: the backup was not saved (%1). Nothing was written.")
                            : QStringLiteral("Set All did not start: the backup stopped (%1). Nothing was written."))
                          .arg(reason));
  });
  connect(setAllRun_, &BackedUpSetAll::refused, this, [this](const QString& text) { status_.ShowError(text); });
  setChanged_ = new SetChangedCommand(window_, session_, *setAllRun_, status_, this);
  // The button is the menu's parent because setMenu does not take ownership; the menu is deleted
  // with the button.
  auto* more = new QMenu(w_.BtnSetAllMore);
  more->setObjectName(QStringLiteral("SetAllMenu"));
  QAction* setChanged = more->addAction(QStringLiteral("Set Changed..."), this, [this] { setChanged_->Run(); });
  setChanged->setObjectName(QStringLiteral("ActSetChanged"));
  setChanged->setToolTip(QStringLiteral("Writes only the programs that differ from what the synthesizer holds"));
  QAction* synthesizer = more->addAction(QStringLiteral("Synthesizer..."), this, &TransferCommands::ShowSynthesizerWindow);
  synthesizer->setObjectName(QStringLiteral("ActSynthesizer"));
  w_.BtnSetAllMore->setMenu(more);
  new ProgressLine(*w_.pgProgramsList, transfers, session_.Dispatcher(), *setAllRun_, this);
  connect(&transfers, &Transfers::verifyFinished, this, [this](bool matches, const QString& report) {
    if (matches) {
      // A match names the backup file as well, if there is one; a mismatch goes out as an error
      // with the report alone.
      status_.Show(WithBackupNote(report));
    } else {
      status_.ShowError(report);
    }
  });
}

void TransferCommands::FillDeviceLists() {
  // Fill tells whether to connect at once. The check for a silent MIDI system follows, so its
  // message comes after anything Connect has shown.
  if (deviceLists_->Fill()) Connect();
  if (deviceLists_->SystemSilent()) {
    status_.Show(QStringLiteral("The MIDI system does not answer; its ports are listed once it does"));
  }
}

// Combines two answers of the gate: what the ports allow, and whether a send may start now. The
// port controls follow the first alone, because their states already come complete from Ports();
// the transfer and test buttons need both.
void TransferCommands::UpdateEnabled() {
  const MidiControlsState s = gate_.Ports();
  const bool free = gate_.MaySend();
  w_.BtnConnect->setEnabled(s.connect);
  w_.cbMidiIn->setEnabled(s.midiIn);
  w_.cbMidiOut->setEnabled(s.midiOut);
  w_.BtnDisconnect->setEnabled(s.disconnect);
  for (QPushButton* b : {w_.BtnGetCurrSound, w_.BtnGetProgNr, w_.BtnGetGlobals, w_.BtnGetAll}) {
    b->setEnabled(s.getButtons && free);
  }
  for (QPushButton* b : {w_.BtnSetCurrSound, w_.BtnSetProgNr, w_.BtnSetGlobals, w_.BtnSetAll}) {
    b->setEnabled(s.setButtons && free);
  }
  for (QPushButton* b : w_.BtnTest) b->setEnabled(s.testButtons && free);
  // Restoring what a write went over changes PC memory or the globals: it waits for the transfer.
  w_.BtnRestoreOverwritten->setEnabled(gate_.MayChangeLibrary());
  // Cancel is the opposite of the buttons above: it is enabled exactly while the gate does not let
  // a new transfer start.
  w_.BtnCancelTransfer->setEnabled(!free);
  // Resume needs a stalled Get All as well as a free gate and usable ports. After a lost port it
  // therefore stays disabled until the ports allow reading again.
  w_.BtnResumeGetAll->setEnabled(free && s.getButtons && session_.Transfers().GetAllStatus() == GetAllState::Stalled);
  w_.BtnGetMissing->setEnabled(free && s.getMissing);
}

// Silent on success, so a handler can pass on whatever Status it got. Success is reported
// elsewhere, by ReportSent or by a signal.
void TransferCommands::ShowRefusal(const Status& status) {
  if (!status) status_.ShowError(QString::fromStdString(status.error));
}

// For sends that have no finishing signal wired here: a refusal is shown as an error, and success
// is announced at once.
void TransferCommands::ReportSent(const Status& status, const QString& sent) {
  ShowRefusal(status);
  // A port lost while the message left has reported that instead.
  if (status && session_.Midi().IsOutputOpen()) status_.Show(sent);
}

// Also runs without a click, from FillDeviceLists and when lost ports return. The choice is
// remembered whether or not the ports opened, and the gate is rechecked last, once the ports have
// settled.
void TransferCommands::Connect() {
  const Status connected = session_.Connect(deviceLists_->ChosenInput(), deviceLists_->ChosenOutput());
  const QString failures = Reason(connected);
  deviceLists_->RememberConnection();
  // The enabled buttons show what opened; the reason for a port that did not stays at hand.
  const QString what = QStringLiteral("Opens the chosen MIDI input and output");
  w_.BtnConnect->setToolTip(failures.isEmpty() ? what : what + QLatin1Char('\n') + failures);
  // The line no longer reports an earlier loss once the ports are open again; a port that did
  // not open is said where it is seen, not only in the tooltip.
  const MidiService& midi = session_.Midi();
  if (!failures.isEmpty()) {
    // Reasons come one to a line and are joined for the single status line: "A\nB" is shown as
    // "Not connected: A; B".
    status_.Show(QStringLiteral("Not connected: %1").arg(failures.split(QLatin1Char('\n')).join(QStringLiteral("; "))));
  } else if (midi.IsInputOpen() && midi.IsOutputOpen()) {
    // Both ports must be open for this message. With no failure but one port closed, neither
    // branch runs and the status line keeps its text.
    status_.Show(QStringLiteral("Connected to MIDI input \"%1\" and output \"%2\"").arg(midi.InputName(), midi.OutputName()));
  }
  gate_.Recheck();
}

void TransferCommands::Disconnect() {
  // The gate may refuse the interruption, and then nothing at all has changed.
  if (!gate_.MayInterrupt(QStringLiteral("disconnect"), window_)) return;
  // The transfer is stopped while the ports are still open, and what the gate says about it is
  // added to the final message. Closing the ports first would pull them away from a running
  // transfer.
  const QString stopped = gate_.StopTransfer(QStringLiteral("before disconnecting"));
  session_.Disconnect();
  deviceLists_->RememberConnection();
  status_.Show(stopped.isEmpty() ? QStringLiteral("Disconnected from the MIDI ports")
                                 : QStringLiteral("Disconnected from the MIDI ports. %1").arg(stopped));
  gate_.Recheck();
}

void TransferCommands::GetCurrentSound() { ShowRefusal(session_.Transfers().RequestCurrentSound()); }

void TransferCommands::GetProgram() { ShowRefusal(session_.Transfers().RequestProgram(w_.udProgramNumber->value())); }

void TransferCommands::GetGlobals() { ShowRefusal(session_.Transfers().RequestGlobals()); }

void TransferCommands::GetAll() {
  // The gate is asked first, so that the musician is not asked about saving for a Get All that
  // could not start. A false answer from MaySaveChanges drops the command without a message.
  if (!gate_.MaySend() || !rooms_.files.MaySaveChanges()) return;
  ShowRefusal(session_.Transfers().StartGetAll());
}

void TransferCommands::SetCurrentSound() {
  // Without this step the buffer could lack what the controls show, and an older sound would be
  // sent.
  rooms_.editor.ControlsToProgramBuffer();
  const Status s = session_.Transfers().SendCurrentSound(session_.Library().ProgramBuffer());
  ReportSent(s, QStringLiteral("Current sound sent"));
}

void TransferCommands::SetProgram() {
  rooms_.editor.ControlsToProgramBuffer();
  // Reports a refused start only. The outcome of the write arrives through the `written` or
  // `failed` signal.
  ShowRefusal(singleWrite_->Start(w_.udProgramNumber->value(), session_.Library().ProgramBuffer()));
}

void TransferCommands::SetGlobals() {
  rooms_.editor.ControlsToGlobals();
  ShowRefusal(singleWrite_->StartGlobals(session_.Library().Globals()));
}

// The caller owns the box, so its check boxes can still be read after exec() has returned.
std::unique_ptr<QMessageBox> SetAllQuestion(QWidget* parent) {
  auto box = WarningQuestion(kSetAllQuestion, parent);
  AddSetAllChoices(*box);
  return box;
}

void TransferCommands::SetAll() {
  const auto question = SetAllQuestion(&window_);
  if (question->exec() == QMessageBox::Yes) {
    // The choices are remembered on Yes alone; a No leaves the earlier ones as they were. The same
    // check boxes then decide whether this run backs up and verifies.
    RememberSetAllChoices(*question);
    ShowRefusal(setAllRun_->Start(BackupChoice(*question)->isChecked(), VerifyChoice(*question)->isChecked()));
  }
  // The question took the focus; give it back where a stray key press cannot close the window.
  rooms_.list.setFocus();
}

void TransferCommands::ShowSynthesizerWindow() {
  // Made on first use and kept, so a later call brings the same window back to the front with its
  // state.
  if (!synthWindow_) {
    // The view counts in slots and SingleWrite in program numbers, hence ProgramOfSlot. The data
    // is read from the library's slot when the write starts, not when the window is made.
    SynthesizerWindow::Commands commands{
        [this](int slot) { return singleWrite_->Start(ProgramOfSlot(slot), session_.Library().Slot(slot)); },
        [this] { setChanged_->Run(); }, [this](const QString& text) { status_.Show(text); }};
    synthWindow_ = new SynthesizerWindow(session_, gate_, history_, std::move(commands), &window_);
  }
  synthWindow_->show();
  synthWindow_->raise();
  synthWindow_->activateWindow();
}

// Puts kept data back into PC memory as an undoable step; nothing is sent to the synthesizer from
// here. The chosen entry belongs to the dialog, so the dialog has to stay in scope until the end.
void TransferCommands::RestoreOverwritten() {
  OverwrittenDialog dialog(&window_);
  if (dialog.exec() != QDialog::Accepted) return;
  const OverwrittenProgram* entry = dialog.ChosenEntry();
  // The condition tests whether the optional holds a value. Globals are dealt with first and
  // return, because they have no program slot to go back to.
  if (const std::optional<GlobalsRecord>& globals = dialog.ChosenGlobals()) {
    history_.Record(librarian_.RestoreOverwrittenGlobals(*globals));
    status_.Show(QStringLiteral("The Globals group holds the settings kept %1; Set Globals sends them.")
                     .arg(entry->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return;
  }
  if (!dialog.Chosen()) return;
  history_.Record(librarian_.RestoreOverwritten(entry->number, *dialog.Chosen()));
}

void TransferCommands::PlayTestNotes(int pattern) {
  session_.Transfers().PlayTestNotes(pattern, rooms_.editor.MidiOutChannel());
}

QString TransferCommands::WithBackupNote(const QString& text) const {
  // The backup of the synthesizer's programs before a Set All stays named in its reports.
  if (setAllRun_->BackupFile().empty()) return text;
  // The two-argument-or-more form of arg fills all places in one pass, so a "%1" inside the report
  // or the path is left alone. A full stop is added only where the text lacks one: "Done" and
  // "Done." both continue as "Done. The synthesizer's programs...".
  return QStringLiteral("%1%2 The synthesizer's programs from before are in %3")
      .arg(text, text.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."),
           QDir::toNativeSeparators(PathText(setAllRun_->BackupFile())));
}

void TransferCommands::ShowGetAllStall(const QString& text) {
  // open() returns at once, so the box must live on the heap and delete itself on closing. The
  // event loop goes on meanwhile, and the ports may change while the box is up.
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::NoButton, &window_);
  box->setObjectName(QStringLiteral("GetAllStallBox"));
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
  // The buttons are told apart by pointer. Cancel does nothing here, and BtnResumeGetAll still
  // offers the resume for as long as the Get All counts as stalled.
  connect(box, &QMessageBox::buttonClicked, this, [this, resume](QAbstractButton* clicked) {
    if (clicked == resume) ShowRefusal(session_.Transfers().ResumeGetAll());
  });
  box->open();
}

}  // namespace ws::ui
