// The SysEx assembler fed the bytes in pieces whose size the first byte chooses, as drivers
// deliver them: every message it hands on is whole, and the pieces do not change the outcome.
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "midi/SysExAssembler.h"

namespace {

struct Assembled {
  std::vector<std::vector<ws::Byte>> messages;
  std::size_t sysExBytes = 0;
  std::uint64_t rejected = 0;
};

Assembled Assemble(std::span<const ws::Byte> bytes, std::size_t piece) {
  Assembled out;
  ws::SysExAssembler assembler([&](std::span<const ws::Byte> m) {
    FUZZ_CHECK(m.size() >= 2 && m.size() <= ws::SysExAssembler::kMaxMessage);
    FUZZ_CHECK(m.front() == 0xF0 && m.back() == 0xF7);
    for (std::size_t i = 1; i + 1 < m.size(); ++i) FUZZ_CHECK(m[i] < 0x80);
    out.messages.emplace_back(m.begin(), m.end());
  });
  while (!bytes.empty()) {
    const std::size_t n = std::min(piece, bytes.size());
    out.sysExBytes += assembler.Feed(bytes.first(n));
    bytes = bytes.subspan(n);
  }
  out.rejected = assembler.Rejected();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const ws::Byte> bytes(data + 1, size - 1);
  const Assembled inPieces = Assemble(bytes, data[0] % 64 + 1);
  const Assembled atOnce = Assemble(bytes, bytes.size() + 1);
  FUZZ_CHECK(inPieces.messages == atOnce.messages);
  FUZZ_CHECK(inPieces.sysExBytes == atOnce.sysExBytes);
  FUZZ_CHECK(inPieces.rejected == atOnce.rejected);
  return 0;
}
