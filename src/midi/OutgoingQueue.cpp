#include "midi/OutgoingQueue.h"

#include <algorithm>

namespace ws {
namespace {

// Dumps that the synthesizer writes into its memory; it takes no other dump while it stores one.
bool IsStoredDump(const Bytes& m) {
  return m.size() > kSysExHeaderSize && m[0] == kSysExStart &&
         (m[kSysExHeaderSize] == ProgramDump || m[kSysExHeaderSize] == ProgramPairDump ||
          m[kSysExHeaderSize] == GlobalsDump);
}

}  // namespace

void StartTimerAt(QTimer& timer, MidiTime at) {
  // Qt counts whole milliseconds and refuses a negative interval: round up, clamp at zero.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(at - MidiClock::now());
  timer.start(std::max(ms, std::chrono::milliseconds(0)));
}

OutgoingQueue::OutgoingQueue(MidiService& midi, QObject* parent) : QObject(parent), midi_(midi) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &OutgoingQueue::Pump);
}

OutgoingQueue::Ticket OutgoingQueue::Send(Bytes message, Done done) {
  const Ticket ticket = nextTicket_++;
  waiting_.push_back(Item{ticket, std::move(message), std::move(done)});
  Pump();
  return ticket;
}

bool OutgoingQueue::Cancel(Ticket ticket) {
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
  timer_.stop();
  for (Item& item : dropped) {
    if (item.done) item.done(Failure(reason));
  }
}

void OutgoingQueue::Pump() {
  if (pumping_) return;  // a Done that sends again is served by the loop below
  pumping_ = true;
  while (!waiting_.empty()) {
    const bool sysex = waiting_.front().bytes.front() == kSysExStart;
    if (sysex && unconfirmed_ && !ConfirmStoreStart()) {
      // It cannot have reached the synthesizer before it was handed over; ask again by then.
      StartTimerAt(timer_, std::max(MidiClock::now() + std::chrono::milliseconds(1),
                                    unconfirmed_->handedAt + storeTime_));
      pumping_ = false;
      return;
    }
    MidiTime readyAt = midi_.WireIdleAt();
    if (sysex) readyAt = std::max(readyAt, storedUntil_);
    if (MidiClock::now() < readyAt) {
      StartTimerAt(timer_, readyAt);
      pumping_ = false;
      return;
    }
    Item item = std::move(waiting_.front());
    waiting_.pop_front();
    const MidiTime handedAt = MidiClock::now();
    const Status handedOver = midi_.SendSysEx(item.bytes);
    if (handedOver) {
      if (IsStoredDump(item.bytes)) {
        // The bound until the port says when the dump really went out (ConfirmStoreStart).
        storedUntil_ = midi_.WireIdleAt() + StoreMargin() + storeTime_;
        unconfirmed_ = UnconfirmedDump{item.bytes, handedAt};
      }
      TrackNote(item.bytes);
    }
    if (item.done) item.done(handedOver);
  }
  pumping_ = false;
  emit drained();
}

bool OutgoingQueue::ConfirmStoreStart() {
  const std::optional<MidiTime> reached = midi_.ReachedAt(unconfirmed_->bytes, unconfirmed_->handedAt);
  if (!reached) return false;
  const auto onCable = midi_.ByteTime() * static_cast<long>(unconfirmed_->bytes.size());
  storedUntil_ = *reached + onCable + storeTime_;
  unconfirmed_.reset();
  return true;
}

void OutgoingQueue::TrackNote(const Bytes& m) {
  if (m.size() != 3) return;
  const Byte kind = m[0] & 0xF0, channel = m[0] & 0x0F;
  if (kind == 0x90 && m[2] > 0) {
    sounding_.insert({channel, m[1]});
  } else if (kind == 0x80 || kind == 0x90) {
    sounding_.erase({channel, m[1]});
  }
}

void OutgoingQueue::ReleaseNotes() {
  // Straight to the port: the waiting messages may be about to be dropped. A port that fails
  // here is closing anyway, and its loss is reported where the ports are watched.
  for (const auto& [channel, note] : std::exchange(sounding_, {})) {
    static_cast<void>(midi_.SendShortMessage(static_cast<Byte>(0x80 | channel), note, 0));
  }
}

}  // namespace ws
