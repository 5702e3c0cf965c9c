#pragma once
// What only the MIDI system under RtMidi can tell about a port we opened: that its server stopped
// or the port it connects to went away, how late the system may hand a message on, and (under
// JACK, from the echo port "Waystation watch:echo" listening to our own output) when each message
// really went out. ALSA and JACK: linux/MidiSystemWatch.cpp; another system brings its own.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "model/AStation.h"
#include "sysex/CableTime.h"

namespace ws {

// The MIDI client name our ports are made under.
inline constexpr const char* kMidiClientName = "Waystation";

// The RtMidi API a port opened on, as far as the watch cares.
enum class MidiSystem { Alsa, Jack, Other };
enum class PortLoss { ServerStopped, PortWentAway };

// Keeps ALSA's and JACK's messages about a missing sequencer or server off stderr: that only
// means there are no ports of that kind.
void QuietMidiSystems();
// Whether a JACK server answers; RtMidi's JACK objects leak when none does. A server that cannot
// be reached has ended for the ports opened on it too, even before their own watches hear of it.
// One that is reached but makes no client (its client table full, too slow to answer on a busy
// machine) still runs: `refused` says so.
bool JackServerRuns(bool* refused = nullptr);

class MidiSystemWatch {
 public:
  // `name`: the port ours connects to (none for a port of our own); `output`: ours is an output,
  // whose messages the watch then listens to. `lost` is called at most once, on a thread of the
  // MIDI system.
  MidiSystemWatch(MidiSystem system, const std::string* name, bool output, std::function<void(PortLoss)> lost);
  ~MidiSystemWatch();
  MidiSystemWatch(const MidiSystemWatch&) = delete;
  MidiSystemWatch& operator=(const MidiSystemWatch&) = delete;

  // After this `lost` is never called, and a call under way has returned.
  void Disarm();
  // The server under the port has gone: nothing of it may be closed.
  bool ServerStopped() const;
  // How long after it was written a message may reach the port it connects to.
  std::chrono::microseconds DeliveryJitter() const;
  // Whether the echo listens to our output, so that EchoOf can hear its messages.
  bool HearsOutput() const;
  // When our output's message went out (under JACK the start of its frame), heard at or after
  // `since`; nullopt when it was not heard (yet). `listening` says whether it can be. Nothing
  // is heard once the port it connects to has gone.
  std::optional<MidiTime> EchoOf(std::span<const Byte> message, MidiTime since, bool& listening) const;

 private:
  class Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace ws
