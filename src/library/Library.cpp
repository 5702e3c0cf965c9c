/*
 * Holds the editor's data and changes it through setters that store first and signal afterwards,
 * so a listener that reads back sees the new state. Arrive differs: it announces the old sound
 * before writing the new one. Setters such as SetSlot signal even when the value is the same,
 * while Arrive and MoveOrigin stay silent when nothing changes.
 */
#include "library/Library.h"

#include <algorithm>

namespace ws {

Library::Library(QObject* parent) : QObject(parent) {
  // One read of the default program's file fills all 400 slots and the buffer.
  InitProgram(buffer_);
  memory_.fill(buffer_);
  origin_.program = buffer_;
  SetGlobalsDefaults(globals_);
}

void Library::SetSlot(int slot, const AStation& record) {
  if (!IsValidSlot(slot)) return;
  memory_[static_cast<std::size_t>(slot)] = record;
  emit slotChanged(slot);
}

void Library::SetSlotParams(int slot, const Byte* params) {
  if (!IsValidSlot(slot)) return;
  SetParams(memory_[static_cast<std::size_t>(slot)], params);
  emit slotChanged(slot);
}

bool Library::Arrive(int slot, const Byte* params) {
  if (!IsValidSlot(slot)) return false;
  // A copy, since Slot returns a reference whose record SetSlot would change before the last
  // comparison.
  const AStation held = Slot(slot);
  const AStation arrived = ArrivedIn(held, params, nameOfSound_);
  if (arrived == held) return false;
  emit soundReplaced(held);
  SetSlot(slot, arrived);
  return Renamed(held, arrived);
}

void Library::SetMemory(std::span<const AStation, kProgramCount> records) {
  std::copy(records.begin(), records.end(), memory_.begin());
  emit memoryReset();
}

void Library::SetProgramBuffer(const AStation& record, BufferChange change, int originSlot) {
  std::optional<AStation> dropped;
  const AStation editOf = origin_.program;
  // A dropped edit must be judged and copied before buffer_ and origin_ are overwritten, since
  // both decide whether there was one. A change of kind Edited drops nothing, and bringing in the
  // same record again loses nothing.
  if (change == BufferChange::Replaced && record != buffer_ && HoldsUnstoredEdit()) dropped = buffer_;
  buffer_ = record;
  if (change == BufferChange::Replaced) origin_ = {IsValidSlot(originSlot) ? originSlot : -1, record};
  emit bufferChanged(change);
  if (dropped) emit unstoredEditDropped(*dropped, editOf);
}

void Library::RestoreProgramBuffer(const AStation& record, const BufferOrigin& origin) {
  buffer_ = record;
  origin_ = origin;
  emit bufferChanged(BufferChange::Replaced);
}

void Library::MoveOrigin(int slot) {
  if (!IsValidSlot(slot) || origin_.slot == slot) return;
  origin_.slot = slot;
  emit originMoved();
}

bool Library::BufferEdited() const { return !(buffer_ == origin_.program); }

bool Library::HoldsUnstoredEdit() const {
  return BufferEdited() && std::find(memory_.begin(), memory_.end(), buffer_) == memory_.end();
}

void Library::SetGlobals(const GlobalsRecord& globals) {
  globals_ = globals;
  emit globalsChanged();
}

}  // namespace ws
