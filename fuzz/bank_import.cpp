// Bank import from a file: the first byte picks the first free slot for current-sound dumps, the
// rest is the file. Reading the file gives the same report as importing its bytes, and every
// message found is either imported (one or two programs) or named in the report.
#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "files/BankFiles.h"
#include "sysex/SysEx.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int firstFree = data[0] % 128 * 4;  // 0..508: past the last slot too
  const std::string_view bytes = fuzz::Text(data + 1, size - 1);
  std::vector<AStation> fromFile(kProgramCount), fromBytes(kProgramCount);
  ImportReport report;
  const Status s = ImportSysExBankFile(fuzz::ScratchFile("Fuzzed.syx", bytes),
                                       ProgramMemorySpan(fromFile.data(), kProgramCount), firstFree, report);
  const ImportReport direct = ImportSysExBank(bytes, ProgramMemorySpan(fromBytes.data(), kProgramCount), firstFree);
  FUZZ_CHECK(bool(s) == (direct.programsImported > 0));
  if (s) {
    FUZZ_CHECK(report.programsImported == direct.programsImported);
    FUZZ_CHECK(report.skipped == direct.skipped);
  }
  FUZZ_CHECK(fromFile == fromBytes);
  const auto messages = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\xF0'));
  FUZZ_CHECK(direct.skipped.size() <= messages);
  const std::size_t imported = messages - direct.skipped.size();  // one or two programs each
  const auto programs = static_cast<std::size_t>(direct.programsImported);
  FUZZ_CHECK(programs >= imported && programs <= 2 * imported);
  return 0;
}
