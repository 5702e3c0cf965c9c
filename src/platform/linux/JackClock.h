#pragma once
// JACK's clock (microseconds, jack_get_time) and ours: the two are read side by side, so a
// moment converts within a few microseconds, into the past or the future. And the length of
// JACK's cycles.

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

// A JACK server's cycle itself starts late now and then (a server without realtime priority on
// a busy machine): slack on top of its period.
inline constexpr std::chrono::microseconds kJackCycleSlack{3000};

// The period of the server `client` is on (which the server may change while it runs), rounded
// up; without a client, or from a server that tells none, 1024 frames at 44.1 kHz, a long one.
inline std::chrono::microseconds JackPeriod(jack_client_t* client) {
  const jack_nframes_t frames = client ? jack_get_buffer_size(client) : 0;
  const jack_nframes_t rate = client ? jack_get_sample_rate(client) : 0;
  if (frames == 0 || rate == 0) return std::chrono::microseconds{23220};
  return std::chrono::microseconds((std::int64_t{frames} * 1'000'000 + rate - 1) / rate);
}

inline jack_time_t ToJackTime(MidiTime at) {
  const MidiTime now = MidiClock::now();
  const auto jackNow = static_cast<std::int64_t>(jack_get_time());
  const std::int64_t later = std::chrono::duration_cast<std::chrono::microseconds>(at - now).count();
  return static_cast<jack_time_t>(std::max<std::int64_t>(jackNow + later, 0));
}

}  // namespace ws
