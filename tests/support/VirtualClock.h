#pragma once
// The engine's clock in the in-process tests: it stands still until the test moves it, and then
// runs whatever falls due in the order it falls due (what was armed first first, at the same
// moment), letting the event loop deliver what each one posted before the next. So a transfer
// at cable speed runs in milliseconds and the same way on a quiet machine and a busy one.
//
// While one exists, RunUntil and RunFor (support/EventLoop.h) and the window tests' WaitFor move
// it; tests of real ports (JACK, PipeWire) make none and stay on real time.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "midi/EngineClock.h"

namespace ws::test {

class VirtualClock : public EngineClock {
 public:
  VirtualClock() { running_ = this; }
  ~VirtualClock() override {
    if (running_ == this) running_ = nullptr;
  }
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  // The clock the waits move, if a test made one.
  static VirtualClock* Running() { return running_; }

  MidiTime Now() const override { return now_; }
  std::unique_ptr<Wake> MakeWake(std::function<void()> due) override {
    return std::make_unique<VirtualWake>(*this, std::move(due));
  }

  // Moves the clock `time` on, running everything due on the way.
  void AdvanceBy(MidiClock::duration time) {
    const MidiTime until = now_ + time;
    Deliver();
    while (!due_.empty() && due_.begin()->first.first <= until) {
      RunNext();
      Deliver();
    }
    now_ = until;
    Deliver();
  }
  // Moves the clock to the next thing due and runs it; false when nothing is.
  bool AdvanceToNext() {
    Deliver();
    if (due_.empty()) return false;
    RunNext();
    Deliver();
    return true;
  }
  // Runs until `condition` holds, at most `limit` on this clock. When nothing is due, what the
  // condition waits for can only come from outside the engine (a thread, a timer of the window's
  // own): that is waited for in real time, at most `limit` too.
  template <class Condition>
  bool RunUntil(Condition condition, std::chrono::milliseconds limit) {
    const MidiTime until = now_ + limit;
    QElapsedTimer real;
    real.start();
    while (!condition()) {
      Deliver();
      if (condition()) break;
      if (due_.empty()) {
        if (real.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        continue;
      }
      if (due_.begin()->first.first > until) {
        now_ = until;
        return false;
      }
      RunNext();
    }
    return true;
  }
  bool Idle() const { return due_.empty(); }

 private:
  using Key = std::pair<MidiTime, std::uint64_t>;  // the moment, then the order armed

  class VirtualWake : public Wake {
   public:
    VirtualWake(VirtualClock& clock, std::function<void()> due) : clock_(clock), due_(std::move(due)) {}
    ~VirtualWake() override { Cancel(); }
    void At(MidiTime at) override {
      Cancel();
      key_ = Key{std::max(at, clock_.now_), clock_.armed_++};
      clock_.due_.emplace(*key_, this);
    }
    void Cancel() override {
      if (key_) clock_.due_.erase(*key_);
      key_.reset();
    }
    bool Pending() const override { return key_.has_value(); }
    void Fire() {
      key_.reset();
      const std::function<void()> due = due_;  // what it runs may end its owner
      due();
    }

   private:
    VirtualClock& clock_;
    std::function<void()> due_;
    std::optional<Key> key_;
  };

  void RunNext() {
    const auto next = due_.begin();
    now_ = std::max(now_, next->first.first);
    VirtualWake* wake = next->second;
    due_.erase(next);
    wake->Fire();
  }
  // What the last wake posted (a reply handed to the UI thread, a queued signal, an object to
  // delete), as the event loop would before the next moment.
  static void Deliver() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Away from zero: the engine takes a zero time point for "never".
  MidiTime now_{std::chrono::hours(1)};
  std::uint64_t armed_ = 0;
  std::map<Key, VirtualWake*> due_;
  static inline VirtualClock* running_ = nullptr;
};

}  // namespace ws::test
