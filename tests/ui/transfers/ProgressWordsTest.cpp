// The progress bar's words: each phase named, numbered n of m as the Set All has them, and the
// time left from the pace seen so far, only once a few programs have passed.

#include <gtest/gtest.h>

#include "ui/transfers/ProgressWords.h"

namespace ws::ui {
namespace {

using namespace std::chrono_literals;

struct TextCase {
  TransferPhase phase;
  SetAllSteps steps;
  int done;
  std::optional<int> secondsLeft;
  const char* expected;
};

TEST(ProgressWordsTest, NamesThePhaseAndItsPlaceInTheSetAll) {
  const TextCase cases[] = {
      {TransferPhase::GetAll, {}, 120, 14, "Get All: 120/400, 14 s left"},
      {TransferPhase::GetAll, {}, 3, std::nullopt, "Get All: 3/400"},
      {TransferPhase::Write, {}, 120, 20, "Set All: 120/400, 20 s left"},
      {TransferPhase::Backup, {true, true}, 120, 25, "Backup (1 of 3): 120/400, 25 s left"},
      {TransferPhase::Write, {true, true}, 0, std::nullopt, "Write (2 of 3): 0/400"},
      {TransferPhase::Verify, {true, true}, 400, 0, "Verify (3 of 3): 400/400, 0 s left"},
      {TransferPhase::Write, {false, true}, 120, 9, "Write (1 of 2): 120/400, 9 s left"},
      {TransferPhase::Verify, {false, true}, 120, 9, "Verify (2 of 2): 120/400, 9 s left"},
      {TransferPhase::Backup, {true, false}, 120, 9, "Backup (1 of 2): 120/400, 9 s left"},
      {TransferPhase::Write, {true, false}, 120, 9, "Write (2 of 2): 120/400, 9 s left"},
      {TransferPhase::None, {true, true}, 120, 9, ""},
      // Set Changed: a read first that is no backup, and the programs it writes of all.
      {TransferPhase::Backup, {false, true, true, true}, 120, 9, "Read first (1 of 3): 120/400, 9 s left"},
      {TransferPhase::Write, {false, false, false, true}, 4, std::nullopt, "Set Changed: 4/6"},
      {TransferPhase::Write, {false, false, true, true}, 4, std::nullopt, "Write (2 of 2): 4/6"},
  };
  for (const TextCase& c : cases) {
    const int total = c.phase == TransferPhase::Write && c.steps.changedOnly ? 6 : 400;
    EXPECT_EQ(ProgressText(c.phase, c.steps, c.done, total, c.secondsLeft).toStdString(), c.expected);
  }
}

struct PaceCase {
  const char* what;
  int firstDone;
  int done;
  std::chrono::milliseconds after;
  std::optional<int> expected;
};

TEST(ProgressWordsTest, TimeLeftAtThePaceSinceThePhaseBegan) {
  const PaceCase cases[] = {
      {"too few programs yet", 0, ProgressWords::kSettlePrograms - 1, 1s, std::nullopt},
      {"just enough", 0, ProgressWords::kSettlePrograms, 1s, 49},  // 392 left at 8 a second
      {"exact seconds stay", 0, 100, 5s, 15},
      {"a part second rounds up", 0, 100, 4100ms, 13},  // 12.3 s
      {"counts from the first progress seen", 250, 300, 2s, 4},  // a resumed Get All: 25 a second
      {"the end", 0, 400, 10s, 0},
      {"no time has passed", 0, 100, 0ms, std::nullopt},
  };
  const ProgressWords::Clock::time_point start{};
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    ProgressWords words;
    words.Begin(TransferPhase::GetAll);
    EXPECT_EQ(words.SecondsLeft(c.firstDone, 400, start), std::nullopt);
    EXPECT_EQ(words.SecondsLeft(c.done, 400, start + c.after), c.expected);
  }
}

// A new phase has a pace of its own: the backup's does not estimate the write.
TEST(ProgressWordsTest, EachPhaseStartsItsOwnPace) {
  const ProgressWords::Clock::time_point start{};
  ProgressWords words;
  words.Begin(TransferPhase::Backup, {true, true});
  words.SecondsLeft(0, 400, start);
  EXPECT_EQ(words.Text(400, 400, start + 10s).toStdString(), "Backup (1 of 3): 400/400, 0 s left");
  words.Begin(TransferPhase::Write, {true, true});
  EXPECT_EQ(words.Text(0, 400, start + 10s).toStdString(), "Write (2 of 3): 0/400");
  EXPECT_EQ(words.Text(4, 400, start + 11s).toStdString(), "Write (2 of 3): 4/400");
  EXPECT_EQ(words.Text(40, 400, start + 14s).toStdString(), "Write (2 of 3): 40/400, 36 s left");
}

}  // namespace
}  // namespace ws::ui
