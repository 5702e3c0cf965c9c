#pragma once
// The one parser for messages from or to the synthesizer: whole bytes F0 .. F7 in, a typed
// message or the reason it is not one out. Everything that accepts SysEx (the dispatcher, the
// emulated synthesizer, bank import, the command-line tool) goes through it, so what counts as
// a valid message is decided here only.

#include <optional>
#include <span>
#include <string>

#include "model/AStation.h"
#include "model/Globals.h"
#include "model/Status.h"
#include "sysex/SysEx.h"

namespace ws {

enum class MessageKind {
  CurrentSoundDump,
  ProgramDump,
  ProgramPairDump,
  GlobalsDump,
  CurrentSoundRequest,
  ProgramRequest,
  ProgramPairRequest,
  GlobalsRequest,
};

struct SysExMessage {
  MessageKind kind{};
  Flavour flavour = Flavour::AStation;  // whose device byte it carries
  int firstSlot = -1;  // program and pair dumps and requests: the slot bank and number name
  // Dumps: the data bytes between the address and F7 (128 for a program, 256 for a pair or the
  // globals); a view into the bytes parsed, valid as long as they are.
  std::span<const Byte> data;

  bool IsDump() const { return kind <= MessageKind::GlobalsDump; }
  // The parameter bytes of program `index` (0, or 1 for the second of a pair).
  const Byte* Params(int index = 0) const { return data.data() + static_cast<std::size_t>(index) * kParamCount; }
  int ProgramCount() const;  // 1 for program and current-sound dumps, 2 for a pair, else 0
  // The settings a globals dump carries.
  GlobalsRecord Globals() const;
};

// The frame alone: the header of the given flavour's device (or of either device, when none is
// given) and F7 last; returns the flavour whose device byte the message carries. The body is not
// examined: ParseMessage starts here, and a SysEx program file asks no more than this.
Result<Flavour> FlavourOfFrame(std::span<const Byte> message, std::optional<Flavour> flavour = std::nullopt);

// Accepts a message of the given flavour's device (or of either device, when none is given)
// that has exactly the length of its type and nothing but data bytes between the header and
// F7. A program dump must name a program 100..499 and a pair dump a first program 100..498.
// The reason says why anything else is refused, in a few words ("not an A-Station or K-Station
// message", "a program dump of 141 bytes", "program 512 is not 100..499").
Result<SysExMessage> ParseMessage(std::span<const Byte> message, std::optional<Flavour> flavour = std::nullopt);

}  // namespace ws
