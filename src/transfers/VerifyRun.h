#pragma once
// Reads back what was written and compares it byte for byte with what was sent: one program or
// the current sound after a single write (a run of its own), or all 400 programs after a Set All
// (within that run). What is read back never reaches the library; each program read back is
// marked verified or differs. verifyFinished reports the outcome.

#include <functional>
#include <memory>
#include <vector>

#include "library/Library.h"
#include "transfers/PairChain.h"
#include "transfers/Run.h"

namespace ws {

class VerifyRun : public Run {
 public:
  // After a single write: program 100..499 `programNumber`, or the current sound (-1).
  VerifyRun(RunContext& context, int programNumber, const AStation& sent);
  // After a Set All, which owns this read and hears how it ended.
  struct Ending {
    std::function<void(bool matches, const QString& report)> done;
    std::function<void(const QString& reason)> stopped;
  };
  // `pairs`: the first slots of the pairs it wrote, ascending.
  VerifyRun(RunContext& context, const ProgramMemory& sent, std::vector<int> pairs, Ending ending);

  BulkTransfer Kind() const override { return BulkTransfer::Verify; }
  void Start() override;
  bool Divert(const SysExMessage& m) override;
  void Cancel() override;
  bool Interrupt(const QString& reason, bool userAsked) override;
  RunProgress Underway() const override;
  bool Verifying() const override { return true; }
  // After a Set All: the first slot of the pair read back next.
  int Cursor() const override { return chain_ ? chain_->Cursor() : 0; }
  int Total() const override { return 2 * pairs_; }
  // Ends the read of all programs for its Set All.
  void Stop();

 private:
  void ComparePair(const SysExMessage& m);
  void CompareOne(Reply reply, const SysExMessage& m);
  void GaveUp(const AskedFor& asked, const QString& reason);

  AwaitedRequest awaited_;
  int programNumber_ = -1;  // a single write: -1 for the current sound
  AStation sent_{};
  const ProgramMemory* memory_ = nullptr;  // after a Set All
  Ending ending_;
  bool stopped_ = false;
  int pairs_ = 0;  // after a Set All, how many it reads back
  std::unique_ptr<PairChain> chain_;  // after a Set All
  std::vector<int> differs_;  // program numbers; -1 stands for the current sound
};

}  // namespace ws
