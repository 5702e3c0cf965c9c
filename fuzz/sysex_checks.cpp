// The SysEx checks on any bytes, and the program address they lead to: a dump that passes and
// that the builders could have made is rebuilt byte for byte from what was read out of it.
#include <algorithm>

#include "FuzzSupport.h"
#include "model/Flavour.h"
#include "sysex/SysEx.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool aStation = CheckSysEx(data, size, Flavour::AStation);
  const bool kStation = CheckSysEx(data, size, Flavour::KStation);
  FUZZ_CHECK(CheckSysExAnyFlavour(data, size) == (aStation || kStation));
  if (!(aStation || kStation) || size < kSysExDataOffset) return 0;

  const Flavour flavour = aStation ? Flavour::AStation : Flavour::KStation;
  const Bytes input(data, data + size);
  const int bank = data[11], number = data[12];
  const int slot = SlotOfAddress(bank, number);
  FUZZ_CHECK(ProgramOfAddress(bank, number) == ProgramOfSlot(slot));
  AStation record;
  Bytes rebuilt;
  const Byte type = data[kSysExHeaderSize];
  if (type == CurrentSoundDump && size == kProgramDumpSize) {
    SetParams(record, data + kSysExDataOffset);
    rebuilt = CurrentSoundDumpMessage(record, flavour);
  } else if (type == ProgramDump && size == kProgramDumpSize && IsValidSlot(slot)) {
    SetParams(record, data + kSysExDataOffset);
    rebuilt = ProgramDumpMessage(record, ProgramOfSlot(slot), flavour);
    if (number < 100) FUZZ_CHECK(AddressOfSlot(slot) == (ProgramAddress{bank, number}));
  } else if (type == ProgramPairDump && size == kPairDumpSize && IsValidSlot(slot) &&
             IsValidSlot(slot + 1) && number % 2 == 0) {
    AStation second;
    SetParams(record, data + kSysExDataOffset);
    SetParams(second, data + kSysExDataOffset + kParamCount);
    rebuilt = ProgramPairDumpMessage(record, second, number, bank, flavour);
  } else if (type == GlobalsDump && size == kPairDumpSize) {
    GlobalsRecord globals;
    std::copy(data + kSysExDataOffset, data + kSysExDataOffset + kGlobalsSize, globals.bytes.begin());
    rebuilt = GlobalsDumpMessage(globals, flavour);
  } else {
    return 0;
  }
  FUZZ_CHECK(rebuilt.size() == size);
  bool sevenBit = true;
  for (std::size_t i = 1; i + 1 < size; ++i) sevenBit = sevenBit && data[i] < 0x80;
  // The builders mask data to seven bits and write the address bytes 8..12 from the type and
  // the program; compare where the input holds the same.
  if (sevenBit && std::equal(rebuilt.begin() + 8, rebuilt.begin() + 13, input.begin() + 8)) {
    FUZZ_CHECK(rebuilt == input);
  }
  return 0;
}
