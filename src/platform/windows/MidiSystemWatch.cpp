// WinMM, the only MIDI system here (there is no JACK on Windows). WinMM has no server that can
// stop and sends no notice when a device comes or goes, so the watch looks at the device list
// again, twice a second, and rings once the device our port connects to is no longer in it.
// RtMidi names a WinMM port by the device's name and its number ("USB MIDI 1"); the number
// shifts when a device before it leaves, so the device is looked for by its name alone. A
// message handed to WinMM has been delivered: its send returns once the driver gave the buffer
// back, and nothing tells when it left the cable, so there is no echo to listen to.

#include "platform/MidiSystemWatch.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ws {
namespace {

constexpr auto kLookAgain = std::chrono::milliseconds(500);
// The driver takes a message as a whole; a bound, not a measurement.
constexpr std::chrono::microseconds kWinMmDeliveryJitter{2000};

std::string Utf8(const wchar_t* wide) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

// The device's name without the number RtMidi appends to it.
std::string DeviceName(std::string_view portName) {
  const std::size_t space = portName.find_last_of(' ');
  if (space == std::string_view::npos || space + 1 == portName.size()) return std::string(portName);
  for (char c : portName.substr(space + 1)) {
    if (c < '0' || c > '9') return std::string(portName);
  }
  return std::string(portName.substr(0, space));
}

std::vector<std::string> DeviceNames(bool outputs) {
  std::vector<std::string> names;
  if (outputs) {
    const UINT count = ::midiOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
      MIDIOUTCAPSW caps{};
      if (::midiOutGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(Utf8(caps.szPname));
    }
  } else {
    const UINT count = ::midiInGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
      MIDIINCAPSW caps{};
      if (::midiInGetDevCapsW(i, &caps, sizeof caps) == MMSYSERR_NOERROR) names.push_back(Utf8(caps.szPname));
    }
  }
  return names;
}

}  // namespace

class MidiSystemWatch::Watch {
 public:
  explicit Watch(std::function<void(PortLoss)> lost) : lost_(std::move(lost)) {}
  ~Watch() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    if (looker_.joinable()) looker_.join();
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  // Looks for the device behind `portName` until it has gone or the watch ends.
  void WatchDevice(const std::string& portName, bool output) {
    looker_ = std::thread([this, device = DeviceName(portName), output] {
      std::unique_lock lock(mutex_);
      while (!wake_.wait_for(lock, kLookAgain, [this] { return stop_; })) {
        lock.unlock();
        const std::vector<std::string> present = DeviceNames(output);
        lock.lock();
        if (std::find(present.begin(), present.end(), device) != present.end()) continue;
        if (lost_) std::exchange(lost_, nullptr)(PortLoss::PortWentAway);
        return;
      }
    });
  }
  void Disarm() {
    const std::lock_guard lock(mutex_);
    lost_ = nullptr;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::function<void(PortLoss)> lost_;
  std::thread looker_;
};

MidiSystemWatch::MidiSystemWatch(MidiSystem, const std::string* name, bool output, std::function<void(PortLoss)> lost)
    : watch_(std::make_unique<Watch>(std::move(lost))) {
  if (name) watch_->WatchDevice(*name, output);
}

MidiSystemWatch::~MidiSystemWatch() = default;

void MidiSystemWatch::Disarm() { watch_->Disarm(); }
bool MidiSystemWatch::ServerStopped() const { return false; }
std::chrono::microseconds MidiSystemWatch::DeliveryJitter() const { return kWinMmDeliveryJitter; }
bool MidiSystemWatch::HearsOutput() const { return false; }
std::optional<MidiTime> MidiSystemWatch::EchoOf(std::span<const Byte>, MidiTime, bool& listening) const {
  listening = false;
  return std::nullopt;
}

// WinMM writes nothing of its own to the console.
void QuietMidiSystems() {}
bool JackServerRuns(bool* refused) {
  if (refused) *refused = false;
  return false;
}

}  // namespace ws
