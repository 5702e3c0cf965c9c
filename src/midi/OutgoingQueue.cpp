#include "midi/OutgoingQueue.h"

#include <algorithm>
#include <set>

namespace ws {
namespace {

// Dumps that the synthesizer writes into its memory; it takes no other dump while it stores one.
bool IsStoredDump(const Bytes& m) {
  return m.size() > kSysExHeaderSize && m[0] == kSysExStart &&
         (m[kSysExHeaderSize] == ProgramDump || m[kSysExHeaderSize] == ProgramPairDump ||
          m[kSysExHeaderSize] == GlobalsDump);
}

// The size of the dump that answers a request; 0 for any other message.
std::size_t ReplySize(const Bytes& m) {
  if (m.size() != kRequestSize || m[0] != kSysExStart) return 0;
  switch (m[kSysExHeaderSize]) {
    case CurrentSoundRequest:
    case ProgramRequest: return kProgramDumpSize;
    case ProgramPairRequest:
    case GlobalsRequest: return kPairDumpSize;
    default: return 0;
  }
}

// How many hand-overs the departure delay is the least of (enough to see a whole cycle's
// spread), and how many it needs at least, since the first over a new connection may take
// longer: a few for a request (one sent early at worst arrives while the synthesizer sends and
// is asked again), more for a dump, which sent early is lost.
constexpr std::size_t kDelaysKept = 16;
constexpr std::size_t kDelaysForARequest = 2;
constexpr std::size_t kDelaysForADump = 6;

}  // namespace

OutgoingQueue::OutgoingQueue(MidiService& midi, QObject* parent)
    : QObject(parent), midi_(midi), clock_(midi.Clock()), timer_(clock_, [this] { Pump(); }) {}

OutgoingQueue::Ticket OutgoingQueue::Send(Bytes message, Done done, Delivered delivered, Pace pace) {
  const Ticket ticket = nextTicket_++;
  waiting_.push_back(Item{ticket, std::move(message), std::move(done), std::move(delivered), pace});
  Pump();
  return ticket;
}

OutgoingQueue::Ticket OutgoingQueue::SendAhead(Bytes message, Done done) {
  const Ticket ticket = nextTicket_++;
  const auto firstSysEx =
      std::find_if(waiting_.begin(), waiting_.end(), [](const Item& i) { return !i.bytes.empty() && i.bytes[0] == 0xF0; });
  waiting_.insert(firstSysEx, Item{ticket, std::move(message), std::move(done), {}, Pace::Free});
  Pump();
  return ticket;
}

bool OutgoingQueue::Cancel(Ticket ticket) {
  if (unheard_ && unheard_->ticket == ticket) {
    // Nobody waits for it any more: the pause after it holds from the bound, as over a port that
    // cannot hear its output.
    StoreFrom(unheard_->sentAt + StoreMargin(), unheard_->bytes.size());
    unheard_.reset();
    Pump();
    return false;
  }
  const auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Item& i) { return i.ticket == ticket; });
  if (it == waiting_.end()) return false;
  waiting_.erase(it);
  return true;
}

bool OutgoingQueue::Replace(Ticket ticket, Bytes message) {
  const auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Item& i) { return i.ticket == ticket; });
  if (it == waiting_.end()) return false;
  it->bytes = std::move(message);
  return true;
}

void OutgoingQueue::DropAll(const QString& reason) {
  std::deque<Item> dropped;
  dropped.swap(waiting_);
  timer_.Stop();
  lastRequest_.reset();
  departureDelays_.clear();  // the next port may take another time
  if (unheard_) GiveUpDump(Failure(reason));
  for (Item& item : dropped) {
    if (item.done) item.done(Failure(reason));
    if (item.delivered) item.delivered(Failure(reason));
  }
}

