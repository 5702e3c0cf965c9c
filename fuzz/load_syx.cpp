// The SysEx program file loader: a refused file changes nothing; a loaded one gives the slot
// the file's 128 parameter bytes and keeps its category and reserved area.
#include <algorithm>

#include "FuzzSupport.h"
#include "files/ProgramFiles.h"
#include "sysex/SysEx.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AStation slot;
  SetProgramName(slot, "Old");
  slot.reserved.fill(0x33);
  slot.category = 5;
  slot.params.fill(0x44);
  const AStation before = slot;
  if (!LoadSysExProgramFile(fuzz::ScratchFile("Fuzzed.syx", fuzz::Text(data, size)), slot)) {
    FUZZ_CHECK(slot == before);
    return 0;
  }
  FUZZ_CHECK(size == kProgramDumpSize);
  FUZZ_CHECK(std::equal(slot.params.begin(), slot.params.end(), data + kSysExDataOffset));
  FUZZ_CHECK(slot.category == before.category && slot.reserved == before.reserved);
  FUZZ_CHECK(ProgramName(slot) == "Fuzzed");
  return 0;
}
