#include "transfers/AwaitedRequest.h"

#include <algorithm>

#include "midi/MidiService.h"
#include "sysex/Message.h"

namespace ws {

std::optional<Answer> AnswerOf(const SysExMessage& m) {
  switch (m.kind) {
    case MessageKind::CurrentSoundDump: return Answer{Reply::CurrentSound, -1};
    case MessageKind::ProgramDump: return Answer{Reply::Program, m.firstSlot};
    case MessageKind::ProgramPairDump: return Answer{Reply::Pair, m.firstSlot};
    case MessageKind::GlobalsDump: return Answer{Reply::Globals, -1};
    default: return std::nullopt;
  }
}

AwaitedRequest::AwaitedRequest(MidiService& midi, OutgoingQueue& queue, const TransferTimings& timings, GaveUp gaveUp)
    : midi_(midi),
      queue_(queue),
      timings_(timings),
      gaveUp_(std::move(gaveUp)),
      replyTimer_(midi.Clock(), [this] { CheckReply(); }) {}

AwaitedRequest::~AwaitedRequest() { Stop(); }

void AwaitedRequest::Ask(Bytes request, AskedFor asked, OutgoingQueue::Pace pace) {
  Stop();
  request_ = std::move(request);
  pace_ = pace;
  asked_ = std::move(asked);
  asks_ = 0;
  Send();
}

void AwaitedRequest::Send() {
  ++asks_;
  // The watch is armed once the request has left; a message that leaves at once runs `done`
  // inside Send, so the ticket may name one that has gone, which Cancel shrugs off.
  ticket_ = queue_.Send(
      request_,
      [this](const Status& handedOver) {
        ticket_ = 0;
        if (!asked_) return;
        if (handedOver) {
          // Handed over just now, it is the last on the cable: it has left when the wire is idle.
          leftAt_ = midi_.WireIdleAt();
          ArmReplyWatch();
        } else {
          GiveUp(Reason(handedOver), false);
        }
      },
      {}, pace_);
}

MidiTime AwaitedRequest::SilenceSince() const {
  // Silence is counted from when this request left the cable or the last byte arrived; what
  // else goes out later (the repeats of the requests asked ahead of it) is no sign of life.
  return std::max(leftAt_, midi_.LastInputActivity());
}

std::chrono::milliseconds AwaitedRequest::ReplyWait() const {
  if (asks_ <= kRepeats) return timings_.retryInterval;
  // The repeats count towards the stall time: silence for replyTimeout in all ends the wait, so a
  // command's --timeout holds with the repeats inside it.
  return std::max(timings_.replyTimeout - kRepeats * timings_.retryInterval, timings_.retryInterval);
}

void AwaitedRequest::ArmReplyWatch() { replyTimer_.StartAt(SilenceSince() + ReplyWait()); }

void AwaitedRequest::CheckReply() {
  if (!asked_) return;
  if (midi_.Clock().Now() < SilenceSince() + ReplyWait()) {
    ArmReplyWatch();
    return;
  }
  if (asks_ <= kRepeats) {
    Send();
    return;
  }
  GiveUp(QStringLiteral("no reply from the synthesizer after asking %1 times").arg(asks_), true);
}

void AwaitedRequest::GiveUp(const QString& reason, bool unanswered) {
  const AskedFor asked = *asked_;
  Stop();
  gaveUp_(asked, reason, unanswered);
}

void AwaitedRequest::Stop() {
  replyTimer_.Stop();
  if (ticket_ != 0) queue_.Cancel(ticket_);
  ticket_ = 0;
  asked_.reset();
}

bool AwaitedRequest::Awaits(Reply reply, int slot) const {
  if (!asked_ || asked_->reply != reply) return false;
  switch (reply) {
    case Reply::Program: return asked_->slot == slot;
    // A pair answers for the slot it was asked for whichever of its two programs that is.
    case Reply::Pair: return asked_->slot == slot || asked_->slot == slot + 1;
    case Reply::CurrentSound:
    case Reply::Globals: break;
  }
  return true;
}

bool AwaitedRequest::Take(Reply reply, int slot) {
  if (!Awaits(reply, slot)) return false;
  Stop();
  return true;
}

}  // namespace ws
