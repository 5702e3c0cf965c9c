// The RtMidi backend. RtMidi's habits that shape this file:
//  - SysEx is ignored unless ignoreTypes(false, true, true) is called;
//  - the default constructor tries ALSA only and throws without an ALSA sequencer, so every
//    compiled API is tried by name;
//  - openPort with a number that does not exist does not throw, so names are matched here;
//  - errors go to stderr (or throw) unless an error callback is set before the port opens;
//  - setBufferSize only works before openPort;
//  - the JACK send spins forever once the JACK server has died, so sends run on a worker
//    thread and a send that does not return within a second loses the port;
//  - RtMidi's JACK client hears the server's shutdown notice but does not pass it on, so a
//    client of our own listens for it;
//  - closing a port of a frozen JACK server blocks for good, so ports close on a thread of
//    their own that the caller waits for only a moment;
//  - closing a port or a client after the JACK server died reads the server's vanished shared
//    memory and crashes, so what belonged to a dead server is kept, unclosed, until the program
//    ends;
//  - a JACK output hands a message on in the next cycle of the server, which a busy machine may
//    start late, so the watch client also listens to our own output (its echo port) to learn
//    when each message really went out.

#include <RtMidi.h>

#include <alsa/asoundlib.h>

#include <QRegularExpression>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__UNIX_JACK__)
#include <jack/jack.h>
#include <jack/midiport.h>
#endif

#include "midi/AlsaAnnounce.h"
#include "midi/MidiPorts.h"
#include "sysex/CableTime.h"

