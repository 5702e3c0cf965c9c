/*
 * Turns SIGTERM, SIGINT and SIGHUP into a single call of end_ from the Qt event loop: the handler
 * only writes the signal's number into a socket pair, and the notifier on the other end wakes
 * Arrived to read it.
 */
#include "platform/EndOnSignals.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace ws {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};  // [0] written by the handler, [1] read on the UI thread

void WriteSignal(int signal) {
  const auto number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);  // async-signal-safe
}

}  // namespace

EndOnSignals::EndOnSignals(std::function<void(const char*)> end, QObject* parent)
    : QObject(parent), end_(std::move(end)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndOnSignals::Arrived);
  // Handlers go in last, so a signal that comes at once already finds an open pair to write to.
  struct sigaction action {};
  action.sa_handler = &WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

EndOnSignals::~EndOnSignals() {
  if (!notifier_) return;
  // Default handling returns before the ends close; otherwise a late signal would write to a
  // closed descriptor.
  for (const int signal : kSignals) std::signal(signal, SIG_DFL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void EndOnSignals::Arrived() {
  unsigned char number = 0;
  if (::read(pipeEnds[1], &number, 1) != 1) return;
  notifier_->setEnabled(false);  // one end; a second signal while it runs changes nothing
  if (end_) end_(number == SIGTERM ? "SIGTERM" : number == SIGINT ? "SIGINT" : "SIGHUP");
}

}  // namespace ws
