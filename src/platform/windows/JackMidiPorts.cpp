// Windows has no JACK: RtMidi is built with WinMM alone, so no port is ever opened here and
// every open says why.

#include "platform/JackMidiPorts.h"

namespace ws {
namespace {
const char* const kNoJack = "JACK is not available on Windows";
}  // namespace

struct JackMidiOutput::State {};
struct JackMidiInput::State {};

std::unique_ptr<JackMidiOutput> JackMidiOutput::Open(const std::string&, const std::string&, const std::string*,
                                                     std::string& error) {
  error = kNoJack;
  return nullptr;
}
JackMidiOutput::~JackMidiOutput() = default;
bool JackMidiOutput::Send(std::span<const Byte>, MidiTime, MidiClock::duration) { return false; }
std::chrono::microseconds JackMidiOutput::PlacementLead() const { return {}; }
std::string JackMidiOutput::PortName() const { return {}; }

std::unique_ptr<JackMidiInput> JackMidiInput::Open(const std::string&, const std::string&, Sink, std::string& error) {
  error = kNoJack;
  return nullptr;
}
JackMidiInput::~JackMidiInput() = default;

}  // namespace ws