namespace ws {
namespace {

constexpr const char* kClientName = "Waystation";
// ALSA's sequencer delivers within its scheduling tick; a bound, not a measurement.
constexpr std::chrono::microseconds kAlsaDeliveryJitter{2000};
// A JACK server's cycle itself starts late now and then (a server without realtime priority on
// a busy machine): slack on top of its period.
constexpr std::chrono::microseconds kJackCycleSlack{3000};
// A JACK server whose period cannot be read: 1024 frames at 44.1 kHz, a long period.
constexpr std::chrono::microseconds kUnknownJackPeriod{23220};
// The echo port hears a message in the cycle that delivers it; the synthesizer's own client runs
// in the same cycle, perhaps a little later on a busy machine.
constexpr std::chrono::microseconds kEchoSlack{2000};
// An echo that has not come by then is not coming (the port was disconnected from our output):
// the period bound holds instead.
constexpr auto kEchoLimit = std::chrono::seconds(1);
constexpr auto kSendLimit = std::chrono::seconds(1);
constexpr auto kCloseLimit = std::chrono::milliseconds(300);
const QString kServerStopped = QStringLiteral("the MIDI server stopped");
const QString kPortWentAway = QStringLiteral("the MIDI port went away");

// Runs `close` on a thread that owns what it closes, and waits for it at most kCloseLimit; a
// close stuck in a frozen server is left to its thread.
template <class Close>
void CloseWithin(Close close) {
  struct Finished {
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
  };
  auto finished = std::make_shared<Finished>();
  std::thread([finished, close = std::move(close)]() mutable {
    close();
    const std::lock_guard lock(finished->mutex);
    finished->done = true;
    finished->wake.notify_all();
  }).detach();
  std::unique_lock lock(finished->mutex);
  finished->wake.wait_for(lock, kCloseLimit, [&] { return finished->done; });
}

// Driver objects of a server that died: closing them would crash, so they stay reachable (and
// unclosed) for the rest of the run.
void KeepUnclosed(std::shared_ptr<void> remains) {
  static std::mutex mutex;
  static auto* kept = new std::vector<std::shared_ptr<void>>;
  const std::lock_guard lock(mutex);
  kept->push_back(std::move(remains));
}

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
  static const QRegularExpression own(QStringLiteral("^%1(-\\d+)?:out$").arg(QLatin1String(kClientName)));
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

// Tells a StopSink once when the MIDI system under a port goes away, until disarmed.
class ServerWatch {
 public:
  explicit ServerWatch(StopSink sink) : alarm_(std::make_shared<Alarm>()) { alarm_->sink = std::move(sink); }
  ~ServerWatch() {
#if defined(__UNIX_JACK__)
    if (client_ && !ServerStopped()) jack_client_close(client_);
#endif
  }
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // Listens for the JACK server's shutdown notice on a client of its own. With `echoOf` (the
  // port our output connected to), its echo port also listens to that output.
  void WatchJack(const std::string* echoOf) {
#if defined(__UNIX_JACK__)
    jack_ = true;
    alarm_->server = JackServerLife::Current();
    jack_status_t status{};
    client_ = jack_client_open("Waystation watch", JackNoStartServer, &status);
    if (!client_) return;
    jack_on_info_shutdown(client_, &ServerWatch::OnJackShutdown, alarm_.get());
    if (echoOf) {
      echoPort_ = jack_port_register(client_, "echo", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
      if (echoPort_) jack_set_process_callback(client_, &ServerWatch::OnJackCycle, this);
    }
    if (jack_activate(client_) != 0 || !echoPort_) return;
    echoing_ = ConnectEcho(*echoOf);
#else
    (void)echoOf;
#endif
  }
  // When our output's message with this fingerprint went out, heard at or after `since`;
  // nullopt when it was not heard (yet); `listening` says whether it can be.
  std::optional<MidiTime> EchoOf(std::uint64_t print, MidiTime since, bool& listening) const {
    listening = echoing_;
    return echoing_ ? echo_.Heard(print, since) : std::nullopt;
  }
  // Listens for the ALSA sequencer's announcement that the connected port (or its device) left.
  void WatchAlsa(const std::string& portName) {
    const std::optional<AlsaAddress> address = AlsaAddressOfPortName(portName);
    if (!address) return;
    alsa_ = std::make_unique<AlsaPortWatch>(*address, [alarm = alarm_] { alarm->Ring(kPortWentAway); });
  }
  // The JACK period (which the server may change while it runs); zero when this is no JACK port.
  std::chrono::microseconds JackPeriod() const {
#if defined(__UNIX_JACK__)
    if (!jack_) return {};
    if (!client_) return kUnknownJackPeriod;
    const jack_nframes_t frames = jack_get_buffer_size(client_);
    const jack_nframes_t rate = jack_get_sample_rate(client_);
    if (frames == 0 || rate == 0) return kUnknownJackPeriod;
    return std::chrono::microseconds((std::int64_t{frames} * 1'000'000 + rate - 1) / rate);
#else
    return {};
#endif
  }
  // After this the sink is never called, and a call under way has returned.
  void Disarm() {
    const std::lock_guard lock(alarm_->mutex);
    alarm_->sink = nullptr;
  }
  // The server under the port has gone: nothing of it may be closed.
  bool ServerStopped() const {
    const std::lock_guard lock(alarm_->mutex);
    return alarm_->serverDied || (alarm_->server && alarm_->server->ended);
  }

 private:
  struct Alarm {
    std::mutex mutex;
    StopSink sink;
    bool serverDied = false;
    std::shared_ptr<JackServerLife> server;  // set for a JACK port
    void Ring(const QString& text, bool died = false) {
      const std::lock_guard lock(mutex);
      serverDied = serverDied || died;
      if (died && server) server->End();
      if (sink) std::exchange(sink, nullptr)(text);
    }
  };
#if defined(__UNIX_JACK__)
  static void OnJackShutdown(jack_status_t, const char*, void* alarm) {
    static_cast<Alarm*>(alarm)->Ring(kServerStopped, true);
  }
  static int OnJackCycle(jack_nframes_t frames, void* self) {
    auto* watch = static_cast<ServerWatch*>(self);
    void* buffer = jack_port_get_buffer(watch->echoPort_, frames);
    const MidiTime now = MidiClock::now();
    const jack_nframes_t count = jack_midi_get_event_count(buffer);
    for (jack_nframes_t i = 0; i < count; ++i) {
      jack_midi_event_t event{};
      if (jack_midi_event_get(&event, buffer, i) == 0) watch->echo_.Record(now, Fingerprint({event.buffer, event.size}));
    }
    return 0;
  }
  // Finds our output among the ports connected to `destination` and connects it to the echo
  // port too; false when it is not there or not alone (two of our windows on one synthesizer).
  bool ConnectEcho(const std::string& destination) {
    jack_port_t* port = jack_port_by_name(client_, destination.c_str());
    if (!port) return false;
    const char** connected = jack_port_get_all_connections(client_, port);
    if (!connected) return false;
    std::vector<std::string> ours;
    for (const char** name = connected; *name; ++name) {
      if (IsOwnJackOutput(*name)) ours.emplace_back(*name);
    }
    jack_free(connected);
    return ours.size() == 1 && jack_connect(client_, ours.front().c_str(), jack_port_name(echoPort_)) == 0;
  }
  jack_client_t* client_ = nullptr;
  jack_port_t* echoPort_ = nullptr;
  bool jack_ = false;
#endif
  bool echoing_ = false;
  EchoLog echo_;
  std::shared_ptr<Alarm> alarm_;  // the JACK callback's argument lives as long as the client
  std::unique_ptr<AlsaPortWatch> alsa_;
};

// A watch on the system of the API a port opened on; `name`: the port connected to (none for a
// port of our own); `output`: it is an output, whose messages the JACK watch listens to.
std::unique_ptr<ServerWatch> WatchServer(RtMidi::Api api, const std::string* name, bool output, StopSink sink) {
  auto watch = std::make_unique<ServerWatch>(std::move(sink));
  if (api == RtMidi::UNIX_JACK) watch->WatchJack(output ? name : nullptr);
  if (api == RtMidi::LINUX_ALSA && name) watch->WatchAlsa(*name);
  return watch;
}

// Collects the error texts RtMidi reports through its callback, from any thread.
class ErrorBox {
 public:
  static void Callback(RtMidiError::Type type, const std::string& text, void* user) {
    if (type == RtMidiError::DEBUG_WARNING) return;
    auto* box = static_cast<ErrorBox*>(user);
    const std::lock_guard lock(box->mutex_);
    box->text_ = text;
  }
  std::string Take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}

// ALSA and libjack print to stderr when there is no sequencer or no server; that only means
// there are no ports of that kind.
void QuietDrivers() {
  static const bool once = [] {
    snd_lib_error_set_handler(&SilentAlsa);
#if defined(__UNIX_JACK__)
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
#endif
    return true;
  }();
  (void)once;
}

// RtMidi's constructors report on std::cerr before an error callback can be set. Ports are made
// on more than one thread at once (the port watch looks while the window opens), so the first
// maker in swaps in a sink that lives as long as the program and the last one out puts the real
// buffer back: a sink of one maker left in std::cerr by another would be written into, freed,
// when the program ends.
class MutedCerr {
 public:
  MutedCerr() {
    Mute& mute = State();
    const std::lock_guard lock(mute.mutex);
    if (mute.makers++ == 0) mute.saved = std::cerr.rdbuf(&mute.sink);
  }
  ~MutedCerr() {
    Mute& mute = State();
    const std::lock_guard lock(mute.mutex);
    if (--mute.makers == 0) std::cerr.rdbuf(mute.saved);
  }
  MutedCerr(const MutedCerr&) = delete;
  MutedCerr& operator=(const MutedCerr&) = delete;

