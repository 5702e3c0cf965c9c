/*
 * Turns a phase, its counts and a clock reading into one line of text. Begin sets the phase and
 * forgets the last one's pace; the first Text call after it fixes the sample that later calls
 * measure from, so Begin has to come before the phase's first progress.
 */
#include "ui/transfers/ProgressWords.h"

#include <cmath>

namespace ws::ui {
namespace {

// "Backup (1 of 3)"; the phase's name alone when a Set All only writes.
QString PhaseName(TransferPhase phase, SetAllSteps steps) {
  const bool reads = steps.backup || steps.readFirst;
  // Backup and read-first share one step, so both together still add 1. With readFirst and verify
  // on, count is 3: "Read first (1 of 3)", "Write (2 of 3)", "Verify (3 of 3)".
  const int count = 1 + (reads ? 1 : 0) + (steps.verify ? 1 : 0);
  const auto numbered = [count](const QString& name, int number) {
    return count == 1 ? name : QStringLiteral("%1 (%2 of %3)").arg(name).arg(number).arg(count);
  };
  switch (phase) {
    case TransferPhase::None: break;
    case TransferPhase::GetAll: return QStringLiteral("Get All");
    case TransferPhase::Backup: return numbered(steps.backup ? QStringLiteral("Backup") : QStringLiteral("Read first"), 1);
    case TransferPhase::Write:
      if (count == 1) return steps.changedOnly ? QStringLiteral("Set Changed") : QStringLiteral("Set All");
      return numbered(QStringLiteral("Write"), reads ? 2 : 1);
    case TransferPhase::Verify: return numbered(QStringLiteral("Verify"), count);
  }
  return {};
}

}  // namespace

QString ProgressText(TransferPhase phase, SetAllSteps steps, int done, int total, std::optional<int> secondsLeft) {
  if (phase == TransferPhase::None) return {};
  QString text = QStringLiteral("%1: %2/%3").arg(PhaseName(phase, steps)).arg(done).arg(total);
  if (secondsLeft) text += QStringLiteral(", %1 s left").arg(*secondsLeft);
  return text;
}

void ProgressWords::Begin(TransferPhase phase, SetAllSteps steps) {
  phase_ = phase;
  steps_ = steps;
  first_.reset();
}

QString ProgressWords::Text(int done, int total, Clock::time_point now) {
  return ProgressText(phase_, steps_, done, total, SecondsLeft(done, total, now));
}

std::optional<int> ProgressWords::SecondsLeft(int done, int total, Clock::time_point now) {
  // The sample keeps the count it started at, so a phase first seen at 10 of 400 and now at 110
  // after 20 s has passed 100, and 290 * 20 / 100 gives 58 s.
  if (!first_) first_ = Sample{now, done};
  const int passed = done - first_->done;
  if (passed < kSettlePrograms) return std::nullopt;
  const double seconds = std::chrono::duration<double>(now - first_->at).count();
  // With no time elapsed the pace would come out infinite and promise 0 s.
  if (seconds <= 0) return std::nullopt;
  // Rounded up, so "0 s left" is never shown while programs remain; the small allowance keeps
  // an exact whole number from rounding up past itself.
  return static_cast<int>(std::ceil(std::max(0, total - done) * seconds / passed - 1e-9));
}

}  // namespace ws::ui
