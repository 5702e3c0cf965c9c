#pragma once
// The ALSA sequencer announces on its system port (0:1) every client and port that comes or
// goes. A port of a USB device disappears with the device; listening for that announcement ends
// the connection at once instead of at the next look at the port lists.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace ws {

struct AlsaAddress {
  int client = 0;
  int port = 0;
  friend bool operator==(const AlsaAddress&, const AlsaAddress&) = default;
};

// RtMidi names an ALSA port "Client:Port CLIENT:PORT"; the numbers at the end are its address.
std::optional<AlsaAddress> AlsaAddressOfPortName(const std::string& name);

// What an announcement means for a watched port.
enum class AnnouncedKind { PortExit, ClientExit, Other };
bool AnnouncesExitOf(AnnouncedKind kind, const AlsaAddress& announced, const AlsaAddress& watched);

// Listens on a sequencer client of its own and calls `gone` once (on its own thread) when the
// watched port or its client exits. Does nothing where there is no sequencer.
class AlsaPortWatch {
 public:
  AlsaPortWatch(AlsaAddress watched, std::function<void()> gone);
  ~AlsaPortWatch();
  AlsaPortWatch(const AlsaPortWatch&) = delete;
  AlsaPortWatch& operator=(const AlsaPortWatch&) = delete;
  bool Listening() const { return listener_.joinable(); }

 private:
  void Listen();

  AlsaAddress watched_;
  std::function<void()> gone_;
  struct Sequencer;
  std::unique_ptr<Sequencer> seq_;
  int stopPipe_[2] = {-1, -1};
  std::thread listener_;
};

}  // namespace ws
