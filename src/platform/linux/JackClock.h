#pragma once
// JACK's clock (microseconds, jack_get_time) and ours: the two are read side by side, so a
// moment converts within a few microseconds, into the past or the future.

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "sysex/CableTime.h"

namespace ws {

inline MidiTime FromJackTime(jack_time_t at) {
  const MidiTime now = MidiClock::now();
  const jack_time_t jackNow = jack_get_time();
  return now + std::chrono::microseconds(static_cast<std::int64_t>(at) - static_cast<std::int64_t>(jackNow));
}

inline jack_time_t ToJackTime(MidiTime at) {
  const MidiTime now = MidiClock::now();
  const auto jackNow = static_cast<std::int64_t>(jack_get_time());
  const std::int64_t later = std::chrono::duration_cast<std::chrono::microseconds>(at - now).count();
  return static_cast<jack_time_t>(std::max<std::int64_t>(jackNow + later, 0));
}

}  // namespace ws
