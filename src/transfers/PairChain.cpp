#include "transfers/PairChain.h"

#include "midi/MidiService.h"
#include "sysex/Message.h"
#include "transfers/Transfers.h"

namespace ws {

PairList PairList::Whole() {
  PairList list;
  for (int slot = 0; slot < kProgramCount; slot += 2) list.pairs.push_back(slot);
  return list;
}

PairChain::PairChain(RunContext& context, const Run& owner, AwaitedRequest& awaited, PairList list)
    : c_(context), owner_(owner), awaited_(awaited), list_(std::move(list)) {
  pauseTimer_.setSingleShot(true);
  pauseTimer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&pauseTimer_, &QTimer::timeout, [this] {
    if (!owner_.Ended()) AskAtCursor();
  });
}

void PairChain::Begin(bool globals) {
  // A Get All that stopped before the globals came resumes with them.
  list_.globals = list_.globals || globals;
  if (list_.globals) {
    awaited_.Ask(GlobalsRequestMessage(c_.flavour), {Reply::Globals, -1, QStringLiteral("Get All")});
  } else {
    AskAtCursor();
  }
}

void PairChain::AskAtCursor() {
  const int slot = list_.Cursor();
  const ProgramAddress a = AddressOfSlot(slot);
  awaited_.Ask(ProgramPairRequestMessage(a.number, a.bank, c_.flavour), {Reply::Pair, slot, QStringLiteral("Get All")});
}

bool PairChain::Arrived(Reply reply, int slot) {
  if (reply == Reply::Globals) {
    list_.globals = false;
    StartTimerAt(pauseTimer_, c_.midi.WireIdleAt() + c_.timings.getAllPause);
    return false;
  }
  const bool whole = slot == list_.Cursor();
  if (whole) ++list_.next;
  const std::size_t programs = 2 * list_.next + (whole ? 0 : 1);
  emit c_.transfers.progressChanged(static_cast<int>(programs * kProgramCount / (2 * list_.pairs.size())));
  if (owner_.Ended()) return false;  // stopped by a receiver of the signal
  if (list_.next < list_.pairs.size()) {
    AskAtCursor();
    return false;
  }
  list_ = {};
  return true;
}

}  // namespace ws
