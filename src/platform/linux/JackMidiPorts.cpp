// Our own JACK ports. libjack's habits that shape this file:
//  - a process callback may not wait: the output hands its messages over through a lock-free
//    ring (one writer, the thread that sends; one reader, JACK's thread);
//  - events in a cycle's buffer must be written in the order of their frames;
//  - a cycle's buffer has room for only so much; what does not fit waits for the next cycle;
//  - closing a client drops what its ring still holds, so closing waits for the ring a moment.

#include "platform/JackMidiPorts.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/linux/JackClock.h"

namespace ws {
namespace {

constexpr std::size_t kRingBytes = 64 * 1024;
// How long closing waits for the messages still waiting to go out.
constexpr std::chrono::milliseconds kDrainLimit{250};

struct Record {
  jack_time_t due;
  jack_time_t spacing;  // microseconds after the previous message's frame, at the soonest
  std::uint32_t size;
};

jack_client_t* OpenClient(const std::string& name, std::string& error) {
  jack_status_t status{};
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  if (!client) error = (status & JackServerFailed) ? "no JACK server runs" : "the JACK server refused a client";
  return client;
}

jack_port_t* RegisterPort(jack_client_t* client, const std::string& name, unsigned long flags, std::string& error) {
  jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
  if (!port) error = "the JACK server refused the port";
  return port;
}

// Starts the cycles, each calling `process` with `state`.
bool Run(jack_client_t* client, JackProcessCallback process, void* state, std::string& error) {
  jack_set_process_callback(client, process, state);
  if (jack_activate(client) == 0) return true;
  error = "the JACK server refused to run the client";
  return false;
}

}  // namespace

struct JackMidiOutput::State {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  jack_ringbuffer_t* ring = nullptr;
  std::vector<Byte> record;  // the sender's scratch
  bool placedOne = false;     // JACK's thread: lastPlaced holds a frame
  jack_nframes_t lastPlaced = 0;

