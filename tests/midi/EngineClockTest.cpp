// The engine's clocks: the program's, on the steady clock and Qt's timers, and the tests'
// virtual one, which runs what falls due in order and only when it is moved.
#include "midi/EngineClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EventLoop.h"
#include "support/VirtualClock.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

// Real time, so only what holds on a busy machine: never early, once, and never inside StartAt.
TEST(SteadyClock, ATimerFiresOnceNotBeforeItsMoment) {
  EngineClock& clock = SteadyClock();
  std::vector<MidiTime> fired;
  EngineTimer timer(clock, [&] { fired.push_back(clock.Now()); });

  const MidiTime past = clock.Now() - 1s;
  timer.StartAt(past);
  EXPECT_TRUE(fired.empty()) << "a moment past fires from the event loop";
  ASSERT_TRUE(test::RunUntil([&] { return !fired.empty(); }));

  // Armed again, it forgets the earlier moment.
  fired.clear();
  const MidiTime armed = clock.Now();
  timer.StartAt(armed + 5ms);
  timer.StartAt(armed + 30ms);
  ASSERT_TRUE(test::RunUntil([&] { return !fired.empty(); }));
  EXPECT_GE(fired[0], armed + 30ms);
  EXPECT_FALSE(timer.IsActive());
  test::RunFor(40ms);
  EXPECT_EQ(fired.size(), 1u);

  timer.StartIn(5ms);
  EXPECT_TRUE(timer.IsActive());
  timer.Stop();
  test::RunFor(30ms);
  EXPECT_EQ(fired.size(), 1u);
}

TEST(VirtualClock, RunsWhatFallsDueInTheOrderItFallsDueOnlyWhenMoved) {
  test::VirtualClock clock;
  const MidiTime start = clock.Now();
  std::vector<std::string> ran;
  std::vector<MidiClock::duration> at;
  const auto note = [&](const char* what) {
    ran.emplace_back(what);
    at.push_back(clock.Now() - start);
  };
  EngineTimer late(clock, [&] { note("late"); });
  EngineTimer first(clock, [&] { note("first"); });
  EngineTimer second(clock, [&] { note("second"); });
  EngineTimer moved(clock, [&] { note("moved"); });
  EngineTimer chained(clock, [&] { note("chained"); });
  EngineTimer arming(clock, [&] {
    note("arming");
    chained.StartAt(clock.Now());
  });
  late.StartAt(start + 10ms);
  first.StartAt(start + 5ms);
  second.StartAt(start + 5ms);  // the same moment, armed after
  moved.StartAt(start + 1ms);
  moved.StartAt(start + 30ms);
  arming.StartAt(start + 8ms);

  QCoreApplication::processEvents();
  EXPECT_TRUE(ran.empty()) << "nothing runs while the clock stands";
  clock.AdvanceBy(10ms);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "arming", "chained", "late"}));
  EXPECT_EQ(at, (std::vector<MidiClock::duration>{5ms, 5ms, 8ms, 8ms, 10ms}));
  EXPECT_EQ(clock.Now() - start, 10ms);

  ASSERT_TRUE(clock.AdvanceToNext());
  EXPECT_EQ(ran.back(), "moved");
  EXPECT_EQ(clock.Now() - start, 30ms);
  EXPECT_FALSE(clock.AdvanceToNext());
  EXPECT_TRUE(clock.Idle());
}

}  // namespace
}  // namespace ws
