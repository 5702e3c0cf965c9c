#pragma once
// MIDI ports of our own on a JACK server, written on libjack rather than through RtMidi, for
// what RtMidi's cannot do: an output that places each message at the frame it is due (RtMidi's
// writes every message at the start of the cycle after the hand-over, which costs up to a whole
// period for each message paced by time), and an input that tells the frame each message
// arrived at (RtMidi's tells when the cycle ran). A JACK event's frame is its time on the cable.
// Linux: linux/JackMidiPorts.cpp.

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "model/AStation.h"
#include "sysex/CableTime.h"

namespace ws {

class JackMidiOutput {
 public:
  // A client called `client` (JACK numbers a second one of the name) with the output `port`,
  // connected to `destination` when given. nullptr, with the reason in `error`, when the server
  // or the destination refuses; with an empty `error` when JACK has no MIDI input of that name.
  static std::unique_ptr<JackMidiOutput> Open(const std::string& client, const std::string& port,
                                              const std::string* destination, std::string& error);
  // Closes the client, which blocks while the server is frozen and crashes once it died: the
  // owner keeps one of a stopped server alive instead.
  ~JackMidiOutput();
  JackMidiOutput(const JackMidiOutput&) = delete;
  JackMidiOutput& operator=(const JackMidiOutput&) = delete;

  // Puts `message` at the frame of `at`, or at the first frame still to be written when that has
  // passed, and never sooner than `spacing` after the frame the message before went at: a cycle
  // that came late (a busy machine) must not bunch a Set All's dumps closer than the
  // synthesizer can store them. Messages go out in the order given, so `at` must not go back. A
  // message is placed at its own frame only when handed over before the cycle that holds it
  // begins (PlacementLead ahead). False when 64 KiB are already waiting (a server that runs no
  // cycles).
  bool Send(std::span<const Byte> message, MidiTime at, MidiClock::duration spacing = {});
  // How far ahead of its time a message must be handed over to be placed at its frame: a period
  // and a late cycle.
  std::chrono::microseconds PlacementLead() const;
  // The full name of the port, as other clients see it.
  std::string PortName() const;

 private:
  struct State;
  explicit JackMidiOutput(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class JackMidiInput {
 public:
  // Called on JACK's thread for every event, with the moment its frame began.
  using Sink = std::function<void(std::span<const Byte> bytes, MidiTime arrivedAt)>;
  // A client called `client` with the input `port`, for other programs to connect to.
  static std::unique_ptr<JackMidiInput> Open(const std::string& client, const std::string& port, Sink sink,
                                             std::string& error);
  ~JackMidiInput();  // as JackMidiOutput's
  JackMidiInput(const JackMidiInput&) = delete;
  JackMidiInput& operator=(const JackMidiInput&) = delete;

 private:
  struct State;
  explicit JackMidiInput(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace ws
