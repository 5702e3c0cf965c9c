/*
 * Implements the engine clock on the steady clock and Qt timers, where a moment to wake at becomes
 * a wait in whole milliseconds, counted from now.
 */
#include "midi/EngineClock.h"

#include <QTimer>

#include <algorithm>

namespace ws {
namespace {

class QtWake : public EngineClock::Wake {
 public:
  explicit QtWake(std::function<void()> due) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(due));
  }
  void At(MidiTime at) override {
    // Qt counts whole milliseconds and refuses a negative interval: round up, clamp at zero.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(at - MidiClock::now());
    // With 0.2 ms left the wait is 1 ms, so the call does not come early; starting a running
    // QTimer replaces its earlier moment.
    timer_.start(std::max(ms, std::chrono::milliseconds(0)));
  }
  void Cancel() override { timer_.stop(); }
  bool Pending() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class Steady : public EngineClock {
 public:
  MidiTime Now() const override { return MidiClock::now(); }
  std::unique_ptr<Wake> MakeWake(std::function<void()> due) override { return std::make_unique<QtWake>(std::move(due)); }
};

}  // namespace

EngineClock& SteadyClock() {
  // Built on the first call and shared by every caller, so references to it stay valid while the
  // program runs.
  static Steady clock;
  return clock;
}

}  // namespace ws
