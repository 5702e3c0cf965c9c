/*
 * Builds the messages for the synthesizer and checks the frame of those that arrive. A message
 * grows front to back in one buffer: the header with the device byte, the type and five address
 * bytes, the data if it is a dump, then F7. The Build functions append only their own part, so
 * whoever calls them must keep that order. The functions ending in Message do so themselves and
 * return a complete message.
 */
#include "sysex/SysEx.h"

#include <algorithm>

#include "model/Flavour.h"

namespace ws {
namespace {

constexpr Byte kHeaderTail = 0x7F;

std::array<Byte, kSysExHeaderSize> Header(Flavour flavour) {
  return {kSysExStart, 0x00, 0x20, 0x29, 0x01, DeviceByte(flavour), kHeaderTail};
}

// Type, then the five address bytes: offset 8 (bank in program dumps), 08 06, bank, number.
void AppendTypeAndAddress(Bytes& b, SysExType type, int offset8, int bank, int number) {
  // The masks keep these bytes below 0x80, as SysEx demands between F0 and F7. A number out of
  // range is not refused but wraps: 200 would go out as 72.
  b.push_back(type);
  b.push_back(static_cast<Byte>(offset8 & 0x7F));
  b.push_back(0x08);
  b.push_back(0x06);
  b.push_back(static_cast<Byte>(bank & 0x7F));
  b.push_back(static_cast<Byte>(number & 0x7F));
}

void AppendData(Bytes& b, std::span<const Byte> data) {
  for (Byte v : data) b.push_back(static_cast<Byte>(v & 0x7F));
}

// The byte at offset 8 stays 0 in a request even when a bank is given, whereas program and pair
// dumps repeat the bank there.
Bytes Request(SysExType type, int bank, int number) {
  Bytes b;
  AppendTypeAndAddress(b, type, 0, bank, number);
  return b;
}

// Looks at the header and the last byte only, so true says nothing about the type, the length or
// the body. Input shorter than the header is compared as far as it reaches, which keeps the loop
// inside the data.
bool MatchesHeader(const Byte* data, std::size_t n, Flavour flavour) {
  if (n == 0 || data == nullptr) return false;
  const auto header = Header(flavour);
  const std::size_t compared = std::min(kSysExHeaderSize, n);
  for (std::size_t i = 0; i < compared; ++i) {
    if (data[i] != header[i]) return false;
  }
  return data[n - 1] == kSysExEnd;
}

}  // namespace

// Appends to what the buffer already holds; the size returned, here and from the other builders,
// is that of the whole buffer and not of the part added.
std::size_t BuildSysExHeader(Bytes& buffer, Flavour flavour) {
  const auto header = Header(flavour);
  buffer.insert(buffer.end(), header.begin(), header.end());
  return buffer.size();
}

std::size_t AppendSysExEnd(Bytes& buffer) {
  buffer.push_back(kSysExEnd);
  return buffer.size();
}

// The body is copied as it is, without the masking the dump builders apply, so it must already
// hold nothing above 0x7F.
Bytes FrameSysEx(std::span<const Byte> body, Flavour flavour) {
  Bytes message;
  message.reserve(kSysExHeaderSize + body.size() + 1);
  BuildSysExHeader(message, flavour);
  message.insert(message.end(), body.begin(), body.end());
  AppendSysExEnd(message);
  return message;
}

bool CheckSysEx(const Byte* data, std::size_t length, Flavour flavour) {
  return MatchesHeader(data, length, flavour);
}

bool CheckSysExAnyFlavour(const Byte* data, std::size_t length) {
  return MatchesHeader(data, length, Flavour::AStation) ||
         MatchesHeader(data, length, Flavour::KStation);
}

// Program 237 becomes bank 2, number 37, and ProgramOfAddress turns that back into 237. The range
// is not checked here; ParseMessage does that with IsValidSlot for what arrives.
ProgramAddress AddressOfProgram(int programNumber) {
  return {programNumber / 100, programNumber % 100};
}

ProgramAddress AddressOfSlot(int slot) { return AddressOfProgram(ProgramOfSlot(slot)); }

int ProgramOfAddress(int bank, int number) { return bank * 100 + number; }

int SlotOfAddress(int bank, int number) { return SlotOfProgram(ProgramOfAddress(bank, number)); }

Bytes CurrentSoundRequestBody() { return Request(CurrentSoundRequest, 0, 0); }
Bytes ProgramRequestBody(int numberInBank, int bank) {
  return Request(ProgramRequest, bank, numberInBank);
}
// Clearing the lowest bit makes the requested pair start on an even number: 37 asks for the pair
// from 36.
Bytes ProgramPairRequestBody(int numberInBank, int bank) {
  return Request(ProgramPairRequest, bank, numberInBank & ~1);
}
Bytes GlobalsRequestBody() { return Request(GlobalsRequest, 0, 0); }

std::size_t BuildCurrentSoundDump(const AStation& record, Bytes& buffer) {
  AppendTypeAndAddress(buffer, CurrentSoundDump, 0, 0, 0);
  AppendData(buffer, record.params);
  return buffer.size();
}

// The number comes before the bank here, the reverse of ProgramOfAddress. Both are ints, so
// swapped arguments compile without complaint.
std::size_t BuildProgramDump(const AStation& record, Bytes& buffer, int numberInBank, int bank) {
  AppendTypeAndAddress(buffer, ProgramDump, bank, bank, numberInBank);
  AppendData(buffer, record.params);
  return buffer.size();
}

// The address names the first program only; the second is known by its place, directly after the
// first one's parameters.
std::size_t BuildProgramPairDump(const AStation& first, const AStation& second, Bytes& buffer,
                                 int numberInBank, int bank) {
  AppendTypeAndAddress(buffer, ProgramPairDump, bank, bank, numberInBank);
  AppendData(buffer, first.params);
  AppendData(buffer, second.params);
  return buffer.size();
}

std::size_t BuildGlobalsDump(const GlobalsRecord& globals, Bytes& buffer) {
  AppendTypeAndAddress(buffer, GlobalsDump, 0, 0, 0);
  AppendData(buffer, globals.bytes);
  return buffer.size();
}

Bytes CurrentSoundRequestMessage(Flavour flavour) {
  return FrameSysEx(CurrentSoundRequestBody(), flavour);
}
Bytes ProgramRequestMessage(int programNumber, Flavour flavour) {
  const auto a = AddressOfProgram(programNumber);
  return FrameSysEx(ProgramRequestBody(a.number, a.bank), flavour);
}
Bytes ProgramPairRequestMessage(int numberInBank, int bank, Flavour flavour) {
  return FrameSysEx(ProgramPairRequestBody(numberInBank, bank), flavour);
}
Bytes GlobalsRequestMessage(Flavour flavour) { return FrameSysEx(GlobalsRequestBody(), flavour); }

Bytes CurrentSoundDumpMessage(const AStation& record, Flavour flavour) {
  Bytes m;
  m.reserve(kProgramDumpSize);
  BuildSysExHeader(m, flavour);
  BuildCurrentSoundDump(record, m);
  AppendSysExEnd(m);
  return m;
}

// Seven header bytes, six for type and address, 128 parameters and F7 make 142 bytes, the length
// ParseMessage expects of this type.
Bytes ProgramDumpMessage(const AStation& record, int programNumber, Flavour flavour) {
  const auto a = AddressOfProgram(programNumber);
  Bytes m;
  m.reserve(kProgramDumpSize);
  BuildSysExHeader(m, flavour);
  BuildProgramDump(record, m, a.number, a.bank);
  AppendSysExEnd(m);
  return m;
}

// Unlike the pair request, this sends the number as given, without rounding it down to an even
// one.
Bytes ProgramPairDumpMessage(const AStation& first, const AStation& second, int numberInBank,
                             int bank, Flavour flavour) {
  Bytes m;
  m.reserve(kPairDumpSize);
  BuildSysExHeader(m, flavour);
  BuildProgramPairDump(first, second, m, numberInBank, bank);
  AppendSysExEnd(m);
  return m;
}

Bytes GlobalsDumpMessage(const GlobalsRecord& globals, Flavour flavour) {
  Bytes m;
  m.reserve(kPairDumpSize);
  BuildSysExHeader(m, flavour);
  BuildGlobalsDump(globals, m);
  AppendSysExEnd(m);
  return m;
}

}  // namespace ws
