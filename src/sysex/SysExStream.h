#pragma once
// Splitting a stream of bytes (a .syx file, a capture) into SysEx messages.

#include <cstddef>
#include <span>
#include <vector>

#include "model/AStation.h"

namespace ws {

// One piece that starts with F0: a whole message up to its F7, or, when cut, the bytes up to the
// next F0 or the end of the stream.
struct SysExPiece {
  std::size_t offset = 0;  // where the F0 is in the stream
  std::span<const Byte> bytes;
  bool complete = false;  // ends with F7
};

// Every piece in stream order; bytes before the first F0 or between an F7 and the next F0 belong
// to none.
std::vector<SysExPiece> SplitSysExStream(std::span<const Byte> stream);

}  // namespace ws
