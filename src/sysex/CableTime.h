#pragma once
// Time on a MIDI cable: 31,250 baud and ten bits a byte (start, eight data, stop), so 320 µs a
// byte. The driver takes a message long before it has left, so pacing counts this, not the
// return of a send.

#include <chrono>
#include <cstddef>

namespace ws {

using MidiClock = std::chrono::steady_clock;
using MidiTime = MidiClock::time_point;

inline constexpr long kCableBaud = 31250;
inline constexpr long kCableBitsPerByte = 10;
inline constexpr std::chrono::microseconds kCableByteTime{1'000'000 * kCableBitsPerByte / kCableBaud};
static_assert(kCableByteTime == std::chrono::microseconds{320});

// How long `bytes` take on the cable.
inline constexpr std::chrono::microseconds CableTime(std::size_t bytes) {
  return kCableByteTime * static_cast<long>(bytes);
}

}  // namespace ws
