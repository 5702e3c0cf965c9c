/*
 * Plays a synthesizer behind two cables by computing when each byte would pass. Receive works out
 * when a message arrives, hands it to the model at once, and queues the replies as events on the
 * engine clock; RunDue delivers them when their moments come. inputFree_ and outputFree_ hold the
 * moment each cable finishes its last message, which keeps messages in one direction from
 * overlapping.
 */
#include "midi/EmulatedSynth.h"

#include <algorithm>

namespace ws {

EmulatedSynth::EmulatedSynth(Flavour flavour, EngineClock& clock, QObject* parent)
    : QObject(parent), model_(flavour), clock_(clock), timer_(clock, [this] { RunDue(); }) {}

EmulatedSynth::~EmulatedSynth() = default;

void EmulatedSynth::SetVanishAfter(int messages) {
  vanishAfter_ = messages;
  vanished_ = false;
}

std::optional<MidiTime> EmulatedSynth::ArrivalOf(std::span<const Byte> message, MidiTime handedAt) const {
  // Searches from the newest back and stops at the first message handed over before handedAt, so
  // it relies on hand-over times that never go backwards; only the last 16 messages are kept.
  for (auto a = arrivals_.rbegin(); a != arrivals_.rend() && a->handedAt >= handedAt; ++a) {
    if (std::ranges::equal(a->message, message)) return a->start;
  }
  return std::nullopt;
}

bool EmulatedSynth::Receive(std::span<const Byte> message, MidiTime at) {
  // With SetVanishAfter(2), two messages are taken and the third ends up here, where replies still
  // queued are dropped too.
  if (vanishAfter_ == 0) {
    vanished_ = true;
    events_.clear();
    timer_.Stop();
  }
  if (vanished_) return false;
  if (vanishAfter_ > 0) --vanishAfter_;
  const auto late = late_.find(messagesTaken_++);
  const auto towards = placementLead_ ? std::chrono::nanoseconds{} : latency_;
  // At 320 microseconds a byte, a 10-byte message starting at 0 holds the cable for 3.2 ms, so one
  // handed over at 1 ms starts at 3.2 ms.
  const MidiTime start = std::max((late == late_.end() ? at : at + late->second) + towards, inputFree_);
  arrivals_.push_back(Arrival{Bytes(message.begin(), message.end()), at, start});
  if (arrivals_.size() > 16) arrivals_.pop_front();
  const MidiTime end = start + byteTime_ * static_cast<long>(message.size());
  inputFree_ = end;
  bool stored = false;
  std::vector<Bytes> replies = model_.Receive(message, start, end, &stored, start < outputFree_);
  if (stored && storedHook_) storedHook_();
  // A default outputFree_ means no reply has gone out yet, so there is no idle time to measure.
  if (!replies.empty() && outputFree_ != MidiTime{}) {
    idleBeforeRequests_.push_back(std::max(start - outputFree_, MidiClock::duration::zero()));
  }
  for (Bytes& reply : replies) {
    const MidiTime replyStart = std::max(end, outputFree_);
    const std::size_t piece = pieceSize_ == 0 ? reply.size() : pieceSize_;
    auto shared = std::make_shared<const Bytes>(std::move(reply));
    // With pieces of 4, a 10-byte reply arrives as 4, 4 and 2 bytes, each timed by its last byte;
    // the events share the buffer, which lives until the last one is gone.
    for (std::size_t from = 0; from < shared->size(); from += piece) {
      const std::size_t to = std::min(shared->size(), from + piece);
      Schedule(replyStart + byteTime_ * static_cast<long>(to) + latency_, [this, shared, from, to] {
        if (output_) output_(std::span<const Byte>(shared->data() + from, to - from));
      });
    }
    outputFree_ = replyStart + byteTime_ * static_cast<long>(shared->size());
  }
  return true;
}

void EmulatedSynth::Schedule(MidiTime at, std::function<void()> event) {
  events_.emplace(at, std::move(event));
  Arm();
}

void EmulatedSynth::Arm() {
  if (events_.empty()) {
    timer_.Stop();
    return;
  }
  timer_.StartAt(events_.begin()->first);
}

void EmulatedSynth::RunDue() {
  while (!events_.empty() && events_.begin()->first <= clock_.Now()) {
    // Moved out and erased before the call, because an event may lead back into Receive, which can
    // add events or clear them all.
    auto event = std::move(events_.begin()->second);
    events_.erase(events_.begin());
    event();
  }
  Arm();
}

}  // namespace ws
