/*
 * Takes one received message through parsing, the arbiter if one is set, and Apply, which changes
 * the library before it announces the arrival. A message that does not parse is reported as
 * refused, counted as the other model's dump, or dropped. Programs, single or paired, go through
 * Store, so slotReceived comes before programArrived or pairArrived.
 */
#include "midi/Dispatcher.h"

#include <algorithm>

#include "library/Library.h"
#include "midi/QtStatus.h"
#include "model/Flavour.h"
#include "sysex/Message.h"

namespace ws {

Dispatcher::Dispatcher(Library& library, QObject* parent)
    : QObject(parent), library_(library), flavour_(EngineFlavour()) {}

void Dispatcher::Store(int slot, const Byte* params) {
  const AStation& held = library_.Slot(slot);
  // Compared before Arrive puts the new parameters into the slot; afterwards the old ones could
  // not be told from them.
  const bool changed = !std::equal(held.params.begin(), held.params.end(), params);
  const bool renamed = library_.Arrive(slot, params);
  emit slotReceived(slot, changed, renamed);
}

void Dispatcher::Dispatch(std::span<const Byte> bytes) {
  const Result<SysExMessage> parsed = ParseMessage(bytes, flavour_);
  if (!parsed) {
    // Another device's traffic is none of our business; our device's broken messages are.
    if (CheckSysEx(bytes.data(), bytes.size(), flavour_)) {
      emit messageRefused(Reason(parsed));
      return;
    }
    const Flavour other = flavour_ == Flavour::AStation ? Flavour::KStation : Flavour::AStation;
    if (const Result<SysExMessage> theirs = ParseMessage(bytes, other); theirs && theirs->IsDump()) ++otherModelDumps_;
    return;
  }
  const SysExMessage& m = *parsed;
  if (!m.IsDump()) return;  // an echoed request
  if (arbiter_) {
    // The callback holds m by reference, and m lives in parsed, so it must run before MessageSeen
    // returns and not be kept for later.
    arbiter_->MessageSeen(m, [this, &m] { Apply(m); });
  } else {
    Apply(m);
  }
}

void Dispatcher::Apply(const SysExMessage& m) {
  switch (m.kind) {
    case MessageKind::CurrentSoundDump: {
      const AStation buffer = library_.Arrived(library_.ProgramBuffer(), m.Params());
      const int slot = selectedSlot_ ? selectedSlot_() : -1;
      library_.SetSlot(slot, buffer);  // no slot selected: nothing
      library_.SetProgramBuffer(buffer);
      emit currentSoundArrived();
      break;
    }
    case MessageKind::ProgramDump:
      Store(m.firstSlot, m.Params());
      // Taken from the slot after Store, so the buffer gets the program as Arrive left it, not
      // just the raw parameters.
      library_.SetProgramBuffer(library_.Slot(m.firstSlot), BufferChange::Replaced, m.firstSlot);
      emit programArrived(m.firstSlot);
      break;
    case MessageKind::ProgramPairDump:
      // A pair with firstSlot 6 fills slots 6 and 7 and leaves the Program Buffer alone.
      Store(m.firstSlot, m.Params(0));
      Store(m.firstSlot + 1, m.Params(1));
      emit pairArrived(m.firstSlot);
      break;
    case MessageKind::GlobalsDump:
      library_.SetGlobals(m.Globals());
      emit globalsArrived();
      break;
    default:
      break;  // requests do not come this far
  }
}

}  // namespace ws
