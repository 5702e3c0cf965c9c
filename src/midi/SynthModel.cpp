#include "midi/SynthModel.h"

#include <algorithm>
#include <string>

#include "model/ParameterMap.h"
#include "sysex/Message.h"

namespace ws {
namespace {

// A small deterministic mix, so every program differs and nothing depends on the platform.
std::uint32_t Mix(std::uint32_t x) {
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
    const std::uint32_t r = Mix(static_cast<std::uint32_t>(programNumber) * 1000U +
                                static_cast<std::uint32_t>(i));
    controls.values[i] = field.minimum + static_cast<int>(r % span);
  }
  controls.name = "Program " + std::to_string(programNumber);
  controls.category = static_cast<int>(Mix(static_cast<std::uint32_t>(programNumber)) % 18U);
  EncodeProgram(controls, record);
  return record;
}

SynthModel::SynthModel(int flavour) : flavour_(flavour) {
  for (int s = 0; s < kProgramCount; ++s) programs_[s] = EmulatedProgram(ProgramOfSlot(s));
  current_ = programs_[0];
  SetGlobalsDefaults(globals_);
}

std::vector<Bytes> SynthModel::Receive(std::span<const Byte> message, MidiTime start,
                                       MidiTime end, bool* stored) {
  received_.emplace_back(message.begin(), message.end());
  if (stored) *stored = false;
  std::vector<Bytes> replies;
  const Result<SysExMessage> parsed = ParseMessage(message, flavour_);
  if (!parsed) return replies;
  if (!parsed->IsDump()) {
    if (std::ranges::count(faults_.ignoredRequests, requestsReceived_++) > 0) return replies;
    if (faults_.answerLimit >= 0 && requestsAnswered_ >= faults_.answerLimit) return replies;
    if (auto reply = Answer(message)) {
      ++requestsAnswered_;
      const int index = replies_++;
      ApplyFaults(*reply, index);
      if (index == faults_.repeatedReply) replies.push_back(*reply);
      replies.push_back(std::move(*reply));
    }
    return replies;
  }
  // A dump: the memory is busy for storeTime after each program, pair or globals dump; a current
  // sound only goes to the edit buffer.
  if (lastStoreEnd_) {
    const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds>(start - *lastStoreEnd_);
    smallestGap_ = smallestGap_ ? std::min(*smallestGap_, gap) : gap;
    if (gap < storeTime_) {
      ++dumpsDropped_;  // still busy with the previous one, which goes on counting
      return replies;
    }
  }
  if (parsed->kind != MessageKind::CurrentSoundDump) lastStoreEnd_ = end;
  if (Store(message)) {
    ++dumpsStored_;
    if (stored) *stored = true;
  }
  return replies;
}

std::optional<Bytes> SynthModel::Answer(std::span<const Byte> m) {
  const int program = ProgramOfAddress(m[11], m[12]);
  const int slot = SlotOfProgram(program);
  switch (m[7]) {
    case CurrentSoundRequest:
      return CurrentSoundDumpMessage(current_, flavour_);
    case ProgramRequest:
      if (!IsValidSlot(slot)) return std::nullopt;
      return ProgramDumpMessage(programs_[slot], program, flavour_);
    case ProgramPairRequest: {
      const int first = ProgramOfAddress(m[11], m[12] & ~1);
      const int s = SlotOfProgram(first);
      if (!IsValidSlot(s) || !IsValidSlot(s + 1)) return std::nullopt;
      const auto a = AddressOfProgram(first);
      return ProgramPairDumpMessage(programs_[s], programs_[s + 1], a.number, a.bank, flavour_);
    }
    case GlobalsRequest:
      return GlobalsDumpMessage(globals_, flavour_);
    default:
      return std::nullopt;
  }
}

bool SynthModel::Store(std::span<const Byte> m) {
  const Byte* data = m.data() + kSysExDataOffset;
  const int slot = SlotOfAddress(m[11], m[12]);
  switch (m[7]) {
    case CurrentSoundDump:
      SetParams(current_, data);
      return true;
    case ProgramDump:
      if (!IsValidSlot(slot)) return false;
      StoreProgram(slot, data);
      return true;
    case ProgramPairDump:
      if (!IsValidSlot(slot) || !IsValidSlot(slot + 1)) return false;
      StoreProgram(slot, data);
      StoreProgram(slot + 1, data + kParamCount);
      return true;
    case GlobalsDump:
      std::copy_n(data, kGlobalsSize, globals_.bytes.begin());
      return true;
    default:
      return false;
  }
}

void SynthModel::StoreProgram(int slot, const Byte* params) {
  AStation& program = programs_[static_cast<std::size_t>(slot)];
  SetParams(program, params);
  if (ProgramOfSlot(slot) == faults_.wrongStore) program.params[0] = static_cast<Byte>((program.params[0] + 1) & 0x7F);
}

void SynthModel::ApplyFaults(Bytes& reply, int index) const {
  if (index == faults_.wrongProgramReply &&
      (reply[7] == ProgramDump || reply[7] == ProgramPairDump)) {
    const bool pair = reply[7] == ProgramPairDump;
    const int last = pair ? kLastProgram - 1 : kLastProgram;
    const int program = std::clamp(
        ProgramOfAddress(reply[11], reply[12]) + faults_.wrongProgramOffset, kFirstProgram, last);
    const int s = SlotOfProgram(program);
    const auto a = AddressOfProgram(program);
    reply = pair ? ProgramPairDumpMessage(programs_[s], programs_[s + 1], a.number, a.bank,
                                          flavour_)
                 : ProgramDumpMessage(programs_[s], program, flavour_);
  }
  if (index == faults_.corruptReply && faults_.corruptOffset < reply.size()) {
    reply[faults_.corruptOffset] = faults_.corruptValue;
  }
  if (index == faults_.cutReply && faults_.cutLength >= 1 && faults_.cutLength < reply.size()) {
    reply.resize(faults_.cutLength);
    reply.back() = kSysExEnd;
  }
}

}  // namespace ws
