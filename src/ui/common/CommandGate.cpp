/*
 * Tells the window's commands whether the library is free by asking the session's transfers afresh
 * on each call, and turns signals of the transfers, the slot states and the session into the one
 * signal `changed`. MayChangeLibrary is the base of the other answers: when it is true, WhyNot and
 * StopTransfer return an empty text and MayInterrupt agrees without a question.
 */
#include "ui/common/CommandGate.h"

#include <QMessageBox>
#include <QPushButton>

#include "transfers/Session.h"

namespace ws::ui {

CommandGate::CommandGate(Session& session, QObject* parent) : QObject(parent), session_(session) {
  Transfers& transfers = session.Transfers();
  connect(&transfers, &Transfers::stateChanged, this, &CommandGate::changed);
  // A single Get can bring a missing program too, and a loaded library clears the marks.
  connect(&transfers.States(), &SlotStates::slotChanged, this, &CommandGate::changed);
  connect(&transfers.States(), &SlotStates::allChanged, this, &CommandGate::changed);
  connect(&session, &Session::midiControlsChanged, this, &CommandGate::changed);
}

bool CommandGate::MayChangeLibrary() const { return session_.Transfers().Running() == BulkTransfer::None; }

QString CommandGate::WhyNot() const { return MayChangeLibrary() ? QString() : session_.Transfers().BusyReason(); }

QString CommandGate::InterruptQuestion(const QString& action) const {
  const RunProgress progress = session_.Transfers().Underway();
  return QStringLiteral("%1 is %2: %3. Stop and %4?").arg(progress.name, progress.doing, progress.done, action);
}

// Only asks; the stopping is left to StopTransfer. The event loop runs while the box is open, so
// the transfer may have ended by itself before the user agrees, and StopTransfer then returns an
// empty text.
bool CommandGate::MayInterrupt(const QString& action, QWidget& window) const {
  if (MayChangeLibrary()) return true;
  QMessageBox question(QMessageBox::Warning, QStringLiteral("Warning"), InterruptQuestion(action),
                       QMessageBox::Yes | QMessageBox::No, &window);
  question.setObjectName(QStringLiteral("InterruptQuestion"));
  // New texts leave the buttons' identities alone, so exec still returns Yes or No.
  question.button(QMessageBox::Yes)->setText(QStringLiteral("Stop and %1").arg(action));
  question.button(QMessageBox::No)->setText(QStringLiteral("Keep it running"));
  question.setDefaultButton(QMessageBox::No);
  return question.exec() == QMessageBox::Yes;
}

QString CommandGate::StopTransfer(const QString& why) {
  if (MayChangeLibrary()) return {};
  // Read before Cancel, which ends the run that this describes.
  const RunProgress progress = session_.Transfers().Underway();
  session_.Transfers().Cancel();
  return QStringLiteral("%1 stopped %2: %3.").arg(progress.name, why, progress.done);
}

MidiControlsState CommandGate::Ports() const {
  return UpdateMidiControls(session_.Midi().IsInputOpen(), session_.Midi().IsOutputOpen(),
                            session_.Transfers().States().Count(SlotState::Missing) > 0);
}

}  // namespace ws::ui
