#include "transfers/MidiThru.h"

#include "transfers/Session.h"

namespace ws {
namespace {

constexpr Byte kModWheel = 1;
constexpr Byte kSustain = 64;
constexpr Byte kAllNotesOff = 123;

}  // namespace

MidiThru::MidiThru(Session& session, std::function<int()> channel, QObject* parent)
    : QObject(parent), session_(session), channel_(std::move(channel)) {
  connect(&session_.Midi(), &MidiService::channelMessage, this, [this](const ChannelMessage& m, bool fromController) {
    if (fromController) Forward(m);
  });
  connect(&session_, &Session::midiControlsChanged, this, [this] {
    if (!session_.Midi().IsOutputOpen()) {
      // The closing output switched off what went out through it.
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
  const bool forwarded = noteOn || noteOff || kind == 0xE0 || kind == 0xD0 ||
                         (kind == 0xB0 && (m.bytes[1] == kModWheel || m.bytes[1] == kSustain));
  if (!forwarded) return;
  const int note = m.bytes[1];
  if (noteOff) {
    // A note that sounds is always let go, on the channel it went out on.
    if (sounding_.erase(note) == 0) return;
    session_.Queue().SendAhead(Bytes{static_cast<Byte>(0x80 | soundingChannel_), m.bytes[1], m.bytes[2]});
    return;
  }
  if (session_.Transfers().Running() != BulkTransfer::None && !(noteOn && playDuringTransfers_)) return;
  const int channel = channel_() & 0x0F;
  if (noteOn) {
    if (sounding_.empty() && !sustained_) soundingChannel_ = channel;
    if (channel != soundingChannel_) return;  // the channel changed while notes sound: later
    sounding_.insert(note);
  }
  if (kind == 0xB0 && m.bytes[1] == kSustain) sustained_ = m.bytes[2] >= 64;
  Bytes out(m.Span().begin(), m.Span().end());
  out[0] = static_cast<Byte>(kind | channel);
  session_.Queue().SendAhead(std::move(out));
}

void MidiThru::ReleaseAll() {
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