 private:
  // Drops everything written to it; holds no state, so writers on several threads are safe.
  class Discard : public std::streambuf {
   protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  struct Mute {
    std::mutex mutex;
    int makers = 0;
    std::streambuf* saved = nullptr;
    Discard sink;
  };
  static Mute& State() {
    static auto* mute = new Mute;  // never freed: std::cerr may point at its sink until exit
    return *mute;
  }
};

// RtMidi's JACK objects leak their ring buffers when no server runs, so ask the server first.
// A server that cannot be reached has ended for the ports opened on it too, even before their
// own watches hear of it (a look at the ports may come first).
bool JackServerRuns() {
#if defined(__UNIX_JACK__)
  jack_status_t status{};
  jack_client_t* probe = jack_client_open("Waystation probe", JackNoStartServer, &status);
  if (!probe) {
    if (status & JackServerFailed) JackServerLife::Current()->End();
    return false;
  }
  jack_client_close(probe);
  return true;
#else
  return false;
#endif
}

std::vector<RtMidi::Api> UsableApis() {
  QuietDrivers();
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::erase(apis, RtMidi::RTMIDI_DUMMY);
  if (!JackServerRuns()) std::erase(apis, RtMidi::UNIX_JACK);
  return apis;
}

template <class Port>
std::unique_ptr<Port> MakePort(RtMidi::Api api, const std::string& client, ErrorBox& errors) {
  try {
    const MutedCerr muted;
    auto port = std::make_unique<Port>(api, client);
    port->setErrorCallback(&ErrorBox::Callback, &errors);
    return port;
  } catch (const RtMidiError&) {
    return nullptr;  // this API does not initialise here (no ALSA sequencer, say)
  }
}

// The number of the port with exactly this name, or -1.
template <class Port>
int FindPort(Port& port, const std::string& name) {
  const unsigned count = port.getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    if (port.getPortName(i) == name) return static_cast<int>(i);
  }
  return -1;
}

QString OpenFailure(const QString& what, const std::string& driverText) {
  if (driverText.empty()) return what + QStringLiteral(" could not be opened");
  return what + QStringLiteral(": ") + QString::fromStdString(driverText);
}

class RtInPort : public MidiInPort {
 public:
  RtInPort(ByteSink sink, StopSink onStop) : sink_(std::move(sink)), onStop_(std::move(onStop)) {}
  ~RtInPort() override {
    if (watch_) watch_->Disarm();
    if (!in_) return;
    in_->cancelCallback();  // received bytes no longer reach this object
    if (watch_ && watch_->ServerStopped()) {
      KeepUnclosed(std::shared_ptr<RtMidiIn>(std::move(in_)));
      KeepUnclosed(std::shared_ptr<ServerWatch>(std::move(watch_)));
      KeepUnclosed(errors_);
      return;
    }
    // The error box goes along: RtMidi may report into it while closing.
    CloseWithin([in = std::move(in_), errors = errors_, watch = std::move(watch_)]() mutable {
      in->closePort();
      in.reset();
      watch.reset();
    });
  }

