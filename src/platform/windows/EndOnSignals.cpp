// The console's control events stand in for the signals: Ctrl+C, Ctrl+Break, and the console
// closing (or the session ending). Windows calls the handler on a thread of its own; it queues
// the end to the event loop's thread. After a close, logoff or shutdown event Windows ends the
// process as soon as the handler returns, so the handler waits (within the few seconds Windows
// gives) until the program has ended in order and this object is gone.

#include "platform/EndOnSignals.h"

#include <windows.h>

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ws {
namespace {

constexpr auto kCloseGrace = std::chrono::milliseconds(4500);

std::mutex mutex;
std::condition_variable gone;
EndOnSignals* current = nullptr;
DWORD arrivedEvent = 0;
bool arrived = false;

const char* EventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return "Ctrl+C";
    case CTRL_BREAK_EVENT: return "Ctrl+Break";
    case CTRL_CLOSE_EVENT: return "the console closing";
    case CTRL_LOGOFF_EVENT: return "the session ending";
    default: return "the system shutting down";
  }
}

}  // namespace

// Defined in the class's namespace so that it may call the private Arrived.
struct ConsoleEvents {
  static BOOL WINAPI Handler(DWORD event) {
    std::unique_lock lock(mutex);
    if (!current) return FALSE;  // the default action: end now
    if (!arrived) {
      arrived = true;
      arrivedEvent = event;
      QMetaObject::invokeMethod(current, [target = current] { target->Arrived(); }, Qt::QueuedConnection);
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    gone.wait_for(lock, kCloseGrace, [] { return current == nullptr; });
    return TRUE;
  }
};

EndOnSignals::EndOnSignals(std::function<void(const char*)> end, QObject* parent)
    : QObject(parent), end_(std::move(end)) {
  const std::lock_guard lock(mutex);
  current = this;
  arrived = false;
  ::SetConsoleCtrlHandler(&ConsoleEvents::Handler, TRUE);
}

EndOnSignals::~EndOnSignals() {
  ::SetConsoleCtrlHandler(&ConsoleEvents::Handler, FALSE);
  const std::lock_guard lock(mutex);
  current = nullptr;
  gone.notify_all();
}

void EndOnSignals::Arrived() {
  DWORD event = 0;
  {
    const std::lock_guard lock(mutex);
    event = arrivedEvent;
  }
  if (end_) end_(EventName(event));
}

}  // namespace ws
