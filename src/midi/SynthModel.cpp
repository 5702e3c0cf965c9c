/*
 * Models the synthesizer's side of a SysEx exchange in memory, with arrival times supplied by the
 * caller. Construction fills the program memory with repeatable sounds; after that Receive drives
 * everything, parsing a message and treating it as either a request or a dump. A request passes
 * the configured faults, is answered from memory, and may have its reply altered before it is
 * returned. A dump must clear the store time left by the previous one before it changes memory, so
 * messages have to be passed in the order they arrived.
 */
#include "midi/SynthModel.h"

#include <algorithm>
#include <string>

#include "model/ParameterMap.h"
#include "sysex/Message.h"

namespace ws {
namespace {

// A small deterministic mix, so every program differs and nothing depends on the platform.
std::uint32_t Mix(std::uint32_t x) {
  // Each step is reversible in 32 bits (the multipliers are odd), so different inputs never give
  // the same result.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

}  // namespace

AStation EmulatedProgram(int programNumber) {
  AStation record;
  ProgramControls controls = DecodeProgram(record);
  const auto& map = kProgramFields;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const auto& field = map[i];
    const auto span = static_cast<std::uint32_t>(field.maximum - field.minimum + 1);
    // Field i of program 101 is seeded with 101000 + i, so programs share no seeds while the map
    // has fewer than 1000 fields.
    const std::uint32_t r = Mix(static_cast<std::uint32_t>(programNumber) * 1000U +
                                static_cast<std::uint32_t>(i));
    // The remainder keeps the value within the field's limits: for -64..63 the span is 128, and r
    // = 130 gives -64 + 2 = -62.
    controls.values[i] = field.minimum + static_cast<int>(r % span);
  }
  controls.name = "Program " + std::to_string(programNumber);
  controls.category = static_cast<int>(Mix(static_cast<std::uint32_t>(programNumber)) % 18U);
  EncodeProgram(controls, record);
  return record;
}

SynthModel::SynthModel(Flavour flavour) : flavour_(flavour) {
  for (int s = 0; s < kProgramCount; ++s) programs_[s] = EmulatedProgram(ProgramOfSlot(s));
  // This is a copy, so later program dumps leave the current sound as it is.
  current_ = programs_[0];
  SetGlobalsDefaults(globals_);
}

std::vector<Bytes> SynthModel::Receive(std::span<const Byte> message, MidiTime start,
                                       MidiTime end, bool* stored, bool sending) {
  // Recorded before parsing, so malformed and dropped messages count as received too.
  received_.emplace_back(message.begin(), message.end());
  notes_.Take(message);
  if (stored) *stored = false;
  std::vector<Bytes> replies;
  const Result<SysExMessage> parsed = ParseMessage(message, flavour_);
  if (!parsed) return replies;
  if (!parsed->IsDump()) {
    // Counted before any fault applies, so a dropped or ignored request still uses up an index.
    const int request = requestsReceived_++;
    if (sending && faults_.busyWhileSending) {
      ++droppedWhileSending_;
      return replies;
    }
    if (std::ranges::count(faults_.ignoredRequests, request) > 0) return replies;
    if (faults_.answerLimit >= 0 && requestsAnswered_ >= faults_.answerLimit) return replies;
    if (auto reply = Answer(*parsed)) {
      ++requestsAnswered_;
      const int index = replies_++;
      ApplyFaults(*reply, index);
      // Copied after ApplyFaults, so the duplicate carries the same alterations, and both share
      // one reply index.
      if (index == faults_.repeatedReply) replies.push_back(*reply);
      replies.push_back(std::move(*reply));
    }
    return replies;
  }
  // A dump: the memory is busy for storeTime after each program, pair or globals dump; a current
  // sound only goes to the edit buffer.
  if (lastStoreEnd_) {
    const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds>(start - *lastStoreEnd_);
    // Gaps of dropped dumps are recorded as well, current sounds included.
    smallestGap_ = smallestGap_ ? std::min(*smallestGap_, gap) : gap;
    dumpGaps_.push_back(gap);
    // With a store time of 80 ms and a store that ended at 100 ms, a dump starting at 150 ms is
    // dropped; one starting at 190 ms is still measured from 100 ms and gets stored.
    if (gap < storeTime_) {
      ++dumpsDropped_;  // still busy with the previous one, which goes on counting
      return replies;
    }
  }
  if (parsed->kind != MessageKind::CurrentSoundDump) lastStoreEnd_ = end;
  Store(*parsed);
  ++dumpsStored_;
  if (stored) *stored = true;
  return replies;
}

std::optional<Bytes> SynthModel::Answer(const SysExMessage& request) {
  const int slot = request.firstSlot;
  switch (request.kind) {
    case MessageKind::CurrentSoundRequest:
      return CurrentSoundDumpMessage(current_, flavour_);
    case MessageKind::ProgramRequest:
      return ProgramDumpMessage(programs_[slot], ProgramOfSlot(slot), flavour_);
    case MessageKind::ProgramPairRequest: {
      // A pair starts at an even program whatever number the request names.
      const int s = slot & ~1;
      // Slot 7 has become 6 here, so the reply carries slots 6 and 7.
      const auto a = AddressOfSlot(s);
      return ProgramPairDumpMessage(programs_[s], programs_[s + 1], a.number, a.bank, flavour_);
    }
    case MessageKind::GlobalsRequest:
      return GlobalsDumpMessage(globals_, flavour_);
    default:
      return std::nullopt;
  }
}

void SynthModel::Store(const SysExMessage& dump) {
  switch (dump.kind) {
    case MessageKind::CurrentSoundDump:
      SetParams(current_, dump.Params());
      break;
    case MessageKind::ProgramDump:
      StoreProgram(dump.firstSlot, dump.Params());
      break;
    case MessageKind::ProgramPairDump:
      StoreProgram(dump.firstSlot, dump.Params(0));
      StoreProgram(dump.firstSlot + 1, dump.Params(1));
      break;
    case MessageKind::GlobalsDump:
      globals_ = dump.Globals();
      break;
    default:
      break;
  }
}

void SynthModel::StoreProgram(int slot, const Byte* params) {
  AStation& program = programs_[static_cast<std::size_t>(slot)];
  SetParams(program, params);
  // The fault is matched by program number, not slot; the mask keeps the byte a valid 7-bit data
  // byte, so 127 wraps to 0.
  if (ProgramOfSlot(slot) == faults_.wrongStore) program.params[0] = static_cast<Byte>((program.params[0] + 1) & 0x7F);
}

void SynthModel::ApplyFaults(Bytes& reply, int index) const {
  const Result<SysExMessage> parsed = ParseMessage(reply, flavour_);
  if (index == faults_.wrongProgramReply && parsed &&
      (parsed->kind == MessageKind::ProgramDump || parsed->kind == MessageKind::ProgramPairDump)) {
    const bool pair = parsed->kind == MessageKind::ProgramPairDump;
    // A pair needs a slot after its first, so it may start no later than the last slot but one.
    const int last = pair ? kProgramCount - 2 : kProgramCount - 1;
    const int s = std::clamp(parsed->firstSlot + faults_.wrongProgramOffset, 0, last);
    const auto a = AddressOfSlot(s);
    reply = pair ? ProgramPairDumpMessage(programs_[s], programs_[s + 1], a.number, a.bank,
                                          flavour_)
                 : ProgramDumpMessage(programs_[s], ProgramOfSlot(s), flavour_);
  }
  if (index == faults_.corruptReply && faults_.corruptOffset < reply.size()) {
    reply[faults_.corruptOffset] = faults_.corruptValue;
  }
  // Runs last, so the closing F7 survives the other faults: a length of 60 keeps bytes 0..58 and
  // overwrites byte 59. The lower bound guarantees that back() has an element.
  if (index == faults_.cutReply && faults_.cutLength >= 1 && faults_.cutLength < reply.size()) {
    reply.resize(faults_.cutLength);
    reply.back() = kSysExEnd;
  }
}

}  // namespace ws
