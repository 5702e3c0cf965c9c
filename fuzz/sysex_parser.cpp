// The one message parser on any bytes, with and without a flavour: what it accepts has the
// shape of its kind, either flavour's acceptance agrees with the flavour-free parse, and a dump
// rebuilt by the builders from what was read parses to the same message.
#include <algorithm>
#include <optional>
#include <span>

#include "FuzzSupport.h"
#include "model/Flavour.h"
#include "sysex/Message.h"

using namespace ws;

namespace {

// The default stands for the requests, so a new kind of dump needs its own case here. A globals
// dump is as long as a pair dump.
std::size_t LengthOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::CurrentSoundDump:
    case MessageKind::ProgramDump: return kProgramDumpSize;
    case MessageKind::ProgramPairDump:
    case MessageKind::GlobalsDump: return kPairDumpSize;
    default: return kRequestSize;
  }
}

// Takes only accepted messages. `flavour` is the one the parser was asked for, or empty for the
// free parse, where the flavour the parser reports is checked against the input instead.
void CheckShape(const SysExMessage& m, std::span<const Byte> input, std::optional<Flavour> flavour) {
  FUZZ_CHECK(!flavour || m.flavour == *flavour);
  FUZZ_CHECK(CheckSysEx(input.data(), input.size(), m.flavour));
  FUZZ_CHECK(input.size() == LengthOf(m.kind));
  // The range stops before the closing F7, the one byte after the header that may have its high
  // bit set.
  FUZZ_CHECK(std::all_of(input.begin() + kSysExHeaderSize, input.end() - 1, [](Byte b) { return b < 0x80; }));
  const bool addressed = m.kind == MessageKind::ProgramDump || m.kind == MessageKind::ProgramRequest ||
                         m.kind == MessageKind::ProgramPairDump || m.kind == MessageKind::ProgramPairRequest;
  const bool pair = m.kind == MessageKind::ProgramPairDump || m.kind == MessageKind::ProgramPairRequest;
  if (addressed) {
    // A pair also fills the slot after its first, so one that starts at the last slot must have
    // been refused.
    FUZZ_CHECK(IsValidSlot(m.firstSlot) && (!pair || IsValidSlot(m.firstSlot + 1)));
  } else {
    FUZZ_CHECK(m.firstSlot == -1);
  }
  if (m.IsDump()) {
    // The data is a view of the input from the data offset up to F7.
    FUZZ_CHECK(m.data.data() == input.data() + kSysExDataOffset);
    FUZZ_CHECK(m.data.size() == input.size() - kSysExDataOffset - 1);
    // Keeps the reads in Rebuilt inside the input: 128 bytes for one program, 256 for a pair.
    FUZZ_CHECK(m.data.size() >= static_cast<std::size_t>(m.ProgramCount()) * kParamCount);
  } else {
    FUZZ_CHECK(m.data.empty() && m.ProgramCount() == 0);
  }
}

// The dump the builders make of what was read out of `m`, or nothing for a request.
std::optional<Bytes> Rebuilt(const SysExMessage& m) {
  AStation first, second;
  switch (m.kind) {
    case MessageKind::CurrentSoundDump:
      SetParams(first, m.Params());
      return CurrentSoundDumpMessage(first, m.flavour);
    case MessageKind::ProgramDump:
      SetParams(first, m.Params());
      return ProgramDumpMessage(first, ProgramOfSlot(m.firstSlot), m.flavour);
    case MessageKind::ProgramPairDump: {
      SetParams(first, m.Params(0));
      SetParams(second, m.Params(1));
      // The message holds a slot, but the pair builder wants number and bank, in that order.
      const ProgramAddress address = AddressOfSlot(m.firstSlot);
      return ProgramPairDumpMessage(first, second, address.number, address.bank, m.flavour);
    }
    case MessageKind::GlobalsDump: {
      GlobalsRecord globals;
      // Only the globals themselves are carried over; the rest of the dump's data is dropped,
      // which is why the final comparison stops at kGlobalsSize.
      std::copy_n(m.data.begin(), kGlobalsSize, globals.bytes.begin());
      return GlobalsDumpMessage(globals, m.flavour);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Parsed dumps point into this input and own no bytes.
  const std::span<const Byte> input(data, size);
  const Result<SysExMessage> any = ParseMessage(input);
  const Result<SysExMessage> aStation = ParseMessage(input, Flavour::AStation);
  const Result<SysExMessage> kStation = ParseMessage(input, Flavour::KStation);
  FUZZ_CHECK(static_cast<bool>(any) == (aStation || kStation));
  // Pointers spare copying the results; each is paired with the flavour its parse was limited to.
  for (const auto& [parsed, flavour] : {std::pair{&any, std::optional<Flavour>()},
                                        std::pair{&aStation, std::optional<Flavour>(Flavour::AStation)},
                                        std::pair{&kStation, std::optional<Flavour>(Flavour::KStation)}}) {
    if (*parsed) {
      CheckShape(**parsed, input, flavour);
    } else {
      FUZZ_CHECK(!parsed->error().empty());
    }
  }
  if (!any) return 0;
  FUZZ_CHECK(any->kind == (any->flavour == Flavour::AStation ? aStation : kStation)->kind);

  const std::optional<Bytes> rebuilt = Rebuilt(*any);
  if (!rebuilt) return 0;
  // `again` views the bytes held by `rebuilt`, so `rebuilt` has to outlive the comparison below.
  const Result<SysExMessage> again = ParseMessage(*rebuilt, any->flavour);
  FUZZ_CHECK(static_cast<bool>(again));
  FUZZ_CHECK(again->kind == any->kind && again->firstSlot == any->firstSlot);
    // Compares just the data the builders were given: 128 bytes for a program, 256 for a pair,
    // kGlobalsSize for globals. Other bytes of the rebuilt message may differ from the input.
    const std::size_t compared = any->kind == MessageKind::GlobalsDump
                                   ? kGlobalsSize
                                   : static_cast<std::size_t>(any->ProgramCount()) * kParamCount;
  FUZZ_CHECK(std::equal(again->data.begin(), again->data.begin() + static_cast<std::ptrdiff_t>(compared),
                        any->data.begin()));
  return 0;
}
