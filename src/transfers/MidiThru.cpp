#include "transfers/MidiThru.h"

#include <QPointer>

#include <algorithm>

#include "transfers/Session.h"

namespace ws {
namespace {

constexpr Byte kModWheel = 1;
constexpr Byte kSustain = 64;
constexpr Byte kAllNotesOff = 123;

// A value whose newer value may take its place while it waits: pitch bend, channel aftertouch,
// the wheel. Notes and the pedal keep their order and count.
bool IsValue(const Bytes& m) {
  const Byte kind = m[0] & 0xF0;
  return kind == 0xE0 || kind == 0xD0 || (kind == 0xB0 && m[1] != kSustain);
}

bool IsNoteOn(const Bytes& m) { return (m[0] & 0xF0) == 0x90 && m[2] > 0; }

bool SameValue(const Bytes& a, const Bytes& b) {
  return a[0] == b[0] && ((a[0] & 0xF0) != 0xB0 || a[1] == b[1]);
}

}  // namespace

MidiThru::MidiThru(Session& session, std::function<int()> channel, QObject* parent)
    : QObject(parent), session_(session), channel_(std::move(channel)) {
  connect(&session_.Midi(), &MidiService::channelMessage, this, [this](const ChannelMessage& m, bool fromController) {
    if (fromController) Forward(m);
  });
  connect(&session_, &Session::midiControlsChanged, this, [this] {
    if (!session_.Midi().IsControllerOpen()) overrunTold_ = false;
    if (!session_.Midi().IsOutputOpen()) {
      // The closing output switched off what went out through it.
      ForgetBacklog();
      sounding_.clear();
      sustained_ = false;
    } else if (!session_.Midi().IsControllerOpen()) {
      ReleaseAll();
    }
  });
}

MidiThru::~MidiThru() = default;

void MidiThru::Forward(const ChannelMessage& m) {
  if (!session_.Midi().IsOutputOpen()) return;
  const Byte kind = m.Kind();
  const bool noteOn = kind == 0x90 && m.bytes[2] > 0;
  const bool noteOff = kind == 0x80 || (kind == 0x90 && m.bytes[2] == 0);
  const bool pedal = kind == 0xB0 && m.bytes[1] == kSustain;
  const bool forwarded = noteOn || noteOff || kind == 0xE0 || kind == 0xD0 ||
                         (kind == 0xB0 && (m.bytes[1] == kModWheel || pedal));
  if (!forwarded) return;
  const int note = m.bytes[1];
  if (noteOff) {
    // A note that sounds is always let go, on the channel it went out on.
    if (sounding_.erase(note) == 0) return;
    Enqueue(Bytes{static_cast<Byte>(0x80 | soundingChannel_), m.bytes[1], m.bytes[2]});
    return;
  }
  if (session_.Transfers().Running() != BulkTransfer::None && !(noteOn && playDuringTransfers_)) return;
  const int channel = channel_() & 0x0F;
  if (noteOn) {
    if (sounding_.empty() && !sustained_) soundingChannel_ = channel;
    if (channel != soundingChannel_) return;  // the channel changed while notes sound: later
    if (!Fits(m.size)) return;
    sounding_.insert(note);
  }
  if (pedal) {
    const bool down = m.bytes[2] >= 64;
    if (down == sustained_) return;  // the synthesizer knows it already
    if (down && !Fits(m.size)) return;
    sustained_ = down;
  }
  Bytes out(m.Span().begin(), m.Span().end());
  out[0] = static_cast<Byte>(kind | channel);
  Enqueue(std::move(out));
}

std::size_t MidiThru::BacklogLimit() const {
  std::chrono::nanoseconds byteTime = session_.Midi().ByteTime();
  if (byteTime <= std::chrono::nanoseconds::zero()) byteTime = kCableByteTime;
  return static_cast<std::size_t>(std::chrono::nanoseconds(kBacklogTime) / byteTime);
}

bool MidiThru::Fits(std::size_t bytes) {
  const std::size_t limit = BacklogLimit();
  if (backlogBytes_ + bytes <= limit) return true;
  TellOverrun();
  while (backlogBytes_ + bytes > limit) {
    // The values waiting are the latest, one of each, and stay.
    const auto oldest = std::find_if(backlog_.begin(), backlog_.end(), IsNoteOn);
    if (oldest == backlog_.end()) return false;  // note-offs, values and the pedal: they all go
    // Its note-off goes with it, or never goes when it comes.
    const Byte key = (*oldest)[1];
    const auto next = std::find_if(oldest + 1, backlog_.end(), [key](const Bytes& m) {
      return (m[0] & 0xE0) == 0x80 && m[1] == key;
    });
    if (next == backlog_.end()) {
      sounding_.erase(key);
    } else if (!IsNoteOn(*next)) {
      backlogBytes_ -= next->size();
      next->clear();  // erased below, with the note: an erase moves what follows
    }
    backlogBytes_ -= oldest->size();
    oldest->clear();
    std::erase_if(backlog_, [](const Bytes& m) { return m.empty(); });
  }
  return true;
}

void MidiThru::TellOverrun() {
  if (overrunTold_) return;
  overrunTold_ = true;
  emit controllerOverruns();
}

void MidiThru::Enqueue(Bytes message) {
  // Twice what the backlog holds arrived before the cable caught up once: not a knob turned fast
  // while a dump goes out, but more than the cable carries.
  arrivedSinceIdle_ += message.size();
  if (arrivedSinceIdle_ > 2 * BacklogLimit()) TellOverrun();
  if (IsValue(message)) {
    const auto waiting = std::find_if(backlog_.begin(), backlog_.end(), [&](const Bytes& b) { return SameValue(b, message); });
    if (waiting != backlog_.end()) {
      *waiting = std::move(message);
      return;
    }
  }
  backlogBytes_ += message.size();
  backlog_.push_back(std::move(message));
  mostBacklog_ = std::max(mostBacklog_, backlog_.size());
  HandOver();
}

void MidiThru::HandOver() {
  if (handedOver_) return;
  if (backlog_.empty()) {
    arrivedSinceIdle_ = 0;
    return;
  }
  Bytes next = std::move(backlog_.front());
  backlog_.pop_front();
  backlogBytes_ -= next.size();
  handedOver_ = true;
  // The queue calls back as the message goes on the cable (or is dropped with the port), from
  // its own pump; the next is served by that same pump.
  session_.Queue().SendAhead(std::move(next), [thru = QPointer<MidiThru>(this)](const Status& handed) {
    if (!thru) return;
    thru->handedOver_ = false;
    // Not handed over: the port fails or closes, and takes what sounds with it.
    if (!handed) thru->ForgetBacklog();
    thru->HandOver();
  });
}

void MidiThru::ForgetBacklog() {
  backlog_.clear();
  backlogBytes_ = 0;
}

void MidiThru::ReleaseAll() {
  ForgetBacklog();  // notes not sent yet need no note-off
  if (sounding_.empty() && !sustained_) return;
  const auto channel = static_cast<Byte>(soundingChannel_);
  if (session_.Midi().IsOutputOpen()) {
    OutgoingQueue& queue = session_.Queue();
    if (sustained_) queue.SendAhead(Bytes{static_cast<Byte>(0xB0 | channel), kSustain, 0});
    for (int note : sounding_) queue.SendAhead(Bytes{static_cast<Byte>(0x80 | channel), static_cast<Byte>(note), 0});
    queue.SendAhead(Bytes{static_cast<Byte>(0xB0 | channel), kAllNotesOff, 0});
  }
  sounding_.clear();
  sustained_ = false;
}

}  // namespace ws
