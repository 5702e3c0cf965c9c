/*
 * Works out marks from three sources it only reads: the library, the record of the synthesizer's
 * memory and the slot states. Their change signals are passed on as its own, so a listener hears
 * of a change and asks again. One rule serves the slots and the Program Buffer.
 */
#include "transfers/SlotMarks.h"

#include "library/Library.h"

#include <utility>

namespace ws {

SlotRelation RelationOf(const AStation& slot, const KnownProgram& known, SlotState state, bool running) {
  // Missing outranks the comparison, even when the parameters match the known program.
  if (state == SlotState::Missing) return {running ? SlotMark::Reading : SlotMark::Missing, known.how, known.at};
  // Queued without a run falls through, so a slot left Queued is judged by its parameters again.
  if (state == SlotState::Queued && running) return {SlotMark::Writing, known.how, known.at};
  if (!known.Known()) return {};
  return {slot.params == known.params ? SlotMark::Same : SlotMark::Differs, known.how, known.at};
}

SlotMarks::SlotMarks(const Library& library, const SynthMemory& synth, const SlotStates& states, QObject* parent)
    : QObject(parent), library_(library), synth_(synth), states_(states) {
  connect(&library, &Library::slotChanged, this, &SlotMarks::slotChanged);
  connect(&library, &Library::memoryReset, this, &SlotMarks::allChanged);
  connect(&synth, &SynthMemory::programChanged, this, &SlotMarks::slotChanged);
  connect(&synth, &SynthMemory::reset, this, &SlotMarks::allChanged);
  connect(&states, &SlotStates::slotChanged, this, &SlotMarks::slotChanged);
  connect(&states, &SlotStates::allChanged, this, &SlotMarks::allChanged);
  connect(&library, &Library::bufferChanged, this, &SlotMarks::bufferChanged);
  connect(&synth, &SynthMemory::currentSoundChanged, this, &SlotMarks::bufferChanged);
  connect(&synth, &SynthMemory::reset, this, &SlotMarks::bufferChanged);
}

void SlotMarks::SetRunning(bool running) {
  // The flag is set before the signal, so a listener calling Of gets the new marks.
  if (std::exchange(running_, running) != running) emit allChanged();
}

SlotRelation SlotMarks::Of(int slot) const {
  if (!IsValidSlot(slot)) return {};
  return RelationOf(library_.Slot(slot), synth_.Program(slot), states_.State(slot), running_);
}

SlotRelation SlotMarks::OfBuffer() const {
  // None and false rule out the transfer marks, leaving Unknown, Same or Differs.
  return RelationOf(library_.ProgramBuffer(), synth_.CurrentSound(), SlotState::None, false);
}

int SlotMarks::Count(SlotMark mark) const {
  int n = 0;
  for (int slot = 0; slot < kProgramCount; ++slot) n += Of(slot).mark == mark ? 1 : 0;
  return n;
}

}  // namespace ws
