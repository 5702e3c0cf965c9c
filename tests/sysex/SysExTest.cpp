/*
 * Checks the SysEx codec that packs sounds and globals into MIDI messages and recognises them
 * again. Small helpers assemble the expected messages from literal header bytes and plain records,
 * and the tests compare these with what the builders return, byte for byte. The tests go from
 * framing and program numbering through requests and dumps to the acceptance check and the
 * splitting of a byte stream. Most cases run for both flavours, whose messages differ in the
 * device byte. One test changes the editor flavour, which is shared state, and puts it back at its
 * end.
 */
#include "sysex/SysEx.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Flavour.h"
#include "sysex/SysExStream.h"

namespace ws {
namespace {

constexpr Flavour kA = Flavour::AStation;
constexpr Flavour kK = Flavour::KStation;

// The seven bytes before every body, written out as literals so that the expected messages do not
// rest on BuildSysExHeader. The device byte at offset 5 is the one that tells the flavours apart:
// 0x40 for the A-Station, 0x41 for the K-Station.
Bytes Header(Byte device) { return {0xF0, 0x00, 0x20, 0x29, 0x01, device, 0x7F}; }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A record whose parameters count up from `seed` and wrap at 128, so Program(3) starts 3, 4 and
// ends 0, 1, 2. Neighbouring bytes differ, and so do records of different seeds, which makes a
// shifted or swapped block show. The name and category are set too, but the expected dumps hold
// the parameters alone, so either one leaking into a message fails the comparison.
AStation Program(int seed) {
  AStation r;
  SetProgramName(r, "never sent");
  r.category = 7;
  for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>((seed + i) & 0x7F);
  return r;
}

Bytes Params(const AStation& r) { return Bytes(r.params.begin(), r.params.end()); }

TEST(SysExFrame, HeaderAndEndForEachFlavour) {
  for (auto [flavour, device] : {std::pair{kA, 0x40}, {kK, 0x41}}) {
    SCOPED_TRACE(FlavourLetter(flavour));
    // The buffer starts with a byte of its own: both calls must append after it and return the
    // whole buffer's length, 1 + 7 = 8 and then 9, not the number of bytes they added.
    Bytes b = {0x11};
    EXPECT_EQ(BuildSysExHeader(b, flavour), 8u);
    EXPECT_EQ(AppendSysExEnd(b), 9u);
    EXPECT_EQ(b, Concat({{0x11}, Header(static_cast<Byte>(device)), {0xF7}}));
  }
  // A six-byte body gives 14 bytes, 134 give 142, 262 give 270.
  for (auto [body, total] : {std::pair{6u, 14u}, {134u, 142u}, {262u, 270u}}) {
    // Framing adds 8 bytes, the seven of the header and the closing F7.
    EXPECT_EQ(FrameSysEx(Bytes(body, 0x01), kK).size(), total);
  }
}

// Program numbers on the wire and the slots they name.
TEST(SysExNumbering, ProgramNumbersTravelAsBankAndNumberWithinIt) {
  struct Case {
    int program, bank, number;
  };
  // Programs run from 100 to 499: the hundreds are the bank, the rest the number within it.
  // Program 257 is bank 2, number 57, and slot 157. The cases take both ends of the range and the
  // step from 199 to 200, where the bank changes.
  for (const Case c : {Case{100, 1, 0}, Case{199, 1, 99}, Case{200, 2, 0}, Case{257, 2, 57},
                       Case{318, 3, 18}, Case{499, 4, 99}}) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(AddressOfProgram(c.program), (ProgramAddress{c.bank, c.number}));
    EXPECT_EQ(ProgramOfAddress(c.bank, c.number), c.program);
    const int slot = c.program - 100;
    EXPECT_EQ(AddressOfSlot(slot), (ProgramAddress{c.bank, c.number}));
    EXPECT_EQ(SlotOfAddress(c.bank, c.number), slot);
    EXPECT_EQ(ProgramOfSlot(slot), c.program);
    EXPECT_EQ(SlotOfProgram(c.program), slot);
    EXPECT_TRUE(IsValidSlot(slot));
    const Bytes request = ProgramRequestMessage(c.program, kA);
    // Offsets 11 and 12 are the last two of the six body bytes that follow the seven-byte header.
    EXPECT_EQ(request[11], c.bank);
    EXPECT_EQ(request[12], c.number);
  }
  EXPECT_FALSE(IsValidSlot(-1));
  EXPECT_FALSE(IsValidSlot(400));
  // The conversion does not check its range: (5 - 1) * 100 + 0 gives 400, which IsValidSlot
  // refuses. Whoever takes an address from outside has to make that second call.
  EXPECT_EQ(SlotOfAddress(5, 0), 400);  // a bank the device does not have names no slot
}

TEST(SysExRequests, ExactBytesInBothFlavours) {
  struct Case {
    const char* what;
    Bytes message;
    Bytes body;  // from offset 7
  };
  for (auto [flavour, device] : {std::pair{kA, Byte{0x40}}, {kK, Byte{0x41}}}) {
    // A pair request names the even program of the two, so 57 (0x39) goes out as 56 (0x38), while
    // 98 (0x62) is even already and stays. The pair builders take the number first and the bank
    // second, the reverse of SlotOfAddress and ProgramOfAddress.
    const Case cases[] = {
        {"current sound", CurrentSoundRequestMessage(flavour), {0x40, 0x00, 0x08, 0x06, 0x00, 0x00}},
        {"program 257", ProgramRequestMessage(257, flavour), {0x41, 0x00, 0x08, 0x06, 0x02, 0x39}},
        {"program 100", ProgramRequestMessage(100, flavour), {0x41, 0x00, 0x08, 0x06, 0x01, 0x00}},
        {"pair 57 clears the low bit", ProgramPairRequestMessage(57, 1, flavour),
         {0x42, 0x00, 0x08, 0x06, 0x01, 0x38}},
        {"pair 98 of bank 4", ProgramPairRequestMessage(98, 4, flavour),
         {0x42, 0x00, 0x08, 0x06, 0x04, 0x62}},
        {"globals", GlobalsRequestMessage(flavour), {0x43, 0x00, 0x08, 0x06, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " flavour " + std::string(1, FlavourLetter(flavour)));
      EXPECT_EQ(c.message.size(), kRequestSize);
      EXPECT_EQ(c.message, Concat({Header(device), c.body, {0xF7}}));
    }
  }
  // "Get Program nr" at 257 for the A-Station.
  EXPECT_EQ(ProgramRequestMessage(257, kA),
            (Bytes{0xF0, 0x00, 0x20, 0x29, 0x01, 0x40, 0x7F, 0x41, 0x00, 0x08, 0x06, 0x02, 0x39, 0xF7}));
  // The body builders give the same six bytes without header and F7, and take no flavour because
  // nothing in the body depends on it.
  EXPECT_EQ(ProgramRequestBody(57, 2), (Bytes{0x41, 0x00, 0x08, 0x06, 0x02, 0x39}));
  EXPECT_EQ(ProgramPairRequestBody(57, 1)[5], 56);
  EXPECT_EQ(CurrentSoundRequestBody(), (Bytes{0x40, 0x00, 0x08, 0x06, 0x00, 0x00}));
  EXPECT_EQ(GlobalsRequestBody(), (Bytes{0x43, 0x00, 0x08, 0x06, 0x00, 0x00}));
}

TEST(SysExDumps, ExactBytesInBothFlavours) {
  const AStation first = Program(3), second = Program(90);
  GlobalsRecord globals;
  for (std::size_t i = 0; i < kGlobalsSize; ++i) globals.bytes[i] = static_cast<Byte>((i * 5) & 0x7F);
  const Bytes globalBytes(globals.bytes.begin(), globals.bytes.end());
  for (auto [flavour, device] : {std::pair{kA, Byte{0x40}}, {kK, Byte{0x41}}}) {
    struct Case {
      const char* what;
      Bytes message;
      Bytes expected;
    };
    // In a program or pair dump the bank stands twice, at body offsets 1 and 4, with the number
    // after the second: program 318 gives 0x03, then 0x03 0x12. Two different records go into a
    // pair, so the test also fixes their order.
    const Case cases[] = {
        {"current sound", CurrentSoundDumpMessage(first, flavour),
         Concat({Header(device), {0x00, 0x00, 0x08, 0x06, 0x00, 0x00}, Params(first), {0xF7}})},
        {"program 318", ProgramDumpMessage(first, 318, flavour),
         Concat({Header(device), {0x01, 0x03, 0x08, 0x06, 0x03, 0x12}, Params(first), {0xF7}})},
        {"program 100", ProgramDumpMessage(second, 100, flavour),
         Concat({Header(device), {0x01, 0x01, 0x08, 0x06, 0x01, 0x00}, Params(second), {0xF7}})},
        {"pair 172/173", ProgramPairDumpMessage(first, second, 72, 1, flavour),
         Concat({Header(device), {0x02, 0x01, 0x08, 0x06, 0x01, 0x48}, Params(first),
                 Params(second), {0xF7}})},
        {"pair 498/499", ProgramPairDumpMessage(first, second, 98, 4, flavour),
         Concat({Header(device), {0x02, 0x04, 0x08, 0x06, 0x04, 0x62}, Params(first),
                 Params(second), {0xF7}})},
        {"globals", GlobalsDumpMessage(globals, flavour),
         Concat({Header(device), {0x03, 0x00, 0x08, 0x06, 0x00, 0x00}, globalBytes, {0xF7}})},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " flavour " + std::string(1, FlavourLetter(flavour)));
      EXPECT_EQ(c.message, c.expected);
      EXPECT_TRUE(CheckSysEx(c.message.data(), c.message.size(), flavour));
    }
    EXPECT_EQ(CurrentSoundDumpMessage(first, flavour).size(), kProgramDumpSize);
    EXPECT_EQ(ProgramPairDumpMessage(first, second, 0, 1, flavour).size(), kPairDumpSize);
    // Globals and a program pair have the same length, so size cannot tell them apart; the byte at
    // offset 7 does, 0x03 against 0x02.
    EXPECT_EQ(GlobalsDumpMessage(globals, flavour).size(), kPairDumpSize);
  }
}

TEST(SysExDumps, BuildersAppendBodiesAndReturnTheLength) {
  const AStation r = Program(1);
  Bytes buffer = {0xAA};
  EXPECT_EQ(BuildCurrentSoundDump(r, buffer), 1 + 134u);
  // Each builder returns the length of everything in the buffer so far. A program body is 6 + 128
  // = 134 bytes, a pair or globals body 6 + 256 = 262.
  EXPECT_EQ(BuildProgramDump(r, buffer, 57, 2), 1 + 2 * 134u);
  EXPECT_EQ(BuildProgramPairDump(r, r, buffer, 0, 3), 1 + 2 * 134u + 262u);
  EXPECT_EQ(BuildGlobalsDump(GlobalsRecord{}, buffer), 1 + 2 * 134u + 2 * 262u);
  EXPECT_EQ(buffer[0], 0xAA);
  // The second body starts at 1 + 134 = 135, right behind the first, with no header or F7 between
  // them.
  EXPECT_EQ(Bytes(buffer.begin() + 135, buffer.begin() + 141),
            (Bytes{0x01, 0x02, 0x08, 0x06, 0x02, 0x39}));
}

// A byte above 127 inside a message would end it on the cable: every dump masks to 7 bits.
TEST(SysExDumps, DataBytesAbove127AreMaskedTo7Bits) {
  AStation r;
  r.params.fill(0xFF);
  r.params[0] = 0x80;
  r.params[71] = 0xC5;
  GlobalsRecord g;
  g.bytes.fill(0xFF);
  const Bytes messages[] = {CurrentSoundDumpMessage(r, kA), ProgramDumpMessage(r, 499, kK),
                            ProgramPairDumpMessage(r, r, 0, 1, kA), GlobalsDumpMessage(g, kK)};
  for (const Bytes& m : messages) {
    SCOPED_TRACE(static_cast<int>(m[7]));
    // Leaves out the first and last byte, F0 and F7, the two that must be above 127.
    for (std::size_t i = 1; i + 1 < m.size(); ++i) ASSERT_LE(m[i], 0x7F) << "offset " << i;
    EXPECT_EQ(m.back(), 0xF7);
  }
  // Data starts at offset 13, after 7 header and 6 body bytes. Masking drops the top bit and does
  // not clamp: 0x80 becomes 0x00, 0xC5 becomes 0x45 and 0xFF becomes 0x7F.
  EXPECT_EQ(messages[0][13], 0x00);
  EXPECT_EQ(messages[0][13 + 71], 0x45);
  EXPECT_EQ(messages[0][14], 0x7F);
}

TEST(SysExCheck, AcceptanceTable) {
  const AStation r = Program(0);
  const Bytes dumpA = CurrentSoundDumpMessage(r, kA);
  const Bytes dumpK = CurrentSoundDumpMessage(r, kK);
  Bytes noEnd = dumpA;
  noEnd.back() = 0x00;
  Bytes longer = ProgramPairDumpMessage(r, r, 0, 1, kA);
  // Goes in before the F7, so the message stays well formed at 270 + 300 bytes. It is accepted
  // whole, as the check demands no known dump size; its first 512 bytes end in 0x10 and are
  // refused.
  longer.insert(longer.end() - 1, 300, 0x10);  // 570 bytes in all
  const Bytes prefix512(longer.begin(), longer.begin() + 512);
  Bytes notF0 = dumpA;
  notF0[0] = 0xF1;
  const Bytes piece(dumpA.begin() + 7, dumpA.end());  // the rest of a message, F7 last
  Bytes wrongMaker = dumpA;
  wrongMaker[3] = 0x2A;
  Bytes cut7 = Header(0x40);
  Bytes cut7End = cut7;
  cut7End.back() = 0xF7;  // seven bytes ending in F7: the header is wrong at offset 6
  const Bytes headerEnd = Concat({Header(0x40), {0xF7}});
  const Bytes headerEndK = Concat({Header(0x41), {0xF7}});
  const Bytes oneF7 = {0xF7};

  struct Case {
    const char* what;
    const Bytes* bytes;
    // The cut cases pass the full buffer with a smaller length, so the F7 is still in memory
    // behind the end; a check that looked past `length` would wrongly accept them.
    std::size_t length;  // may be shorter than the bytes
    bool a, k, any;
  };
  const Case cases[] = {
      {"complete A-Station dump", &dumpA, dumpA.size(), true, false, true},
      {"complete K-Station dump", &dumpK, dumpK.size(), false, true, true},
      {"missing F7", &noEnd, noEnd.size(), false, false, false},
      {"cut before its F7", &dumpA, dumpA.size() - 1, false, false, false},
      {"cut to 7 bytes", &dumpA, 7, false, false, false},
      {"cut to 1 byte", &dumpA, 1, false, false, false},
      {"empty", &dumpA, 0, false, false, false},
      {"header then F7", &headerEnd, headerEnd.size(), true, false, true},
      {"K header then F7", &headerEndK, headerEndK.size(), false, true, true},
      {"seven bytes ending in F7", &cut7End, cut7End.size(), false, false, false},
      {"a lone F7", &oneF7, 1, false, false, false},
      {"not starting with F0", &notF0, notF0.size(), false, false, false},
      {"a piece from the middle", &piece, piece.size(), false, false, false},
      {"another maker", &wrongMaker, wrongMaker.size(), false, false, false},
      {"first 512 bytes of a longer message", &prefix512, prefix512.size(), false, false, false},
      {"the longer message whole", &longer, longer.size(), true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Byte* data = c.bytes->data();
    EXPECT_EQ(CheckSysEx(data, c.length, kA), c.a);
    EXPECT_EQ(CheckSysEx(data, c.length, kK), c.k);
    EXPECT_EQ(CheckSysExAnyFlavour(data, c.length), c.any);
  }
  EXPECT_FALSE(CheckSysEx(nullptr, 0, kA));
  EXPECT_FALSE(CheckSysExAnyFlavour(nullptr, 0));
}

TEST(SysExCheck, UsesTheEditorFlavour) {
  // The editor flavour outlives this test, so it is kept here and restored on the last line. The
  // checks between are EXPECTs, which carry on after a failure, so the restore is still reached.
  const std::optional<Flavour> saved = EditorFlavour();
  const Bytes dumpA = CurrentSoundDumpMessage(Program(0), kA);
  SetEditorFlavour(kK);
  EXPECT_FALSE(CheckSysEx(dumpA.data(), dumpA.size(), EngineFlavour()));
  SetEditorFlavour(kA);
  EXPECT_TRUE(CheckSysEx(dumpA.data(), dumpA.size(), EngineFlavour()));
  SetEditorFlavour(std::nullopt);  // none chosen: the engine serves the A-Station
  EXPECT_TRUE(CheckSysEx(dumpA.data(), dumpA.size(), EngineFlavour()));
  SetEditorFlavour(saved);
}

// Each piece starts at an F0; a piece without F7 ends where the next F0 starts or the stream ends.
TEST(SysExStream, SplitsIntoWholeAndCutPieces) {
  struct Piece {
    std::size_t offset, length;
    bool complete;
  };
  struct Case {
    const char* what;
    Bytes stream;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"no F0", {0x01, 0xF7, 0x02}, {}},
      {"two whole", {0xF0, 0x01, 0xF7, 0xF0, 0xF7}, {{0, 3, true}, {3, 2, true}}},
      {"bytes outside", {0x05, 0xF0, 0x01, 0xF7, 0x06, 0x07, 0xF0, 0xF7, 0x08}, {{1, 3, true}, {6, 2, true}}},
      {"cut by the next F0", {0xF0, 0x01, 0x02, 0xF0, 0x03, 0xF7}, {{0, 3, false}, {3, 3, true}}},
      {"cut by the end", {0xF0, 0x01, 0xF7, 0xF0, 0x02}, {{0, 3, true}, {3, 2, false}}},
      {"lone F0 last", {0xF0}, {{0, 1, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SysExPiece> pieces = SplitSysExStream(c.stream);
    // Stops the test on a wrong count, since the loop below indexes both lists with the same `i`.
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(pieces[i].offset, c.pieces[i].offset);
      // Comparing addresses, not content, shows that a piece points into the stream and is no
      // copy: it is valid only as long as the stream's bytes stay where they are.
      EXPECT_EQ(pieces[i].bytes.data(), c.stream.data() + c.pieces[i].offset);
      EXPECT_EQ(pieces[i].bytes.size(), c.pieces[i].length);
      EXPECT_EQ(pieces[i].complete, c.pieces[i].complete);
    }
  }
}

}  // namespace
}  // namespace ws
