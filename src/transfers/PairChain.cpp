/*
 * Drives a list of pair requests to its end, matching replies to the requests awaited. Begin asks
 * for the globals or the first pairs; after that each accepted reply passes through Arrived, which
 * marks the pair, reports progress, repeats what was lost and asks for more. The awaited requests
 * stay in the order handed over, and that order is how a lost one is recognised. A request given
 * up stops the whole chain before the owner hears of it.
 */
#include "transfers/PairChain.h"

#include <algorithm>

#include "midi/MidiService.h"
#include "sysex/Message.h"

namespace ws {

// Even slots only: with 400 programs that is 0, 2, up to 398.
PairList PairList::Whole() {
  PairList list;
  for (int slot = 0; slot < kProgramCount; slot += 2) list.pairs.push_back(slot);
  return list;
}

PairChain::PairChain(RunContext& context, QString what, PairList list, std::function<bool()> stopped,
                     AwaitedRequest::GaveUp gaveUp, bool exact)
    : c_(context),
      what_(std::move(what)),
      list_(std::move(list)),
      stopped_(std::move(stopped)),
      gaveUp_(std::move(gaveUp)),
      exact_(exact),
      pauseTimer_(context.midi.Clock(), [this] {
        // The run may have been stopped during the pause.
        if (!stopped_()) AskMore();
      }) {
  // The pairs before `next` arrived before a stop.
  list_.next = std::min(list_.next, list_.pairs.size());
  arrived_.assign(list_.pairs.size(), false);
  std::fill_n(arrived_.begin(), list_.next, true);
  // Pairs from before a stop count as arrived: resuming at index 5 starts the count at 5, so the
  // end is still reached when the count equals the list's size.
  arrivedCount_ = list_.next;
  for (auto& request : requests_) {
    request = std::make_unique<AwaitedRequest>(
        c_.midi, c_.queue, c_.timings,
        [this](const AskedFor& asked, const QString& reason, bool unanswered) { GiveUp(asked, reason, unanswered); });
  }
}

void PairChain::Begin(bool globals) {
  // A Get All that stopped before the globals came resumes with them.
  list_.globals = list_.globals || globals;
  if (!list_.globals) {
    AskMore();
    return;
  }
  AwaitedRequest* request = IdleRequest();
  awaited_.push_back({request, 0});
  request->Ask(GlobalsRequestMessage(c_.flavour), {Reply::Globals, -1, what_});
}

AwaitedRequest* PairChain::IdleRequest() {
  for (auto& request : requests_) {
    const bool busy = std::ranges::any_of(awaited_, [&](const Awaited& a) { return a.request == request.get(); });
    if (!busy) return request.get();
  }
  return nullptr;  // never: at most kMostAhead are awaited
}

OutgoingQueue::Pace PairChain::PaceNow() const {
  if (awaited_.empty()) return OutgoingQueue::Pace::Free;
  const bool overlap = mode_ == Mode::Ahead && c_.timings.askWhileSending;
  return overlap ? OutgoingQueue::Pace::DuringReply : OutgoingQueue::Pace::AfterReply;
}

void PairChain::AskMore() {
  const std::size_t most = mode_ == Mode::Ahead ? kMostAhead : 1;
  while (!stopped_() && awaited_.size() < most && list_.next < list_.pairs.size()) Ask(list_.next++);
}

void PairChain::Ask(std::size_t index) {
  // Taken before this request joins the awaited ones; afterwards the list would not be empty and
  // the pace could not be free.
  const OutgoingQueue::Pace pace = PaceNow();
  AwaitedRequest* request = IdleRequest();
  const int slot = list_.pairs[index];
  const ProgramAddress a = AddressOfSlot(slot);
  // Listed before it is sent: a send that fails at once gives up, which stops every request.
  awaited_.push_back({request, index});
  request->Ask(ProgramPairRequestMessage(a.number, a.bank, c_.flavour), {Reply::Pair, slot, what_}, pace);
}

bool PairChain::Answers(const Awaited& awaited, Reply reply, int slot) const {
  const AwaitedRequest& request = *awaited.request;
  if (!request.Awaits(reply, slot)) return false;
  return !exact_ || reply != Reply::Pair || request.Asked().slot == slot;
}

bool PairChain::Awaits(Reply reply, int slot) const {
  return std::ranges::any_of(awaited_, [&](const Awaited& a) { return Answers(a, reply, slot); });
}

PairChain::Arrival PairChain::Arrived(Reply reply, int slot) {
  const auto it = std::ranges::find_if(awaited_, [&](const Awaited& a) { return Answers(a, reply, slot); });
  if (it == awaited_.end()) return Arrival::NotAsked;
  // Must run before the answered request is removed, as it judges the delay of a reply to the only
  // one awaited. After a fall back the mode is no longer OneAtATime, so asking ahead is not chosen
  // again.
  if (mode_ == Mode::OneAtATime && awaited_.size() == 1) ChooseMode();
  const Awaited answered = *it;
  // Asked for slot 10, a pair starting at 9 brings 9 and 10 but not 11: not whole, so it is asked
  // for again.
  const bool whole = reply == Reply::Globals || answered.request->Asked().slot == slot;
  // The synthesizer answers in order: what was handed over before this request and is still
  // awaited was lost on the way, or its reply was.
  const std::vector<Awaited> passed(awaited_.begin(), it);
  awaited_.erase(awaited_.begin(), it + 1);
  answered.request->Stop();
  if (reply == Reply::Globals) {
    list_.globals = false;
    pauseTimer_.StartAt(c_.midi.WireIdleAt() + c_.timings.getAllPause);
    return Arrival::More;
  }
  if (whole) {
    arrived_[answered.index] = true;
    ++arrivedCount_;
  }
  const std::size_t programs = 2 * arrivedCount_ + (whole ? 0 : 1);
  // Scaled to the full program count whatever the list's length: 3 of 10 pairs give 6 * 400 / 20 =
  // 120. A half pair counts as one program.
  c_.reports.ProgressChanged(static_cast<int>(programs * kProgramCount / (2 * list_.pairs.size())));
  if (stopped_()) return Arrival::More;  // stopped by a receiver of the signal
  if (arrivedCount_ == list_.pairs.size()) {
    Stop();
    return Arrival::Last;
  }
  for (const Awaited& lost : passed) {
    // Misses add up over the whole read and are not reset by good replies; a half pair is no miss.
    ++misses_;
    AskAgain(lost);
  }
  if (!whole) AskAgain(answered);
  if (mode_ == Mode::Ahead && misses_ >= kMissesBeforeOneAtATime) {
    mode_ = Mode::FellBack;
    c_.reports.Noticed(QStringLiteral("%1: replies went missing while asking ahead; the rest is asked for "
                                      "one pair at a time, from program %2 on")
                           .arg(what_)
                           .arg(ProgramOfSlot(Cursor())));
  }
  // Comes after the repeats: the requests they reuse have left the awaited list and would look
  // idle, so a new pair could be given one of them.
  AskMore();
  return Arrival::More;
}

void PairChain::AskAgain(Awaited awaited) {
  if (stopped_()) return;
  const OutgoingQueue::Pace pace = PaceNow();
  const int slot = list_.pairs[awaited.index];
  const ProgramAddress a = AddressOfSlot(slot);
  // Joins at the back, since it is handed over after those still awaited.
  awaited_.push_back(awaited);
  awaited.request->Ask(ProgramPairRequestMessage(a.number, a.bank, c_.flavour), {Reply::Pair, slot, what_}, pace);
}

void PairChain::ChooseMode() {
  if (!c_.queue.HearsOutput()) return;
  const std::optional<MidiTime> replied = c_.queue.RepliedUntil();
  // A reply that could have ended at 100 ms but is handled at 107 ms is 7 ms late, over the 5 ms
  // limit, so the chain asks ahead. At 3 ms it stays with one pair, unless the settings ask for
  // overlap, and the next reply is judged anew.
  const bool late = replied && c_.midi.Clock().Now() - *replied >= kLatencyWorthAskingAhead;
  if (late || c_.timings.askWhileSending) mode_ = Mode::Ahead;
}

void PairChain::GiveUp(const AskedFor& asked, const QString& reason, bool unanswered) {
  Stop();
  gaveUp_(asked, reason, unanswered);
}

void PairChain::Stop() {
  pauseTimer_.Stop();
  // The list is emptied before the requests are stopped, so a second Stop finds nothing to do.
  for (const Awaited& a : std::exchange(awaited_, {})) a.request->Stop();
}

int PairChain::Cursor() const {
  // Goes by what arrived, not by what was asked for: with pairs asked ahead, `next` may already be
  // further on.
  for (std::size_t i = 0; i < arrived_.size(); ++i) {
    if (!arrived_[i]) return list_.pairs[i];
  }
  return 0;
}

PairList PairChain::Remaining() const {
  // Pairs asked ahead that arrived beyond the first missing one are asked for again.
  PairList remaining = list_;
  // With pairs 0 to 4 and 6 arrived, this gives 5. When none is missing it equals the list's size.
  remaining.next = static_cast<std::size_t>(std::ranges::find(arrived_, false) - arrived_.begin());
  return remaining;
}

}  // namespace ws
