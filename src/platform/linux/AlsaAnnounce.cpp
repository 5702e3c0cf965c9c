/*
 * Turns the sequencer's exit announcements into one callback for a single watched address. The
 * constructor opens a client, subscribes it to the announce port and starts a thread, which sleeps
 * in poll on the sequencer and a stop pipe together. The destructor wakes that thread through the
 * pipe.
 */
#include "platform/linux/AlsaAnnounce.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <regex>
#include <vector>

namespace ws {

// The match is anchored at the end, so colons inside the names don't count: "Synth:Synth MIDI
// 20:1" gives client 20, port 1. Three digits at most keep std::stoi in range.
std::optional<AlsaAddress> AlsaAddressOfPortName(const std::string& name) {
  static const std::regex address(R"( (\d{1,3}):(\d{1,3})$)");
  std::smatch m;
  if (!std::regex_search(name, m, address)) return std::nullopt;
  return AlsaAddress{std::stoi(m[1].str()), std::stoi(m[2].str())};
}

bool AnnouncesExitOf(AnnouncedKind kind, const AlsaAddress& announced, const AlsaAddress& watched) {
  switch (kind) {
    case AnnouncedKind::PortExit:
      return announced == watched;
    case AnnouncedKind::ClientExit:
      // A client takes its ports with it, so the port number is ignored: the exit of client 20
      // ends 20:1 too.
      return announced.client == watched.client;
    case AnnouncedKind::Other:
      return false;
  }
  return false;
}

struct AlsaPortWatch::Sequencer {
  snd_seq_t* handle = nullptr;
  ~Sequencer() {
    if (handle) snd_seq_close(handle);
  }
};

AlsaPortWatch::AlsaPortWatch(AlsaAddress watched, std::function<void()> gone)
    : watched_(watched), gone_(std::move(gone)), seq_(std::make_unique<Sequencer>()) {
  // Non-blocking, so that reading an empty queue fails and Listen() returns to poll, where it can
  // see the stop pipe.
  if (snd_seq_open(&seq_->handle, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    seq_->handle = nullptr;
    return;
  }
  snd_seq_set_client_name(seq_->handle, "Waystation watch");
  const int port = snd_seq_create_simple_port(seq_->handle, "announcements",
                                              SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                              SND_SEQ_PORT_TYPE_APPLICATION);
  if (port < 0 || snd_seq_connect_from(seq_->handle, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0 ||
      pipe(stopPipe_) != 0) {
    return;
  }
  listener_ = std::thread([this] { Listen(); });
}

// Joins before the pipe and sequencer close, as the thread uses both; so `gone` must not destroy
// the watch.
AlsaPortWatch::~AlsaPortWatch() {
  if (listener_.joinable()) {
    const char stop = 1;
    (void)!write(stopPipe_[1], &stop, 1);
    listener_.join();
  }
  for (const int fd : stopPipe_) {
    if (fd >= 0) close(fd);
  }
}

void AlsaPortWatch::Listen() {
  const int count = snd_seq_poll_descriptors_count(seq_->handle, POLLIN);
  std::vector<pollfd> fds(static_cast<std::size_t>(count) + 1);
  snd_seq_poll_descriptors(seq_->handle, fds.data(), static_cast<unsigned>(count), POLLIN);
  fds.back() = {stopPipe_[0], POLLIN, 0};
  for (;;) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds.back().revents != 0) return;
    snd_seq_event_t* event = nullptr;
    while (snd_seq_event_input(seq_->handle, &event) >= 0 && event) {
      const AnnouncedKind kind = event->type == SND_SEQ_EVENT_PORT_EXIT     ? AnnouncedKind::PortExit
                                 : event->type == SND_SEQ_EVENT_CLIENT_EXIT ? AnnouncedKind::ClientExit
                                                                            : AnnouncedKind::Other;
      // Other event types may carry no address here; their kind, Other, keeps these numbers from
      // being compared.
      const AlsaAddress announced{event->data.addr.client, event->data.addr.port};
      if (AnnouncesExitOf(kind, announced, watched_)) {
        gone_();
        return;
      }
    }
  }
}

}  // namespace ws
