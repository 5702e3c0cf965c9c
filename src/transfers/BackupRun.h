#pragma once
// Reads what the synthesizer holds into a library of its own, before a write goes over it: the
// globals and all 400 programs (before a Set All), one program (before Set Program nr) or the
// global settings (before Set Globals). PC memory, the Program Buffer and the slot states stay
// as they are. Any stop ends it; it cannot resume. Only its starter hears how it ended.

#include <functional>
#include <memory>

#include "transfers/PairChain.h"

namespace ws {

enum class BackupOf { Everything, Program, Globals };

class BackupRun : public Run {
 public:
  // `completed`, or `reason` says why it stopped.
  // Runs once: fine when everything asked for arrived, else why not.
  using Done = std::function<void(const Status& completed)>;

  // `programNumber` 100..499 for BackupOf::Program. `into` must outlive the run.
  BackupRun(RunContext& context, Library& into, BackupOf of, int programNumber, Done done);

  BulkTransfer Kind() const override { return BulkTransfer::Backup; }
  void Start() override;
  bool Divert(const SysExMessage& m) override;
  void OnReply(Reply reply, int slot) override;
  void Cancel() override;
  bool Interrupt(const QString& reason, bool userAsked) override;
  RunProgress Underway() const override;
  bool ReadsAllPrograms() const override { return chain_ != nullptr; }
  int Cursor() const override { return chain_ ? chain_->Cursor() : 0; }

 private:
  void GaveUp(const AskedFor& asked, const QString& reason);
  void Finish(const Status& completed);

  Library& into_;
  BackupOf of_;
  int programNumber_;
  Done done_;
  AwaitedRequest awaited_;
  std::unique_ptr<PairChain> chain_;  // backing up everything
};

}  // namespace ws
