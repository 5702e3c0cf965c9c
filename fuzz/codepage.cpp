// Name conversion: every Windows-1252 name round-trips through UTF-8, any UTF-8 (or not) converts
// without growing, and a stored program name keeps its terminating zero.
#include "FuzzSupport.h"
#include "model/AStation.h"
#include "model/Codepage.h"

using namespace ws;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  FUZZ_CHECK(Utf8ToCp1252(Cp1252ToUtf8(text)) == text);
  const std::string narrowed = Utf8ToCp1252(text);
  FUZZ_CHECK(narrowed.size() <= text.size());
  FUZZ_CHECK(Utf8ToCp1252(Cp1252ToUtf8(narrowed)) == narrowed);
  AStation record;
  SetProgramName(record, text);
  FUZZ_CHECK(record.name[kNameMaxLength] == 0);
  const std::string name = ProgramName(record);
  FUZZ_CHECK(Utf8ToCp1252(name).size() <= kNameMaxLength);
  return 0;
}