void OutgoingQueue::Pump() {
  if (pumping_) return;  // a callback that sends again is served by the loop below
  pumping_ = true;
  const auto waitUntil = [this](MidiTime at) {
    timer_.StartAt(at);
    pumping_ = false;
  };
  for (;;) {
    std::optional<MidiTime> lookAgain;
    if (unheard_) lookAgain = Settle();
    if (waiting_.empty()) {
      if (lookAgain) return waitUntil(*lookAgain);
      break;
    }
    const bool sysex = waiting_.front().bytes.front() == kSysExStart;
    if (sysex && lookAgain) return waitUntil(*lookAgain);
    const std::optional<std::chrono::microseconds> lead = midi_.PlacementLead();
    MidiTime notBefore{};
    MidiTime leavesFrom{};
    if (lead) {
      // The port puts the message at the moment it is due: it is handed over the lead ahead, and
      // the pauses hold to the frame.
      MidiTime dueAt = midi_.WireIdleAt();
      if (sysex) dueAt = std::max(dueAt, storedUntil_);
      if (waiting_.front().pace != Pace::Free) {
        MidiTime look{};
        const std::optional<MidiTime> ready = AheadReadyAt(waiting_.front(), look);
        if (!ready) return waitUntil(look);
        dueAt = std::max(dueAt, *ready);
      }
      const MidiTime handOverAt = dueAt - *lead;
      if (clock_.Now() < handOverAt) {
        return waitUntil(lookAgain ? std::min(handOverAt, *lookAgain) : handOverAt);
      }
      notBefore = dueAt;
    } else {
      // The pauses hold in the port's time: what is handed over goes out that much later. The
      // store time takes back only what lies beyond the port's delivery jitter, by which a
      // message may go out sooner than any seen lately: a dump that arrives early is lost.
      const MidiClock::duration delay = DepartureDelay(kDelaysForARequest);
      const MidiClock::duration storeDelay =
          std::max(DepartureDelay(kDelaysForADump) - StoreMargin(), MidiClock::duration::zero());
      MidiTime readyAt = midi_.WireIdleAt();
      if (sysex) readyAt = std::max(readyAt, storedUntil_ - storeDelay);
      const MidiTime now = clock_.Now();
      if (now < readyAt) return waitUntil(lookAgain ? std::min(readyAt, *lookAgain) : readyAt);
      leavesFrom = now;
      if (waiting_.front().pace != Pace::Free) {
        MidiTime look{};
        const std::optional<MidiTime> due = AheadReadyAt(waiting_.front(), look);
        if (!due) return waitUntil(look);
        if (leavesFrom + delay < *due) return waitUntil(now + (*due - leavesFrom - delay));
      }
    }
    Item item = std::move(waiting_.front());
    waiting_.pop_front();
    MidiTime sentAt = clock_.Now();
    const Status handedOver = midi_.SendSysEx(item.bytes, notBefore);
    if (lead) sentAt = leavesFrom = midi_.LastStart();
    if (handedOver) notes_.Take(item.bytes);
    if (const std::size_t replyBytes = ReplySize(item.bytes); handedOver && replyBytes > 0) {
      lastRequest_ = SentRequest{item.bytes, sentAt, leavesFrom, replyBytes, std::nullopt};
    }
    if (item.done) item.done(handedOver);
    if (handedOver && IsStoredDump(item.bytes)) {
      // A port that cannot hear its output, or heard it already, settles it at once.
      unheard_ = UnheardDump{item.ticket, std::move(item.bytes), std::move(item.delivered), sentAt, sentAt, leavesFrom};
    } else if (item.delivered) {
      item.delivered(handedOver);
    }
  }
  pumping_ = false;
  emit drained();
}

std::optional<MidiTime> OutgoingQueue::Settle() {
  UnheardDump& d = *unheard_;
  if (const std::optional<MidiTime> reached = midi_.ReachedAt(d.bytes, d.leavesFrom)) {
    HeardAfter(*reached, d.leavesFrom);
    StoreFrom(*reached, d.bytes.size());
    Delivered delivered = std::move(d.delivered);
    unheard_.reset();
    if (delivered) delivered(Status::Ok());
    return std::nullopt;
  }
  const MidiTime now = clock_.Now();
  const MidiTime hearBy =
      d.sentAt + DepartureDelay(kDelaysForADump) + midi_.ByteTime() * static_cast<long>(d.bytes.size()) +
      StoreMargin();
  if (now < hearBy) {
    // The pause after it cannot end before the store time: no need to look before then.
    return std::max(now + std::chrono::milliseconds(1), std::min(hearBy, d.sentAt + storeTime_));
  }
  if (d.repeats < kRepeats) {
    ++d.repeats;
    ++repeated_;
    d.leavesFrom = now;
    d.sentAt = now;
    const Bytes bytes = d.bytes;
    const Status handedOver = midi_.SendSysEx(bytes);
    if (!unheard_) return std::nullopt;  // the port was lost, and the loss dropped everything
    if (midi_.PlacementLead()) d.sentAt = d.leavesFrom = midi_.LastStart();
    if (!handedOver) {
      GiveUpDump(handedOver);
      return std::nullopt;
    }
    return now + std::chrono::milliseconds(1);
  }
  if (now < d.firstSentAt + giveUpAfter_) return d.firstSentAt + giveUpAfter_;
  const QString reason = QStringLiteral("the MIDI system did not deliver it (sent %1 times, never heard going out)")
                             .arg(kRepeats + 1);
  GiveUpDump(Failure(reason));
  DropAll(reason);
  return std::nullopt;
}

