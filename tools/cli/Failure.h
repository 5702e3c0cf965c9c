#pragma once
// How a command of waystation-cli fails: it throws, and main alone turns what it threw into the
// lines on stderr and the exit code (1 failed, 2 wrong usage). The core returns Status; Check is
// where a failed Status becomes a failed command.

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model/Status.h"

namespace ws::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A comparison exits as diff does: 0 the same, 1 different, 2 when it could not be made.
inline constexpr int kExitTrouble = 2;

// Wrong usage: the reason, then the command's usage line.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The command failed: one line per reason (several when it went on past a failure).
class Failed : public std::runtime_error {
 public:
  explicit Failed(const std::string& reason) : Failed(std::vector<std::string>{reason}) {}
  explicit Failed(std::vector<std::string> reasons)
      : std::runtime_error(reasons.empty() ? std::string() : reasons.front()), reasons_(std::move(reasons)) {}
  const std::vector<std::string>& Reasons() const { return reasons_; }

 private:
  std::vector<std::string> reasons_;
};

// A comparison that could not be made: exits kExitTrouble, so that 1 keeps meaning "they differ".
class Trouble : public Failed {
 public:
  using Failed::Failed;
};

inline void Check(const Status& status) {
  if (!status) throw Failed(status.error);
}

}  // namespace ws::cli