  ~State() {
    // What was handed over goes out first (the notes let go of on closing), unless the server
    // runs no cycles.
    const auto giveUp = std::chrono::steady_clock::now() + kDrainLimit;
    while (ring && client && jack_ringbuffer_read_space(ring) > 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (client) jack_client_close(client);
    if (ring) jack_ringbuffer_free(ring);
  }

  static int Process(jack_nframes_t frames, void* self) { return static_cast<State*>(self)->Write(frames); }

  int Write(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(port, frames);
    jack_midi_clear_buffer(buffer);
    const jack_nframes_t start = jack_last_frame_time(client);
    jack_nframes_t lastOffset = 0;
    Record head{};
    while (jack_ringbuffer_read_space(ring) >= sizeof head) {
      jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&head), sizeof head);
      // A record that wraps round the ring's end becomes readable in two steps.
      if (jack_ringbuffer_read_space(ring) < sizeof head + head.size) break;
      // Frame counts wrap; a difference says which comes first, and in which cycle the message is due.
      jack_nframes_t due = jack_time_to_frames(client, head.due);
      if (placedOne) {
        const auto spacing = static_cast<jack_nframes_t>((head.spacing * jack_get_sample_rate(client) + 999'999) / 1'000'000);
        if (static_cast<std::int32_t>(lastPlaced + spacing - due) > 0) due = lastPlaced + spacing;
      }
      const auto ahead = static_cast<std::int32_t>(due - start);
      if (ahead >= static_cast<std::int32_t>(frames)) break;  // due in a later cycle
      const jack_nframes_t offset = std::max(static_cast<jack_nframes_t>(std::max(ahead, 0)), lastOffset);
      jack_midi_data_t* room = jack_midi_event_reserve(buffer, offset, head.size);
      if (!room) break;  // the cycle's buffer is full
      jack_ringbuffer_read_advance(ring, sizeof head);
      jack_ringbuffer_read(ring, reinterpret_cast<char*>(room), head.size);
      lastOffset = offset;
      lastPlaced = start + offset;
      placedOne = true;
    }
    return 0;
  }
};

JackMidiOutput::JackMidiOutput(std::unique_ptr<State> state) : state_(std::move(state)) {}
JackMidiOutput::~JackMidiOutput() = default;

std::unique_ptr<JackMidiOutput> JackMidiOutput::Open(const std::string& client, const std::string& port,
                                                     const std::string* destination, std::string& error) {
  auto state = std::make_unique<State>();
  state->client = OpenClient(client, error);
  if (!state->client) return nullptr;
  if (destination) {
    jack_port_t* far = jack_port_by_name(state->client, destination->c_str());
    if (!far || !(jack_port_flags(far) & JackPortIsInput) ||
        std::strcmp(jack_port_type(far), JACK_DEFAULT_MIDI_TYPE) != 0) {
      error.clear();  // no MIDI input of that name here
      return nullptr;
    }
  }
  state->ring = jack_ringbuffer_create(kRingBytes);
  if (!state->ring) {
    error = "no memory for the messages waiting";
    return nullptr;
  }
  state->port = RegisterPort(state->client, port, JackPortIsOutput, error);
  if (!state->port || !Run(state->client, &State::Process, state.get(), error)) return nullptr;
  if (destination && jack_connect(state->client, jack_port_name(state->port), destination->c_str()) != 0) {
    error = "the JACK server refused the connection";
    return nullptr;
  }
  return std::unique_ptr<JackMidiOutput>(new JackMidiOutput(std::move(state)));
}

bool JackMidiOutput::Send(std::span<const Byte> message, MidiTime at, MidiClock::duration spacing) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(spacing).count();
  const Record head{ToJackTime(at), static_cast<jack_time_t>(std::max<std::int64_t>(micros, 0)),
                    static_cast<std::uint32_t>(message.size())};
  std::vector<Byte>& record = state_->record;
  record.resize(sizeof head + message.size());
  std::memcpy(record.data(), &head, sizeof head);
  std::memcpy(record.data() + sizeof head, message.data(), message.size());
  if (jack_ringbuffer_write_space(state_->ring) < record.size()) return false;
  jack_ringbuffer_write(state_->ring, reinterpret_cast<const char*>(record.data()), record.size());
  return true;
}

std::chrono::microseconds JackMidiOutput::PlacementLead() const {
  return JackPeriod(state_->client) + kJackCycleSlack;
}

std::string JackMidiOutput::PortName() const { return jack_port_name(state_->port); }

struct JackMidiInput::State {
  jack_client_t* client = nullptr;
  jack_port_t* port = nullptr;
  Sink sink;

  ~State() {
    if (client) jack_client_close(client);
  }

  static int Process(jack_nframes_t frames, void* self) { return static_cast<State*>(self)->Read(frames); }

  int Read(jack_nframes_t frames) {
    void* buffer = jack_port_get_buffer(port, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    const jack_nframes_t start = jack_last_frame_time(client);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event{};
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      sink({event.buffer, event.size}, FromJackTime(jack_frames_to_time(client, start + event.time)));
    }
    return 0;
  }
};

JackMidiInput::JackMidiInput(std::unique_ptr<State> state) : state_(std::move(state)) {}
JackMidiInput::~JackMidiInput() = default;

std::unique_ptr<JackMidiInput> JackMidiInput::Open(const std::string& client, const std::string& port, Sink sink,
                                                   std::string& error) {
  auto state = std::make_unique<State>();
  state->sink = std::move(sink);
  state->client = OpenClient(client, error);
  if (!state->client) return nullptr;
  state->port = RegisterPort(state->client, port, JackPortIsInput, error);
  if (!state->port || !Run(state->client, &State::Process, state.get(), error)) return nullptr;
  return std::unique_ptr<JackMidiInput>(new JackMidiInput(std::move(state)));
}

}  // namespace ws
