#include "library/Library.h"

#include <algorithm>

namespace ws {

Library::Library(QObject* parent) : QObject(parent) {
  for (AStation& slot : slots_) InitProgram(slot);
  InitProgram(buffer_);
  SetGlobalsDefaults(globals_);
}

void Library::SetSlot(int slot, const AStation& record) {
  if (!IsValidSlot(slot)) return;
  slots_[static_cast<std::size_t>(slot)] = record;
  emit slotChanged(slot);
}

void Library::SetSlotParams(int slot, const Byte* params) {
  if (!IsValidSlot(slot)) return;
  SetParams(slots_[static_cast<std::size_t>(slot)], params);
  emit slotChanged(slot);
}

void Library::SetAllSlots(std::span<const AStation, kProgramCount> records) {
  std::copy(records.begin(), records.end(), slots_.begin());
  emit slotsReset();
}

void Library::SetProgramBuffer(const AStation& record, BufferChange change) {
  buffer_ = record;
  emit bufferChanged(change);
}

void Library::SetGlobals(const GlobalsRecord& globals) {
  globals_ = globals;
  emit globalsChanged();
}

}  // namespace ws
