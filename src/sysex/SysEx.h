#pragma once
// The SysEx frame of the A-Station and K-Station, every request and dump, and program numbering.
// Builders return bytes and checks take bytes: nothing here sends or touches a port.
//
// Frame: F0 00 20 29 01 <device 40|41> 7F, type at offset 7, five address bytes at 8..12,
// data from offset 13, F7 last.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Flavour.h"

#include "model/AStation.h"
#include "model/Globals.h"

namespace ws {

using Bytes = std::vector<Byte>;

inline constexpr Byte kSysExStart = 0xF0;
inline constexpr Byte kSysExEnd = 0xF7;
inline constexpr std::size_t kSysExHeaderSize = 7;
inline constexpr std::size_t kSysExDataOffset = 13;
inline constexpr std::size_t kRequestSize = 14;
inline constexpr std::size_t kProgramDumpSize = 142;  // current-sound and program dumps
inline constexpr std::size_t kPairDumpSize = 270;     // program-pair and globals dumps

enum SysExType : Byte {
  CurrentSoundDump = 0x00,
  ProgramDump = 0x01,
  ProgramPairDump = 0x02,
  GlobalsDump = 0x03,
  CurrentSoundRequest = 0x40,
  ProgramRequest = 0x41,
  ProgramPairRequest = 0x42,
  GlobalsRequest = 0x43,
};

// Appends the seven header bytes (device 41 for flavour 1, 40 for any other); returns the new length.
std::size_t BuildSysExHeader(Bytes& buffer, Flavour flavour);
std::size_t AppendSysExEnd(Bytes& buffer);
// Header + body + F7 for the flavour.
Bytes FrameSysEx(std::span<const Byte> body, Flavour flavour);

// True when the bytes are a message of the flavour's device: header bytes match as far as the
// message reaches (at most 7) and the last byte is F7. Nothing else is examined.
bool CheckSysEx(const Byte* data, std::size_t length, Flavour flavour);
bool CheckSysExAnyFlavour(const Byte* data, std::size_t length);

// Program numbers 100..499 travel as bank (number / 100) and number within the bank (% 100).
struct ProgramAddress {
  int bank = 1;    // 1..4
  int number = 0;  // 0..99
  friend bool operator==(const ProgramAddress&, const ProgramAddress&) = default;
};
ProgramAddress AddressOfProgram(int programNumber);
ProgramAddress AddressOfSlot(int slot);
int ProgramOfAddress(int bank, int number);  // bank * 100 + number
int SlotOfAddress(int bank, int number);     // bank * 100 + number - 100; may lie outside 0..399

// Request bodies (type byte onward, no header, no F7).
Bytes CurrentSoundRequestBody();
Bytes ProgramRequestBody(int numberInBank, int bank);
Bytes ProgramPairRequestBody(int numberInBank, int bank);  // clears the number's lowest bit
Bytes GlobalsRequestBody();

// Dump bodies, appended to the buffer; each returns the buffer's new length. Data bytes are
// masked to 7 bits: a byte above 127 inside a message would end it on the cable.
std::size_t BuildCurrentSoundDump(const AStation& record, Bytes& buffer);
std::size_t BuildProgramDump(const AStation& record, Bytes& buffer, int numberInBank, int bank);
std::size_t BuildProgramPairDump(const AStation& first, const AStation& second, Bytes& buffer,
                                 int numberInBank, int bank);
std::size_t BuildGlobalsDump(const GlobalsRecord& globals, Bytes& buffer);

// Whole framed messages, as sent on the cable.
Bytes CurrentSoundRequestMessage(Flavour flavour);
Bytes ProgramRequestMessage(int programNumber, Flavour flavour);
Bytes ProgramPairRequestMessage(int numberInBank, int bank, Flavour flavour);
Bytes GlobalsRequestMessage(Flavour flavour);
Bytes CurrentSoundDumpMessage(const AStation& record, Flavour flavour);
Bytes ProgramDumpMessage(const AStation& record, int programNumber, Flavour flavour);
Bytes ProgramPairDumpMessage(const AStation& first, const AStation& second, int numberInBank,
                             int bank, Flavour flavour);
Bytes GlobalsDumpMessage(const GlobalsRecord& globals, Flavour flavour);

}  // namespace ws
