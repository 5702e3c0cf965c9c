/*
 * Feeds byte streams to the SysEx assembler and checks the messages it puts together, how many it
 * rejects and how many bytes it counts. Pieces may split or join messages at any point, because
 * the assembler keeps its state from one call of Feed to the next. Messages of up to 512 bytes
 * pass, and a longer or interrupted one is dropped whole and counted once.
 */
#include "midi/SysExAssembler.h"
#include "sysex/SysEx.h"

#include <gtest/gtest.h>

#include <vector>

namespace ws {
namespace {

using Messages = std::vector<Bytes>;

// Uses a new assembler for each call, so no half message is carried from one case to the next. The
// handler receives a view of the bytes and copies them into the result.
Messages Assemble(const std::vector<Bytes>& pieces, std::size_t* sysExBytes = nullptr,
                  std::uint64_t* rejected = nullptr) {
  Messages out;
  SysExAssembler assembler([&](std::span<const Byte> m) { out.emplace_back(m.begin(), m.end()); });
  std::size_t counted = 0;
  for (const Bytes& piece : pieces) counted += assembler.Feed(piece);
  if (sysExBytes) *sysExBytes = counted;
  if (rejected) *rejected = assembler.Rejected();
  return out;
}

// Needs a length of at least 2, since the first and last bytes become F0 and F7; the filler stays
// below 0x80 and so counts as data.
Bytes LongMessage(std::size_t length) {
  Bytes m(length, 0x11);
  m.front() = 0xF0;
  m.back() = 0xF7;
  return m;
}

TEST(SysExAssembler, TableOfStreams) {
  const Bytes a = {0xF0, 0x01, 0x02, 0xF7};
  const Bytes b = {0xF0, 0x05, 0xF7};
  const Bytes long600 = LongMessage(600);
  struct Case {
    const char* what;
    std::vector<Bytes> pieces;
    Messages expected;
    std::uint64_t rejected;
  };
  // After a note on has broken a message, the bytes left up to F7 belong to none, so the count
  // stays at 1. The 600-byte case fills the limit exactly with its first piece and is rejected
  // once, not once for each piece.
  const Case cases[] = {
      {"whole", {a}, {a}, 0},
      {"two in one piece", {{0xF0, 0x01, 0x02, 0xF7, 0xF0, 0x05, 0xF7}}, {a, b}, 0},
      {"in pieces", {{0xF0, 0x01}, {0x02}, {0xF7}}, {a}, 0},
      {"realtime bytes inside are dropped", {{0xF0, 0xF8, 0x01, 0xFE, 0x02, 0xFF, 0xF7}}, {a}, 0},
      {"a note on inside breaks it", {{0xF0, 0x01, 0x90, 0x3C, 0x40, 0x02, 0xF7}, b}, {b}, 1},
      {"F0 inside restarts", {{0xF0, 0x01, 0xF0, 0x01, 0x02, 0xF7}}, {a}, 1},
      {"short messages and stray bytes are no message", {{0x90, 0x3C, 0x40, 0x01, 0xF7}}, {}, 0},
      {"exactly 512 bytes", {LongMessage(512)}, {LongMessage(512)}, 0},
      {"513 bytes are rejected", {LongMessage(513), b}, {b}, 1},
      {"600 bytes in pieces of 512 and 88",
       {Bytes(long600.begin(), long600.begin() + 512), Bytes(long600.begin() + 512, long600.end())},
       {},
       1},
  };
  for (const Case& c : cases) {
    std::uint64_t rejected = 0;
    EXPECT_EQ(Assemble(c.pieces, nullptr, &rejected), c.expected) << c.what;
    EXPECT_EQ(rejected, c.rejected) << c.what;
  }
}

TEST(SysExAssembler, CountsSysExBytesAsActivityButNotRealtimeOrShortMessages) {
  std::size_t counted = 0;
  // The data bytes 0x3C and 0x40 belong to the note on and are not counted either.
  Assemble({{0xFE, 0xF8, 0x90, 0x3C, 0x40}}, &counted);
  EXPECT_EQ(counted, 0u);
  Assemble({{0xF0, 0x00, 0x20}}, &counted);  // a message still arriving counts
  EXPECT_EQ(counted, 3u);
}

}  // namespace
}  // namespace ws