  // name: a port to connect to; without one a virtual port called portName is made.
  bool Open(RtMidi::Api api, const std::string& client, const std::string* name,
            const std::string& portName, std::string& error) {
    in_ = MakePort<RtMidiIn>(api, client, *errors_);
    if (!in_) return false;
    in_->ignoreTypes(false, true, true);
    in_->setBufferSize(1024, 8);
    in_->setCallback(&RtInPort::Callback, this);
    if (name) {
      const int number = FindPort(*in_, *name);
      if (number < 0) return false;
      in_->openPort(static_cast<unsigned>(number), portName);
    } else {
      in_->openVirtualPort(portName);
    }
    error = errors_->Take();
    if (in_->isPortOpen() || (!name && error.empty())) {
      watch_ = WatchServer(api, name, false, std::move(onStop_));
      return true;
    }
    if (error.empty()) error = "the driver refused it";
    return false;
  }

 private:
  static void Callback(double, std::vector<unsigned char>* message, void* user) {
    auto* self = static_cast<RtInPort*>(user);
    self->sink_(std::span<const Byte>(message->data(), message->size()));
  }

  ByteSink sink_;
  StopSink onStop_;
  std::shared_ptr<ErrorBox> errors_ = std::make_shared<ErrorBox>();
  std::unique_ptr<ServerWatch> watch_;
  std::unique_ptr<RtMidiIn> in_;
};

// The output and the thread that calls RtMidi's send. Shared with that thread, so that a send
// stuck forever keeps its objects alive instead of pulling them from under it.
struct SendWorker {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  std::vector<Byte> job;
  bool hasJob = false;
  bool done = false;
  bool stop = false;
  std::string error;
  ErrorBox errors;
  std::unique_ptr<RtMidiOut> out;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return hasJob || stop; });
      if (stop) return;
      std::vector<Byte> message = std::move(job);
      hasJob = false;
      lock.unlock();
      out->sendMessage(message.data(), message.size());
      std::string text = errors.Take();
      lock.lock();
      error = std::move(text);
      done = true;
      finished.notify_all();
    }
  }
};

