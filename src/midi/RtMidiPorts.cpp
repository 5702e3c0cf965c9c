// The RtMidi backend. RtMidi's habits that shape this file:
//  - SysEx is ignored unless ignoreTypes(false, true, true) is called;
//  - the default constructor tries ALSA only and throws without an ALSA sequencer, so every
//    compiled API is tried by name;
//  - openPort with a number that does not exist does not throw, so names are matched here;
//  - errors go to stderr (or throw) unless an error callback is set before the port opens;
//  - setBufferSize only works before openPort;
//  - a send can block in the driver (an ALSA destination that reads nothing fills its queue),
//    so sends run on a worker thread and a send that does not return within a second loses the
//    port;
//  - closing a port of a frozen JACK server blocks for good, so ports close on a thread of
//    their own that the caller waits for only a moment;
//  - closing a port or a client after the JACK server died reads the server's vanished shared
//    memory and crashes, so what belonged to a dead server is kept, unclosed, until the program
//    ends.
// What only ALSA or JACK can tell (a server stopping, a port going, when a message went out)
// comes from platform/MidiSystemWatch.h. Under JACK every output, and the inputs of our own that
// other programs connect to, are ours (platform/JackMidiPorts.h): they place a message at its
// frame and tell the frame one arrived at, which RtMidi's cannot. So RtMidi's outputs run only on
// systems without cycles or an echo (ALSA; CoreMIDI and WinMM elsewhere).

#include <RtMidi.h>

#include <QRegularExpression>

#include <condition_variable>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "midi/MidiPorts.h"
#include "platform/JackMidiPorts.h"
#include "platform/MidiSystemWatch.h"
#include "sysex/CableTime.h"

