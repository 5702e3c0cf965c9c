#include "sysex/SysExStream.h"

#include "sysex/SysEx.h"

namespace ws {

std::vector<SysExPiece> SplitSysExStream(std::span<const Byte> stream) {
  std::vector<SysExPiece> pieces;
  std::size_t at = 0;
  while (at < stream.size()) {
    if (stream[at] != kSysExStart) {
      ++at;
      continue;
    }
    // A message runs to the next F7; a new F0 before it means this one was cut.
    std::size_t end = at + 1;
    while (end < stream.size() && stream[end] != kSysExEnd && stream[end] != kSysExStart) ++end;
    const bool complete = end < stream.size() && stream[end] == kSysExEnd;
    const std::size_t stop = complete ? end + 1 : end;
    pieces.push_back({at, stream.subspan(at, stop - at), complete});
    at = stop;
  }
  return pieces;
}

}  // namespace ws
