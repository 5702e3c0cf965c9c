#pragma once
// Get All (the globals, a pause, then the 200 pairs into PC memory), Get Missing (only the pairs
// that hold a missing program, without the globals) and a resumed Get All. A request that stays
// unanswered, Cancel, a lost port or a Disconnect stop it; what arrived stays, and where it
// stopped goes to `resumable` for Resume. Each that completes ends with slot 0 in the Program
// Buffer, unless the buffer holds an edit that no slot holds. It hears each reply once the library
// holds it and its arrival was announced, and announces its end (stateChanged, then
// getAllFinished) only once the editor is filled: nothing changes the library for it after that.

#include <optional>

#include "transfers/PairChain.h"

namespace ws {

class GetAllRun : public Run {
 public:
  GetAllRun(RunContext& context, PairList list, bool globals, std::optional<PairList>& resumable);

  BulkTransfer Kind() const override { return BulkTransfer::GetAll; }
  void Start() override;
  void OnReply(Reply reply, int slot) override;
  void Cancel() override;
  bool Interrupt(const QString& reason, bool userAsked) override;
  RunProgress Underway() const override;
  bool ReadsAllPrograms() const override { return true; }
  int Cursor() const override { return chain_.Cursor(); }

 private:
  void GaveUp(const AskedFor& asked, const QString& reason, bool unanswered);
  void Stall();

  PairChain chain_;
  bool globals_;
  std::optional<PairList>& resumable_;
};

}  // namespace ws