namespace ws {
namespace {

// The echo hears a message at its frame; a client that reads the frame too (ours, a driver that
// plays events at their frames) sees it there, within the microseconds two readings of JACK's
// clock may differ by.
constexpr std::chrono::microseconds kEchoSlack{500};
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

// A watch on the system of the API a port opened on; `name`: the port connected to (none for a
// port of our own); `output`: it is an output, whose messages the watch listens to.
std::unique_ptr<MidiSystemWatch> WatchServer(RtMidi::Api api, const std::string* name, bool output, StopSink sink) {
  const MidiSystem system = api == RtMidi::UNIX_JACK    ? MidiSystem::Jack
                            : api == RtMidi::LINUX_ALSA ? MidiSystem::Alsa
                                                        : MidiSystem::Other;
  return std::make_unique<MidiSystemWatch>(system, name, output, [sink = std::move(sink)](PortLoss why) {
    const bool stopped = why == PortLoss::ServerStopped;
    if (sink) sink(stopped ? kServerStopped : kPortWentAway, stopped);
  });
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

// `refused`, when given, tells whether a JACK server runs that made no client for us.
std::vector<RtMidi::Api> UsableApis(bool* jackRefused = nullptr) {
  QuietMidiSystems();
  std::vector<RtMidi::Api> apis;
  RtMidi::getCompiledApi(apis);
  std::erase(apis, RtMidi::RTMIDI_DUMMY);
  if (!JackServerRuns(jackRefused)) std::erase(apis, RtMidi::UNIX_JACK);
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
  RtInPort(StampedByteSink sink, StopSink onStop) : sink_(std::move(sink)), onStop_(std::move(onStop)) {}
  ~RtInPort() override {
    if (watch_) watch_->Disarm();
    if (!in_) return;
    in_->cancelCallback();  // received bytes no longer reach this object
    if (watch_ && watch_->ServerStopped()) {
      KeepUnclosed(std::shared_ptr<RtMidiIn>(std::move(in_)));
      KeepUnclosed(std::shared_ptr<MidiSystemWatch>(std::move(watch_)));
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
    self->sink_(std::span<const Byte>(message->data(), message->size()), MidiClock::now());
  }

  StampedByteSink sink_;
  StopSink onStop_;
  std::shared_ptr<ErrorBox> errors_ = std::make_shared<ErrorBox>();
  std::unique_ptr<MidiSystemWatch> watch_;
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
    name_ = QString::fromStdString(name ? *name : portName);
    return true;
  }

  SendOutcome Send(std::span<const Byte> message, MidiTime, MidiClock::duration) override {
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
  std::chrono::microseconds DeliveryJitter() const override {
    return watch_ ? watch_->DeliveryJitter() : std::chrono::microseconds{};
  }

 private:
  std::shared_ptr<SendWorker> worker_;
  StopSink onStop_;
  std::unique_ptr<MidiSystemWatch> watch_;
  std::thread thread_;
  bool stuck_ = false;
  QString name_;
};

// Closes a JACK port of our own unless its server stopped (closing would crash): then it is
// kept, with its watch.
template <class Port>
void CloseJackPort(std::unique_ptr<Port> port, std::unique_ptr<MidiSystemWatch> watch) {
  if (watch) watch->Disarm();
  if (watch && watch->ServerStopped()) {
    KeepUnclosed(std::shared_ptr<Port>(std::move(port)));
    KeepUnclosed(std::shared_ptr<MidiSystemWatch>(std::move(watch)));
    return;
  }
  CloseWithin([port = std::move(port), watch = std::move(watch)]() mutable {
    port.reset();
    watch.reset();
  });
}

class JackInPort : public MidiInPort {
 public:
  JackInPort(std::unique_ptr<JackMidiInput> in, std::unique_ptr<MidiSystemWatch> watch)
      : in_(std::move(in)), watch_(std::move(watch)) {}
  ~JackInPort() override { CloseJackPort(std::move(in_), std::move(watch_)); }

 private:
  std::unique_ptr<JackMidiInput> in_;
  std::unique_ptr<MidiSystemWatch> watch_;
};

// Hands each message over with the moment it is due: a message given PlacementLead ahead goes
// out at its own frame, so pauses and requests asked ahead hold in the cable's time to the frame.
class JackOutPort : public MidiOutPort {
 public:
  JackOutPort(std::unique_ptr<JackMidiOutput> out, QString name) : out_(std::move(out)), name_(std::move(name)) {}
  ~JackOutPort() override { CloseJackPort(std::move(out_), std::move(watch_)); }
  void Watch(std::unique_ptr<MidiSystemWatch> watch) { watch_ = std::move(watch); }

  SendOutcome Send(std::span<const Byte> message, MidiTime at, MidiClock::duration spacing) override {
    if (!out_->Send(message, at, spacing)) return {name_ + QStringLiteral(": the MIDI server takes no more messages"), false};
    return {};
  }
  std::chrono::nanoseconds ByteTime() const override { return kCableByteTime; }
  std::chrono::microseconds DeliveryJitter() const override {
    return watch_ ? watch_->DeliveryJitter() : std::chrono::microseconds{};
  }
  std::optional<MidiTime> ReachedAt(std::span<const Byte> message, MidiTime handedAt) const override {
    bool listening = false;
    const std::optional<MidiTime> heard = watch_ ? watch_->EchoOf(message, handedAt, listening) : std::nullopt;
    if (heard) return *heard + kEchoSlack;
    if (listening) return std::nullopt;
    return handedAt + DeliveryJitter();
  }
  bool HearsOutput() const override { return watch_ && watch_->HearsOutput(); }
  std::optional<std::chrono::microseconds> PlacementLead() const override { return out_->PlacementLead(); }

 private:
  std::unique_ptr<JackMidiOutput> out_;
  QString name_;
  std::unique_ptr<MidiSystemWatch> watch_;
};

// An output of ours under JACK, connected to `name` when given (else other programs connect to
// it). nullptr with an empty `error` when JACK has no port of that name.
std::unique_ptr<MidiOutPort> OpenJackOutput(const std::string& client, const std::string* name,
                                            const std::string& portName, StopSink onStop, std::string& error) {
  auto out = JackMidiOutput::Open(client, portName, name, error);
  if (!out) return nullptr;
  auto port = std::make_unique<JackOutPort>(std::move(out), QString::fromStdString(name ? *name : portName));
  port->Watch(WatchServer(RtMidi::UNIX_JACK, name, true, std::move(onStop)));
  return port;
}

}  // namespace

namespace {

// Our own ports ("Waystation:in", "Waystation-01:out" under JACK, which numbers a second client
// of the same name; "Waystation:in 128:0" under ALSA; the echo port "Waystation watch:echo") are
// no synthesizer.
bool IsOwnPort(const QString& name) {
  static const QRegularExpression own(QStringLiteral("^%1( watch)?(-\\d+)?:").arg(QLatin1String(kMidiClientName)));
  return own.match(name).hasMatch();
}

// False when the API's client could not be made or could not list (JACK refused it).
template <class Port>
bool AppendPortNames(RtMidi::Api api, QStringList& names) {
  ErrorBox errors;
  const auto port = MakePort<Port>(api, kMidiClientName, errors);
  if (!port) return api != RtMidi::UNIX_JACK;  // a JACK server that runs made no client
  const unsigned count = port->getPortCount();
  for (unsigned i = 0; i < count; ++i) {
    const QString name = QString::fromStdString(port->getPortName(i));
    if (!name.isEmpty() && !IsOwnPort(name) && !names.contains(name)) names.push_back(name);
  }
  return api != RtMidi::UNIX_JACK || errors.Take().empty();
}

}  // namespace

PortListing ListRtMidiPorts(bool inputs) {
  PortListing listing;
  bool jackRefused = false;
  for (const RtMidi::Api api : UsableApis(&jackRefused)) {
    const bool listed = inputs ? AppendPortNames<RtMidiIn>(api, listing.names) : AppendPortNames<RtMidiOut>(api, listing.names);
    listing.whole = listing.whole && listed;
  }
  listing.whole = listing.whole && !jackRefused;
  return listing;
}

Result<std::unique_ptr<MidiInPort>> OpenRtMidiInput(const QString& name, ByteSink onBytes, StopSink onStop) {
  const std::string wanted = name.toStdString();
  std::string driverText;
  const StampedByteSink stamped = [onBytes = std::move(onBytes)](std::span<const Byte> bytes, MidiTime) {
    onBytes(bytes);
  };
  for (const RtMidi::Api api : UsableApis()) {
    auto port = std::make_unique<RtInPort>(stamped, onStop);
    if (port->Open(api, kMidiClientName, &wanted, "in", driverText)) return {std::move(port)};
    if (!driverText.empty()) break;  // the port exists but refused to open
  }
  return Failure(driverText.empty() ? QStringLiteral("No MIDI input is called \"%1\"").arg(name)
                                    : OpenFailure(name, driverText));
}

Result<std::unique_ptr<MidiOutPort>> OpenRtMidiOutput(const QString& name, StopSink onStop) {
  const std::string wanted = name.toStdString();
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    if (api == RtMidi::UNIX_JACK) {
      if (auto port = OpenJackOutput(kMidiClientName, &wanted, "out", onStop, driverText)) return {std::move(port)};
      if (!driverText.empty()) break;
      continue;
    }
    auto port = std::make_unique<RtOutPort>(onStop);
    if (port->Open(api, kMidiClientName, &wanted, "out", driverText)) return {std::move(port)};
    if (!driverText.empty()) break;
  }
  return Failure(driverText.empty() ? QStringLiteral("No MIDI output is called \"%1\"").arg(name)
                                    : OpenFailure(name, driverText));
}

Result<std::unique_ptr<MidiInPort>> OpenRtMidiVirtualInput(const QString& clientName,
                                                           const QString& portName, StampedByteSink onBytes,
                                                           StopSink onStop) {
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    if (api == RtMidi::UNIX_JACK) {
      if (auto in = JackMidiInput::Open(clientName.toStdString(), portName.toStdString(), onBytes, driverText)) {
        return {std::make_unique<JackInPort>(std::move(in), WatchServer(api, nullptr, false, onStop))};
      }
      continue;
    }
    auto port = std::make_unique<RtInPort>(onBytes, onStop);
    if (port->Open(api, clientName.toStdString(), nullptr, portName.toStdString(), driverText)) {
      return {std::move(port)};
    }
  }
  return Failure(OpenFailure(QStringLiteral("The input port \"%1\"").arg(portName), driverText));
}

Result<std::unique_ptr<MidiOutPort>> OpenRtMidiVirtualOutput(const QString& clientName,
                                                             const QString& portName, StopSink onStop) {
  std::string driverText;
  for (const RtMidi::Api api : UsableApis()) {
    if (api == RtMidi::UNIX_JACK) {
      if (auto port = OpenJackOutput(clientName.toStdString(), nullptr, portName.toStdString(), onStop, driverText)) {
        return {std::move(port)};
      }
      continue;
    }
    auto port = std::make_unique<RtOutPort>(onStop);
    if (port->Open(api, clientName.toStdString(), nullptr, portName.toStdString(), driverText)) {
      return {std::move(port)};
    }
  }
  return Failure(OpenFailure(QStringLiteral("The output port \"%1\"").arg(portName), driverText));
}

}  // namespace ws
