#include "ui/common/CommandGate.h"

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

MidiControlsState CommandGate::Ports() const {
  return UpdateMidiControls(session_.Midi().IsInputOpen(), session_.Midi().IsOutputOpen(),
                            session_.Transfers().States().Count(SlotState::Missing) > 0);
}

}  // namespace ws::ui
