#pragma once
// Set All: sends a snapshot of the 400 records taken when it starts, so nothing done to PC memory
// while it runs can mix two libraries on the synthesizer; one pair dump at a time, each once the
// synthesizer has had the time to store the one before. A pair counts as sent once it went out
// as far as the port can tell (see OutgoingQueue). It ends when the last pair is stored, or reads
// everything back first when asked to verify. The first pair that did not go out stops it.
// Set Changed is the same run over only the pairs that differ from what the synthesizer holds.
// Its end is reported as setAllFinished and stateChanged, then verifyFinished when it read
// everything back (a stop says errorOccurred first, a cancel says stopped last, with how far it
// came); whoever started it hears once all are out.


#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "midi/OutgoingQueue.h"
#include "transfers/VerifyRun.h"

namespace ws {

class SetAllRun : public Run {
 public:
  // `pairs`: the first slots of the pairs to write (and read back), ascending; all 200 when empty.
  // `reported` runs after its last report.
  SetAllRun(RunContext& context, bool verify, std::vector<int> pairs, std::function<void()> reported);
  ~SetAllRun() override;

  BulkTransfer Kind() const override { return BulkTransfer::SetAll; }
  void Start() override;
  bool Divert(const SysExMessage& m) override;
  void Cancel() override;
  bool Interrupt(const QString& reason, bool userAsked) override;
  RunProgress Underway() const override;
  bool Verifying() const override { return verify_ != nullptr; }
  int Total() const override { return 2 * static_cast<int>(pairs_.size()); }

 private:
  void SendNextPair();
  void Stored();
  // Where it stopped and what went out before.
  QString StoppedAt(const QString& reason) const;
  QString VerifyStopped(const QString& reason) const;
  struct Verified {
    bool matches;
    QString report;
  };
  // `verified`: what the read back found, when it read everything; `cancelled`: the report of a
  // cancel, how far it came.
  void Finish(bool completed, std::optional<Verified> verified = std::nullopt, const QString& cancelled = {});

  bool verifyAfter_;
  std::unique_ptr<ProgramMemory> snapshot_;
  std::vector<int> pairs_;
  std::size_t next_ = 0;  // index into pairs_ of the next pair
  OutgoingQueue::Ticket pair_ = 0;
  EngineTimer endTimer_;
  std::unique_ptr<VerifyRun> verify_;  // reading back
  std::function<void()> reported_;
};

}  // namespace ws
