// The ALSA sequencer and the JACK server. Their habits that shape this file:
//  - RtMidi's JACK client hears the server's shutdown notice but does not pass it on, so a
//    client of our own listens for it;
//  - closing a client after the JACK server died reads the server's vanished shared memory and
//    crashes, so a watch whose server stopped closes nothing;
//  - a JACK output hands a message on in the next cycle of the server, which a busy machine may
//    start late, so the watch client also listens to our own output (its echo port) to learn
//    when each message really went out, and what the server dropped;
//  - our JACK output (platform/JackMidiPorts.h) places each message at a frame of a later
//    cycle, which the echo's client, run in that cycle, hears ahead of the frame's moment;
//  - when the port one of ours connects to goes (its program ended), RtMidi passes nothing on;
//    JACK tells every client at once, but its graph may keep the port and our connection to it
//    for many cycles (or, waiting for the dead client, run no cycle at all). That notice is the
//    only word on a lost JACK port: a listing of the ports fails whenever JACK cannot make the
//    client that lists (a full client table, a server slow to answer), which says nothing about
//    ports already open;
//  - a port of a USB device disappears with the device, which the ALSA sequencer announces;
//  - PipeWire's libjack (its JACK emulation) never calls the shutdown callback, so a watch on
//    it also knocks at the server's socket, which takes no connection once the server has gone.

#include "platform/MidiSystemWatch.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/AlsaAnnounce.h"
#include "platform/linux/JackClock.h"

