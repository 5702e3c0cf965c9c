#pragma once
// The engine's time: every wait and every measurement in the MIDI layer and the transfers (the
// wire clock, the store time, asking ahead, reply timeouts, test notes, the in-process
// synthesizer's cables) reads this clock and arms its timers. The program runs on SteadyClock(),
// the steady clock and Qt's timers; a test hands the MidiService a clock that moves only when
// the test moves it, so a transfer runs the same way every time, however busy the machine.

#include <chrono>
#include <functional>
#include <memory>

#include "sysex/CableTime.h"

namespace ws {

class EngineClock {
 public:
  // One pending call at a moment; armed again, it forgets the earlier moment.
  class Wake {
   public:
    virtual ~Wake() = default;
    virtual void At(MidiTime at) = 0;
    virtual void Cancel() = 0;
    virtual bool Pending() const = 0;
  };

  virtual ~EngineClock() = default;
  virtual MidiTime Now() const = 0;
  // `due` runs from the event loop of the thread that made the wake, never before its moment.
  virtual std::unique_ptr<Wake> MakeWake(std::function<void()> due) = 0;
};

// The program's clock: std::chrono::steady_clock, and Qt's precise timers.
EngineClock& SteadyClock();

// A single-shot timer on an engine clock.
class EngineTimer {
 public:
  EngineTimer(EngineClock& clock, std::function<void()> due) : clock_(clock), wake_(clock.MakeWake(std::move(due))) {}

  // A moment already past fires at once (from the event loop, not inside this call).
  void StartAt(MidiTime at) { wake_->At(at); }
  void StartIn(MidiClock::duration wait) { wake_->At(clock_.Now() + wait); }
  void Stop() { wake_->Cancel(); }
  bool IsActive() const { return wake_->Pending(); }

 private:
  EngineClock& clock_;
  std::unique_ptr<EngineClock::Wake> wake_;
};

}  // namespace ws
