// The native program file loader: a refused file changes nothing; a loaded one is the file's
// first 256 bytes, written back byte for byte.
#include <algorithm>

#include "FuzzSupport.h"
#include "files/ProgramFiles.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AStation record;
  record.params.fill(0x44);
  const AStation before = record;
  if (!LoadNativeProgramFile(fuzz::ScratchFile("Fuzzed.vxp", fuzz::Text(data, size)), record)) {
    FUZZ_CHECK(size < kProgramRecordSize);
    FUZZ_CHECK(record == before);
    return 0;
  }
  const auto written = ProgramRecordBytes(record);
  FUZZ_CHECK(std::equal(written.begin(), written.end(), data));
  return 0;
}
