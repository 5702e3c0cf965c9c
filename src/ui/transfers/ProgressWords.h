#pragma once
// The words on the progress bar while a bulk transfer runs: which phase, how far it is and the
// time left at the pace seen so far in that phase. "Backup (1 of 3): 120/400, 25 s left" for a
// Set All that backs up and verifies, "Set All: 120/400, 20 s left" for one that only writes,
// "Get All: 120/400, 14 s left". No widget: the window's ProgressLine shows them.

#include <QString>

#include <chrono>
#include <optional>

namespace ws::ui {

enum class TransferPhase { None, GetAll, Backup, Write, Verify };

// What a Set All does besides writing.
struct SetAllSteps {
  bool backup = false;
  bool verify = false;
  bool readFirst = false;    // Set Changed reads everything first (the backup when there is one)
  bool changedOnly = false;  // Set Changed: it writes only what differs
};

// "Get All: 3/400"; with the seconds left ", 14 s left" after it.
QString ProgressText(TransferPhase phase, SetAllSteps steps, int done, int total, std::optional<int> secondsLeft);

class ProgressWords {
 public:
  using Clock = std::chrono::steady_clock;
  // The first estimate waits for this many programs, so that it is not wild.
  static constexpr int kSettlePrograms = 8;

  // A phase starts (None: nothing runs); the pace counts from its first progress.
  void Begin(TransferPhase phase, SetAllSteps steps = {});
  TransferPhase Phase() const { return phase_; }
  // The words for `done` of `total` programs at `now`; empty while no phase runs.
  QString Text(int done, int total, Clock::time_point now);
  // Whole seconds at the pace since the phase's first progress, rounded up; none until
  // kSettlePrograms have passed since then.
  std::optional<int> SecondsLeft(int done, int total, Clock::time_point now);

 private:
  TransferPhase phase_ = TransferPhase::None;
  SetAllSteps steps_;
  struct Sample {
    Clock::time_point at;
    int done;
  };
  std::optional<Sample> first_;
};

}  // namespace ws::ui
