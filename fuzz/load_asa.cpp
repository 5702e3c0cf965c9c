// The library file loader: a refused file changes nothing; a loaded one is written back as the
// same globals and 400 records (the header is not compared, extra bytes are ignored).
#include <vector>

#include "FuzzSupport.h"
#include "files/ProgramFiles.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  GlobalsRecord globals;
  globals.bytes.fill(9);
  std::vector<AStation> slots(kProgramCount);
  for (AStation& slot : slots) slot.params.fill(0x44);
  const std::vector<AStation> before = slots;
  const std::string_view bytes = fuzz::Text(data, size);
  if (!LoadLibraryFile(fuzz::ScratchFile("Fuzzed.asa", bytes), globals,
                       ProgramMemorySpan(slots.data(), kProgramCount))) {
    FUZZ_CHECK(size < kLibraryFileSize);
    FUZZ_CHECK(slots == before);
    for (Byte b : globals.bytes) FUZZ_CHECK(b == 9);
    return 0;
  }
  const std::string written = SerializeLibrary(globals, ConstProgramMemorySpan(slots.data(), kProgramCount));
  FUZZ_CHECK(written.size() == kLibraryFileSize);
  FUZZ_CHECK(written.substr(kLibraryHeaderSize) ==
             bytes.substr(kLibraryHeaderSize, kLibraryFileSize - kLibraryHeaderSize));
  return 0;
}
