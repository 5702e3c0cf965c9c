/*
 * Assembles channel messages from received bytes one at a time, keeping the status in force, the
 * data bytes so far and the SysEx flag between Feed calls, so a message may be split across them.
 */
#include "midi/ChannelMessages.h"

namespace ws {

int DataBytesOf(Byte status) {
  switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0: return 2;
    case 0xC0:
    case 0xD0: return 1;
    default: return 0;
  }
}

void ChannelMessageParser::Reset() {
  running_ = 0;
  have_ = 0;
  inSysEx_ = false;
}

void ChannelMessageParser::Feed(std::span<const Byte> bytes) {
  for (const Byte b : bytes) {
    if (b >= 0xF8) continue;  // realtime, anywhere
    if (b == 0xF0) {
      inSysEx_ = true;
      running_ = 0;
      continue;
    }
    if (b >= 0xF0) {  // F7 ends SysEx; system common cancels running status
      inSysEx_ = false;
      running_ = 0;
      have_ = 0;
      continue;
    }
    if (b & 0x80) {
      inSysEx_ = false;
      running_ = b;
      have_ = 0;
      continue;
    }
    if (inSysEx_ || running_ == 0) continue;
    // Here running_ is a channel status, so needed is 1 or 2 and have_ cannot run past data_.
    data_[static_cast<std::size_t>(have_++)] = b;
    const int needed = DataBytesOf(running_);
    if (have_ < needed) continue;
    ChannelMessage m;
    m.bytes = {running_, data_[0], needed == 2 ? data_[1] : Byte{0}};
    m.size = static_cast<std::size_t>(1 + needed);
    // Only the data count restarts; the status stays in force, so 90 3C 64 3E 64 gives two
    // note-ons.
    have_ = 0;
    sink_(m);
  }
}

}  // namespace ws
