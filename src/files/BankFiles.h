#pragma once
// SysEx bank files: any number of program, pair or current-sound dumps of either device in one
// .syx file, as SysEx tools and other librarians store them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/ProgramFiles.h"

namespace ws {

struct ImportReport {
  int programsImported = 0;
  std::vector<std::string> skipped;  // one line per message that was not imported
};

// Imports every program the bytes hold: program and pair dumps into the slots they name,
// current-sound dumps into consecutive slots from firstFreeSlot on (stopping at the last slot).
// Only parameters change, as with a dump from the synthesizer: names and categories stay.
// Bytes outside messages are skipped.
ImportReport ImportSysExBank(std::string_view bytes, ProgramMemorySpan slots, int firstFreeSlot);
Status ImportSysExBankFile(const std::filesystem::path& path, ProgramMemorySpan slots,
                           int firstFreeSlot, ImportReport& report);

// All 400 slots as 400 program dumps of the flavour, one after the other.
std::string ExportSysExBank(ConstProgramMemorySpan slots, Flavour flavour);
Status ExportSysExBankFile(const std::filesystem::path& path, ConstProgramMemorySpan slots, Flavour flavour);

}  // namespace ws