std::optional<MidiTime> OutgoingQueue::RepliedUntil() {
  if (!lastRequest_) return std::nullopt;
  SentRequest& r = *lastRequest_;
  if (r.repliedUntil) return r.repliedUntil;
  std::optional<MidiTime> reached = midi_.ReachedAt(r.bytes, r.leavesFrom);
  if (reached) {
    HeardAfter(*reached, r.leavesFrom);
  } else {
    // Unheard past its cable time and the port's jitter: dropped on the way (it is asked again)
    // or heard late; the synthesizer is not sending its reply after this bound either way.
    const MidiTime hearBy = r.leavesFrom + DepartureDelay(kDelaysForARequest) +
                            midi_.ByteTime() * static_cast<long>(r.bytes.size()) + StoreMargin();
    if (clock_.Now() < hearBy) return std::nullopt;
    reached = hearBy;
  }
  // The synthesizer sends one reply after the other: this one starts once the request has
  // arrived and the reply before it is out.
  const MidiTime replyStart = std::max(*reached + midi_.ByteTime() * static_cast<long>(r.bytes.size()), sendsUntil_);
  r.repliedUntil = replyStart + midi_.ByteTime() * static_cast<long>(r.replyBytes);
  sendsUntil_ = *r.repliedUntil;
  return r.repliedUntil;
}

std::optional<MidiTime> OutgoingQueue::AheadReadyAt(const Item& item, MidiTime& lookAgain) {
  if (!lastRequest_) return clock_.Now();
  const std::optional<MidiTime> replied = RepliedUntil();
  if (!replied) {
    lookAgain = clock_.Now() + std::chrono::milliseconds(1);
    return std::nullopt;
  }
  if (item.pace == Pace::DuringReply) {
    return *replied - midi_.ByteTime() * static_cast<long>(item.bytes.size()) - kReplyMargin;
  }
  return *replied + kReplyMargin;
}

void OutgoingQueue::HeardAfter(MidiTime reached, MidiTime leavesFrom) {
  if (!midi_.HearsOutput()) return;  // a bound, which must not be taken back
  departureDelays_.push_back(std::max(reached - leavesFrom, MidiClock::duration::zero()));
  if (departureDelays_.size() > kDelaysKept) departureDelays_.pop_front();
}

MidiClock::duration OutgoingQueue::DepartureDelay(std::size_t heardAtLeast) const {
  if (departureDelays_.size() < heardAtLeast) return {};
  return *std::min_element(departureDelays_.begin(), departureDelays_.end());
}

void OutgoingQueue::StoreFrom(MidiTime reached, std::size_t bytes) {
  storedUntil_ = reached + midi_.ByteTime() * static_cast<long>(bytes) + storeTime_;
}

void OutgoingQueue::GiveUpDump(const Status& reason) {
  // Whatever it did, the synthesizer may be storing it until the bound.
  StoreFrom(unheard_->sentAt + StoreMargin(), unheard_->bytes.size());
  Delivered delivered = std::move(unheard_->delivered);
  unheard_.reset();
  if (delivered) delivered(reason);
}

void OutgoingQueue::ReleaseNotes() {
  // Straight to the port: the waiting messages may be about to be dropped. A port that fails
  // here is closing anyway, and its loss is reported where the ports are watched.
  const NoteTracker sent = std::exchange(notes_, {});
  std::set<Byte> channels = sent.PedalsDown();
  for (const Byte channel : channels) static_cast<void>(midi_.SendShortMessage(static_cast<Byte>(0xB0 | channel), 64, 0));
  for (const auto& [channel, note] : sent.KeysDown()) {
    static_cast<void>(midi_.SendShortMessage(static_cast<Byte>(0x80 | channel), note, 0));
    channels.insert(channel);
  }
  // And "all notes off", for whatever a note-off may have missed.
  for (const Byte channel : channels) static_cast<void>(midi_.SendShortMessage(static_cast<Byte>(0xB0 | channel), 123, 0));
}

}  // namespace ws