namespace ws {
namespace {

// ALSA's sequencer delivers within its scheduling tick; a bound, not a measurement.
constexpr std::chrono::microseconds kAlsaDeliveryJitter{2000};
// How far apart two estimates of when a JACK frame began may be.
constexpr std::chrono::microseconds kClockEstimateSlack{2000};

std::uint64_t Fingerprint(std::span<const Byte> bytes) {
  std::uint64_t hash = 14695981039346656037ull ^ bytes.size();  // FNV-1a
  for (const Byte b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// The messages our JACK output delivered, as the watch client's echo port heard them: written
// by the JACK process thread, read by the thread that sends. A record read while it is being
// overwritten fails to match, which only makes the sender fall back to the period bound.
struct EchoLog {
  static constexpr std::size_t kRecords = 512;
  std::array<std::atomic<MidiClock::rep>, kRecords> heardAt{};
  std::array<std::atomic<std::uint64_t>, kRecords> fingerprint{};
  std::atomic<std::uint64_t> written{0};

  void Record(MidiTime at, std::uint64_t print) {
    const std::uint64_t n = written.load(std::memory_order_relaxed);
    heardAt[n % kRecords].store(at.time_since_epoch().count(), std::memory_order_relaxed);
    fingerprint[n % kRecords].store(print, std::memory_order_relaxed);
    written.store(n + 1, std::memory_order_release);
  }
  // The first time a message with this fingerprint was heard at or after `since`.
  std::optional<MidiTime> Heard(std::uint64_t print, MidiTime since) const {
    const std::uint64_t n = written.load(std::memory_order_acquire);
    std::optional<MidiTime> first;
    for (std::uint64_t i = n; i > 0 && n - i < kRecords; --i) {
      const MidiTime at{MidiClock::duration(heardAt[(i - 1) % kRecords].load(std::memory_order_relaxed))};
      if (at < since) break;  // older records were all heard before
      if (fingerprint[(i - 1) % kRecords].load(std::memory_order_relaxed) == print) first = at;
    }
    return first;
  }
};

// Our output ports under JACK: "Waystation:out", or "Waystation-01:out" when JACK numbered a
// second client of that name.
bool IsOwnJackOutput(const char* name) {
  static const QRegularExpression own(QStringLiteral("^%1(-\\d+)?:out$").arg(QLatin1String(kMidiClientName)));
  return own.match(QLatin1String(name)).hasMatch();
}

// The life of the JACK server that ports opened since it started belong to. Each of our
// clients hears of the server's end on its own, one later than another, so an end heard by any
// watch holds for all of them: a port whose own watch has not heard it yet must not be closed.
// Ports opened after the end share a new life: a server started again is a new one.
struct JackServerLife {
  std::atomic<bool> ended{false};

  static std::shared_ptr<JackServerLife> Current() {
    const std::lock_guard lock(Mutex());
    return Latest();
  }
  void End() {
    ended = true;
    const std::lock_guard lock(Mutex());
    if (Latest().get() == this) Latest() = std::make_shared<JackServerLife>();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::shared_ptr<JackServerLife>& Latest() {
    static auto* latest = new std::shared_ptr<JackServerLife>(std::make_shared<JackServerLife>());
    return *latest;
  }
};

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

// How often a watch on PipeWire knocks at its socket.
constexpr std::chrono::milliseconds kPipeWireKnock{250};

// The socket of the PipeWire server that PipeWire's libjack talks to, as that library finds it;
// nullopt under jackd.
std::optional<std::string> PipeWireSocket() {
  const char* version = jack_get_version_string();
  if (!version || !std::strstr(version, "PipeWire")) return std::nullopt;
  const char* remote = std::getenv("PIPEWIRE_REMOTE");
  const std::string name = remote && *remote ? remote : "pipewire-0";
  if (name.front() == '/') return name;
  const char* folder = std::getenv("PIPEWIRE_RUNTIME_DIR");
  if (!folder || !*folder) folder = std::getenv("XDG_RUNTIME_DIR");
  if (!folder || !*folder) return std::nullopt;
  return std::string(folder) + "/" + name;
}

bool TakesConnections(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() >= sizeof address.sun_path) return true;  // cannot tell
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Knocks at a socket until it takes no connection (then calls `gone`, once) or until it goes.
class SocketKnock {
 public:
  SocketKnock(std::string path, std::function<void()> gone)
      : thread_([this, path = std::move(path), gone = std::move(gone)] {
          std::unique_lock lock(mutex_);
          while (!wake_.wait_for(lock, kPipeWireKnock, [this] { return stop_; })) {
            if (!TakesConnections(path)) {
              lock.unlock();
              gone();
              return;
            }
          }
        }) {}
  ~SocketKnock() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  SocketKnock(const SocketKnock&) = delete;
  SocketKnock& operator=(const SocketKnock&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

// Tells `lost` once when the MIDI system under a port goes away, until disarmed.
class MidiSystemWatch::Watch {
 public:
  explicit Watch(std::function<void(PortLoss)> lost) : alarm_(std::make_shared<Alarm>()) {
    alarm_->lost = std::move(lost);
  }
  ~Watch() {
    knock_.reset();
    if (client_ && !ServerStopped()) jack_client_close(client_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Listens for the JACK server's shutdown notice on a client of its own and, with `name` (the
  // port ours connects to), for that port or its client leaving. For an output the echo port
  // also listens to ours.
  void WatchJack(const std::string* name, bool output) {
    jack_ = true;
    alarm_->server = JackServerLife::Current();
    jack_status_t status{};
    client_ = jack_client_open((std::string(kMidiClientName) + " watch").c_str(), JackNoStartServer, &status);
    if (!client_) return;
    jack_on_info_shutdown(client_, &Watch::OnJackShutdown, alarm_.get());
    if (const std::optional<std::string> socket = PipeWireSocket()) {
      knock_ = std::make_unique<SocketKnock>(*socket, [alarm = alarm_] { alarm->Ring(PortLoss::ServerStopped); });
    }
    if (name) {
      destination_ = *name;
      destinationClient_ = name->substr(0, name->find(':'));
      jack_set_port_registration_callback(client_, &Watch::OnJackPortRegistration, this);
      jack_set_client_registration_callback(client_, &Watch::OnJackClientRegistration, this);
      if (output) {
        echoPort_ = jack_port_register(client_, "echo", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        if (echoPort_) jack_set_process_callback(client_, &Watch::OnJackCycle, this);
      }
    }
    if (jack_activate(client_) != 0 || !name) return;
    jack_port_t* port = jack_port_by_name(client_, name->c_str());
    destinationPort_.store(port, std::memory_order_release);
    // Gone between our port's opening and this watch's: no notice will come.
    if (!port) {
      destinationGone_.store(true, std::memory_order_release);
      alarm_->Ring(PortLoss::PortWentAway);
      return;
    }
    if (echoPort_) echoing_ = ConnectEcho(port);
  }
  // Listens for the ALSA sequencer's announcement that the connected port (or its device) left.
  void WatchAlsa(const std::string& portName) {
    const std::optional<AlsaAddress> address = AlsaAddressOfPortName(portName);
    if (!address) return;
    alsa_ = std::make_unique<AlsaPortWatch>(*address, [alarm = alarm_] { alarm->Ring(PortLoss::PortWentAway); });
  }
  bool Echoing() const { return echoing_; }
  std::optional<MidiTime> EchoOf(std::span<const Byte> message, MidiTime since, bool& listening) const {
    listening = echoing_;
    if (!echoing_) return std::nullopt;
    // Rung here, on the sender's thread, since the cycle that noticed cannot.
    if (destinationGone_.load(std::memory_order_acquire)) {
      alarm_->Ring(PortLoss::PortWentAway);
      return std::nullopt;
    }
    // The frame a message went out at and the cycle start it was looked for from are estimates
    // of JACK's clock made at different moments.
    return echo_.Heard(Fingerprint(message), since - kClockEstimateSlack);
  }
  // JACK hands a message on at the start of a period (which the server may change while it
  // runs), so it may arrive up to one period and a late cycle after it was written.
  std::chrono::microseconds DeliveryJitter() const {
    if (!jack_) return kAlsaDeliveryJitter;
    return JackPeriod(client_) + kJackCycleSlack;
  }
  void Disarm() {
    const std::lock_guard lock(alarm_->mutex);
    alarm_->lost = nullptr;
  }
  bool ServerStopped() const {
    const std::lock_guard lock(alarm_->mutex);
    return alarm_->serverDied || (alarm_->server && alarm_->server->ended);
  }

 private:
  struct Alarm {
    std::mutex mutex;
    std::function<void(PortLoss)> lost;
    bool serverDied = false;
    std::shared_ptr<JackServerLife> server;  // set for a JACK port
    void Ring(PortLoss why) {
      const std::lock_guard lock(mutex);
      const bool died = why == PortLoss::ServerStopped;
      serverDied = serverDied || died;
      if (died && server) server->End();
      if (lost) std::exchange(lost, nullptr)(why);
    }
  };
  static void OnJackShutdown(jack_status_t, const char*, void* alarm) {
    static_cast<Alarm*>(alarm)->Ring(PortLoss::ServerStopped);
  }
  static int OnJackCycle(jack_nframes_t frames, void* self) {
    auto* watch = static_cast<Watch*>(self);
    const jack_nframes_t cycleStart = jack_last_frame_time(watch->client_);
    void* buffer = jack_port_get_buffer(watch->echoPort_, frames);
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    if (count == 0) return 0;
    // What went out once the synthesizer's port had left reached nobody.
    jack_port_t* ours = watch->ours_.load(std::memory_order_acquire);
    if (watch->destinationGone_.load(std::memory_order_acquire)) return 0;
    if (ours && !jack_port_connected_to(ours, watch->destination_.c_str())) {
      watch->destinationGone_.store(true, std::memory_order_release);
      return 0;
    }
    // Each message is heard at the moment its frame began, in our clock (a frame later in the
    // cycle lies ahead of the cycle's run): the gaps the synthesizer sees are gaps in frame time,
    // however late this cycle runs.
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event{};
      if (jack_midi_event_get(&event, buffer, i) != 0) continue;
      const jack_time_t at = jack_frames_to_time(watch->client_, cycleStart + event.time);
      watch->echo_.Record(FromJackTime(at), Fingerprint({event.buffer, event.size}));
    }
    return 0;
  }
  // The port ours connects to left the graph, or its client did (its program ended): nothing
  // sent from now on arrives, nothing more comes from it.
  static void OnJackPortRegistration(jack_port_id_t port, int registered, void* self) {
    auto* watch = static_cast<Watch*>(self);
    jack_port_t* destination = watch->destinationPort_.load(std::memory_order_acquire);
    if (registered || !destination || jack_port_by_id(watch->client_, port) != destination) return;
    watch->PortLeft();
  }
  static void OnJackClientRegistration(const char* name, int registered, void* self) {
    auto* watch = static_cast<Watch*>(self);
    if (!registered && name && watch->destinationClient_ == name) watch->PortLeft();
  }
  void PortLeft() {
    destinationGone_.store(true, std::memory_order_release);
    alarm_->Ring(PortLoss::PortWentAway);
  }
  // Finds our output among the ports connected to `destination` and connects it to the echo
  // port too; false when it is not there or not alone (two of our windows on one synthesizer).
  bool ConnectEcho(jack_port_t* destination) {
    const char** connected = jack_port_get_all_connections(client_, destination);
    if (!connected) return false;
    std::vector<std::string> ours;
    for (const char** name = connected; *name; ++name) {
      if (IsOwnJackOutput(*name)) ours.emplace_back(*name);
    }
    jack_free(connected);
    if (ours.size() != 1 || jack_connect(client_, ours.front().c_str(), jack_port_name(echoPort_)) != 0) return false;
    ours_.store(jack_port_by_name(client_, ours.front().c_str()), std::memory_order_release);
    return true;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* echoPort_ = nullptr;
  std::string destination_;                // the port ours connects to
  std::string destinationClient_;          // the client that port belongs to
  std::atomic<jack_port_t*> ours_{nullptr};  // our output, once the echo listens to it
  std::atomic<jack_port_t*> destinationPort_{nullptr};
  std::atomic<bool> destinationGone_{false};  // nothing sent reaches it any more
  bool jack_ = false;
  bool echoing_ = false;
  EchoLog echo_;
  std::shared_ptr<Alarm> alarm_;  // the JACK callback's argument lives as long as the client
  std::unique_ptr<AlsaPortWatch> alsa_;
  std::unique_ptr<SocketKnock> knock_;  // under PipeWire
};

MidiSystemWatch::MidiSystemWatch(MidiSystem system, const std::string* name, bool output,
                                 std::function<void(PortLoss)> lost)
    : watch_(std::make_unique<Watch>(std::move(lost))) {
  if (system == MidiSystem::Jack) watch_->WatchJack(name, output);
  if (system == MidiSystem::Alsa && name) watch_->WatchAlsa(*name);
}

MidiSystemWatch::~MidiSystemWatch() = default;

void MidiSystemWatch::Disarm() { watch_->Disarm(); }
bool MidiSystemWatch::ServerStopped() const { return watch_->ServerStopped(); }
std::chrono::microseconds MidiSystemWatch::DeliveryJitter() const { return watch_->DeliveryJitter(); }
bool MidiSystemWatch::HearsOutput() const { return watch_->Echoing(); }
std::optional<MidiTime> MidiSystemWatch::EchoOf(std::span<const Byte> message, MidiTime since,
                                                bool& listening) const {
  return watch_->EchoOf(message, since, listening);
}

void QuietMidiSystems() {
  static const bool once = [] {
    snd_lib_error_set_handler(&SilentAlsa);
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    return true;
  }();
  (void)once;
}

bool JackServerRuns(bool* refused) {
  jack_status_t status{};
  jack_client_t* probe = jack_client_open((std::string(kMidiClientName) + " probe").c_str(), JackNoStartServer, &status);
  if (refused) *refused = !probe && !(status & JackServerFailed);
  if (!probe) {
    if (status & JackServerFailed) JackServerLife::Current()->End();
    return false;
  }
  jack_client_close(probe);
  return true;
}

}  // namespace ws