class RtOutPort : public MidiOutPort {
 public:
  explicit RtOutPort(StopSink onStop) : worker_(std::make_shared<SendWorker>()), onStop_(std::move(onStop)) {}
  ~RtOutPort() override {
    if (watch_) watch_->Disarm();
    if (!thread_.joinable()) return;
    if (stuck_) {
      thread_.detach();  // it never returns; the worker keeps the RtMidiOut for it
      CloseWithin([watch = std::move(watch_)]() mutable { watch.reset(); });
      return;
    }
    {
      const std::lock_guard lock(worker_->mutex);
      worker_->stop = true;
    }
    worker_->wake.notify_all();
    thread_.join();
    if (watch_ && watch_->ServerStopped()) {
      KeepUnclosed(worker_);
      KeepUnclosed(std::shared_ptr<ServerWatch>(std::move(watch_)));
      return;
    }
    CloseWithin([worker = worker_, watch = std::move(watch_)]() mutable {
      worker->out->closePort();
      worker->out.reset();
      watch.reset();
    });
  }

  bool Open(RtMidi::Api api, const std::string& client, const std::string* name,
            const std::string& portName, std::string& error) {
    worker_->out = MakePort<RtMidiOut>(api, client, worker_->errors);
    if (!worker_->out) return false;
    if (name) {
      const int number = FindPort(*worker_->out, *name);
      if (number < 0) return false;
      worker_->out->openPort(static_cast<unsigned>(number), portName);
    } else {
      worker_->out->openVirtualPort(portName);
    }
    error = worker_->errors.Take();
    const bool open = worker_->out->isPortOpen() || (!name && error.empty());
    if (!open) {
      if (error.empty()) error = "the driver refused it";
      return false;
    }
    thread_ = std::thread([w = worker_] { w->Run(); });
    watch_ = WatchServer(api, name, true, std::move(onStop_));
    jack_ = api == RtMidi::UNIX_JACK;
    name_ = QString::fromStdString(name ? *name : portName);
    return true;
  }

  SendOutcome Send(std::span<const Byte> message, MidiTime) override {
    if (stuck_) return {name_ + QStringLiteral(" is lost"), true};
    std::unique_lock lock(worker_->mutex);
    worker_->job.assign(message.begin(), message.end());
    worker_->hasJob = true;
    worker_->done = false;
    worker_->wake.notify_all();
    if (!worker_->finished.wait_for(lock, kSendLimit, [&] { return worker_->done; })) {
      stuck_ = true;
      return {name_ + QStringLiteral(" stopped taking messages; the port is lost"), true};
    }
    if (!worker_->error.empty()) return {QString::fromStdString(worker_->error), false};
    return {};
  }

  std::chrono::nanoseconds ByteTime() const override { return kCableByteTime; }
  // JACK hands a message on at the start of a period, so it may arrive up to one period (and a
  // late cycle) after it was written.
  std::chrono::microseconds DeliveryJitter() const override {
    if (jack_) return (watch_ ? watch_->JackPeriod() : kUnknownJackPeriod) + kJackCycleSlack;
    return kAlsaDeliveryJitter;
  }
  std::optional<MidiTime> ReachedAt(std::span<const Byte> message, MidiTime handedAt) const override {
    bool listening = false;
    const std::optional<MidiTime> heard = watch_ ? watch_->EchoOf(Fingerprint(message), handedAt, listening) : std::nullopt;
    if (heard) return *heard + kEchoSlack;
    if (listening && MidiClock::now() < handedAt + kEchoLimit) return std::nullopt;
    return handedAt + DeliveryJitter();
  }

