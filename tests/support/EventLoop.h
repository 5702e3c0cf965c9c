#pragma once
// Runs the event loop until a condition holds or the time is up; never hangs a test. The time is
// the test's virtual clock when it made one (support/VirtualClock.h), else real time.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QString>

#include <chrono>
#include <ostream>

#include "support/VirtualClock.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace ws::test {

template <class Condition>
bool RunUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  if (VirtualClock* virtualClock = VirtualClock::Running()) return virtualClock->RunUntil(condition, limit);
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

inline void RunFor(std::chrono::milliseconds time) {
  if (VirtualClock* virtualClock = VirtualClock::Running()) return virtualClock->AdvanceBy(time);
  RunUntil([] { return false; }, time);
}

}  // namespace ws::test
