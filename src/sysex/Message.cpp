/*
 * Takes a received message apart in steps and gives back either a typed view of it or the first
 * reason it fails. FlavourOfFrame settles whose header it carries, the type byte then picks the
 * one length allowed, and only after that are the body bytes and the program address examined. The
 * early steps make the later indexing valid, so their order matters. No message bytes are copied
 * while parsing.
 */
#include "sysex/Message.h"

#include <algorithm>

namespace ws {
namespace {

struct KindInfo {
  MessageKind kind;
  std::size_t length;
  const char* what;
};

// The pair dump and the globals dump share one length, so only the type byte tells them apart.
// `what` carries its article because it begins the refusal texts.
std::optional<KindInfo> InfoOfType(Byte type) {
  switch (type) {
    case CurrentSoundDump: return KindInfo{MessageKind::CurrentSoundDump, kProgramDumpSize, "a current-sound dump"};
    case ProgramDump: return KindInfo{MessageKind::ProgramDump, kProgramDumpSize, "a program dump"};
    case ProgramPairDump: return KindInfo{MessageKind::ProgramPairDump, kPairDumpSize, "a program-pair dump"};
    case GlobalsDump: return KindInfo{MessageKind::GlobalsDump, kPairDumpSize, "a globals dump"};
    case CurrentSoundRequest: return KindInfo{MessageKind::CurrentSoundRequest, kRequestSize, "a current-sound request"};
    case ProgramRequest: return KindInfo{MessageKind::ProgramRequest, kRequestSize, "a program request"};
    case ProgramPairRequest: return KindInfo{MessageKind::ProgramPairRequest, kRequestSize, "a program-pair request"};
    case GlobalsRequest: return KindInfo{MessageKind::GlobalsRequest, kRequestSize, "a globals request"};
    default: return std::nullopt;
  }
}

}  // namespace

int SysExMessage::ProgramCount() const {
  switch (kind) {
    case MessageKind::CurrentSoundDump:
    case MessageKind::ProgramDump: return 1;
    case MessageKind::ProgramPairDump: return 2;
    default: return 0;
  }
}

// Call this on a parsed globals dump only: the copy takes kGlobalsSize bytes without looking at
// the view's length, and a request leaves the view empty.
GlobalsRecord SysExMessage::Globals() const {
  GlobalsRecord globals;
  std::copy_n(data.begin(), kGlobalsSize, globals.bytes.begin());
  return globals;
}

Result<Flavour> FlavourOfFrame(std::span<const Byte> m, std::optional<Flavour> flavour) {
  if (flavour) {
    if (CheckSysEx(m.data(), m.size(), *flavour)) return *flavour;
    // The wanted device is already ruled out here, so a match with either one means the other.
    return Status::Fail(CheckSysExAnyFlavour(m.data(), m.size()) ? "a message for the other synthesizer"
                                                                  : "not an A-Station or K-Station message");
  }
  for (const Flavour f : {Flavour::AStation, Flavour::KStation}) {
    if (CheckSysEx(m.data(), m.size(), f)) return f;
  }
  return Status::Fail("not an A-Station or K-Station message");
}

Result<SysExMessage> ParseMessage(std::span<const Byte> m, std::optional<Flavour> flavour) {
  SysExMessage parsed;
  const Result<Flavour> device = FlavourOfFrame(m, flavour);
  if (!device) return Status::Fail(device.error());
  parsed.flavour = *device;
  // A bare header followed by F7 passes the frame check with 8 bytes, so this must come before
  // bytes 7, 11 and 12 are read.
  if (m.size() < kRequestSize) return Status::Fail("a message of " + std::to_string(m.size()) + " bytes is too short");
  const auto info = InfoOfType(m[kSysExHeaderSize]);
  if (!info) return Status::Fail("type " + std::to_string(m[kSysExHeaderSize]) + " is no dump or request");
  if (m.size() != info->length) {
    return Status::Fail(std::string(info->what) + " of " + std::to_string(m.size()) + " bytes");
  }
  if (!std::all_of(m.begin() + kSysExHeaderSize, m.end() - 1, [](Byte b) { return b < 0x80; })) {
    return Status::Fail(std::string(info->what) + " holding a byte above 127");
  }
  parsed.kind = info->kind;
  const int bank = m[11], number = m[12];
  switch (parsed.kind) {
    case MessageKind::ProgramDump:
    case MessageKind::ProgramRequest:
      parsed.firstSlot = SlotOfAddress(bank, number);
      if (!IsValidSlot(parsed.firstSlot)) {
        return Status::Fail("program " + std::to_string(ProgramOfAddress(bank, number)) + " is not 100..499");
      }
      break;
    case MessageKind::ProgramPairDump:
    case MessageKind::ProgramPairRequest:
      parsed.firstSlot = SlotOfAddress(bank, number);
      // The second program needs a slot too: bank 4, number 99 is program 499, valid alone but
      // refused as the start of a pair.
      if (!IsValidSlot(parsed.firstSlot) || !IsValidSlot(parsed.firstSlot + 1)) {
        return Status::Fail("a pair from program " + std::to_string(ProgramOfAddress(bank, number)) +
                            " is not 100..498");
      }
      break;
    default:
      break;
  }
  // A program dump of 142 bytes loses 13 in front and F7 behind, which leaves its 128 parameters.
  if (parsed.IsDump()) parsed.data = m.subspan(kSysExDataOffset, m.size() - kSysExDataOffset - 1);
  return parsed;
}

}  // namespace ws