 private:
  std::shared_ptr<SendWorker> worker_;
  StopSink onStop_;
  std::unique_ptr<ServerWatch> watch_;
  std::thread thread_;
  bool stuck_ = false;
  bool jack_ = false;
  QString name_;
};

}  // namespace

namespace {

// Our own ports ("Waystation:in", "Waystation-01:out" under JACK, which numbers a second client
// of the same name; "Waystation:in 128:0" under ALSA; the echo port "Waystation watch:echo") are
// no synthesizer.
bool IsOwnPort(const QString& name) {
  static const QRegularExpression own(QStringLiteral("^%1( watch)?(-\\d+)?:").arg(QLatin1String(kClientName)));
  return own.match(name).hasMatch();
}

template <class Port>
void AppendPortNames(RtMidi::Api api, QStringList& names) {
  ErrorBox errors;
  const auto port = MakePort<Port>(api, kClientName, errors);
  if (!port) return;
  const unsigned count = port->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    const QString name = QString::fromStdString(port->getPortName(i));
    if (!name.isEmpty() && !IsOwnPort(name) && !names.contains(name)) names.push_back(name);
  }
}

}  // namespace

QStringList ListRtMidiPorts(bool inputs) {
  QStringList names;
  for (const RtMidi::Api api : UsableApis()) {
    if (inputs) {
      AppendPortNames<RtMidiIn>(api, names);
    } else {
      AppendPortNames<RtMidiOut>(api, names);
    }
  }
  return names;
}

std::unique_ptr<MidiInPort> OpenRtMidiInput(const QString& name, ByteSink onBytes, StopSink onStop,
                                            QString& error) {
  const std::string wanted = name.toStdString();
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    auto port = std::make_unique<RtInPort>(onBytes, onStop);
    if (port->Open(api, kClientName, &wanted, "in", driverText)) return port;
    if (!driverText.empty()) break;  // the port exists but refused to open
  }
  error = driverText.empty() ? QStringLiteral("No MIDI input is called \"%1\"").arg(name)
                             : OpenFailure(name, driverText);
  return nullptr;
}

std::unique_ptr<MidiOutPort> OpenRtMidiOutput(const QString& name, StopSink onStop, QString& error) {
  const std::string wanted = name.toStdString();
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    auto port = std::make_unique<RtOutPort>(onStop);
    if (port->Open(api, kClientName, &wanted, "out", driverText)) return port;
    if (!driverText.empty()) break;
  }
  error = driverText.empty() ? QStringLiteral("No MIDI output is called \"%1\"").arg(name)
                             : OpenFailure(name, driverText);
  return nullptr;
}

std::unique_ptr<MidiInPort> OpenRtMidiVirtualInput(const QString& clientName,
                                                   const QString& portName, ByteSink onBytes,
                                                   StopSink onStop, QString& error) {
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    auto port = std::make_unique<RtInPort>(onBytes, onStop);
    if (port->Open(api, clientName.toStdString(), nullptr, portName.toStdString(), driverText)) {
      return port;
    }
  }
  error = OpenFailure(QStringLiteral("The input port \"%1\"").arg(portName), driverText);
  return nullptr;
}

std::unique_ptr<MidiOutPort> OpenRtMidiVirtualOutput(const QString& clientName,
                                                     const QString& portName, StopSink onStop,
                                                     QString& error) {
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    auto port = std::make_unique<RtOutPort>(onStop);
    if (port->Open(api, clientName.toStdString(), nullptr, portName.toStdString(), driverText)) {
      return port;
    }
  }
  error = OpenFailure(QStringLiteral("The output port \"%1\"").arg(portName), driverText);
  return nullptr;
}

}  // namespace ws
