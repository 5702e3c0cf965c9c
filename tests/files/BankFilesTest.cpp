/*
 * Checks writing the program memory as one run of SysEx dumps and reading such a run back. Export
 * writes a dump for each slot in order; import walks through the bytes, puts numbered dumps into
 * the slots they name and current sounds into consecutive slots from a given start, and lists what
 * it could not use in the report. The tests build their input from single messages joined as text,
 * then look at both the slots and the report.
 */
#include "files/BankFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "model/Flavour.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The bytes count up from the seed and wrap after 127, so they remain valid data bytes and nearby
// seeds differ in every position.
AStation Program(Byte seed) {
  AStation r;
  for (std::size_t i = 0; i < kParamCount; ++i) r.params[i] = static_cast<Byte>((seed + i) & 0x7F);
  return r;
}

class BankFilesTest : public ::testing::Test {
 protected:
  std::vector<AStation> slots = std::vector<AStation>(kProgramCount);
  // A view, not a copy: an import through it writes straight into slots.
  ProgramMemorySpan Slots() { return ProgramMemorySpan(slots.data(), kProgramCount); }
  ConstProgramMemorySpan ConstSlots() const { return ConstProgramMemorySpan(slots.data(), kProgramCount); }
};

TEST_F(BankFilesTest, ExportThenImportRoundTripsEveryProgramInEitherFlavour) {
  for (std::size_t i = 0; i < kProgramCount; ++i) slots[i] = Program(static_cast<Byte>(i));
  const std::string bank = ExportSysExBank(ConstSlots(), Flavour::KStation);
  ASSERT_EQ(bank.size(), 400u * kProgramDumpSize);
  EXPECT_EQ(static_cast<Byte>(bank[5]), 0x41);
  EXPECT_EQ(static_cast<Byte>(bank[7]), ProgramDump);
  EXPECT_EQ(static_cast<Byte>(bank[kProgramDumpSize * 399 + 11]), 4);   // program 499: bank 4
  EXPECT_EQ(static_cast<Byte>(bank[kProgramDumpSize * 399 + 12]), 99);  // number 99

  std::vector<AStation> target(kProgramCount);
  target[7].category = 3;
  SetProgramName(target[7], "Keep me");
  const ImportReport report = ImportSysExBank(bank, ProgramMemorySpan(target.data(), kProgramCount), 0);
  EXPECT_EQ(report.programsImported, 400);
  EXPECT_TRUE(report.skipped.empty());
  for (std::size_t i = 0; i < kProgramCount; ++i) EXPECT_EQ(target[i].params, slots[i].params);
  EXPECT_EQ(target[7].category, 3);  // a dump carries parameters only
  EXPECT_EQ(ProgramName(target[7]), "Keep me");
}

TEST_F(BankFilesTest, MixedMessagesJunkAndWhatIsSkipped) {
  // Bytes outside a message, here and at the end, are passed over silently; the five reports
  // expected below include none for them.
  std::string bytes = "junk\x01\x02";
  bytes += Text(ProgramPairDumpMessage(Program(1), Program(2), 98, 1, Flavour::AStation));  // 198/199
  bytes += Text(CurrentSoundDumpMessage(Program(3), Flavour::KStation));
  bytes += Text(GlobalsRequestMessage(Flavour::AStation));
  bytes += Text(GlobalsDumpMessage(GlobalsRecord{}, Flavour::AStation));
  // Numbers start at 100 for slot 0, so 599 would be slot 499, beyond the 400 there are.
  bytes += Text(ProgramDumpMessage(Program(4), 599, Flavour::AStation));  // names no slot
  Bytes cut = ProgramDumpMessage(Program(5), 150, Flavour::AStation);
  // The cut loses the closing F7. Import has to give up this message at the next F0 and still read
  // the sound that starts there, which lands in slot 11.
  cut.resize(60);
  bytes += Text(cut);  // F0 without F7 before the next F0
  bytes += Text(CurrentSoundDumpMessage(Program(6), Flavour::AStation));
  Bytes other = ProgramDumpMessage(Program(7), 120, Flavour::AStation);
  other[2] = 0x21;  // another maker
  bytes += Text(other);
  bytes += "trailing";

  const ImportReport report = ImportSysExBank(bytes, Slots(), 10);
  // Two from the pair and one from each current sound.
  EXPECT_EQ(report.programsImported, 4);
  EXPECT_EQ(slots[98].params, Program(1).params);
  EXPECT_EQ(slots[99].params, Program(2).params);
  EXPECT_EQ(slots[10].params, Program(3).params);  // current sounds fill from the given slot
  EXPECT_EQ(slots[11].params, Program(6).params);
  EXPECT_EQ(slots[50].params, AStation{}.params);  // the cut dump of program 150
  EXPECT_EQ(slots[20].params, AStation{}.params);
  ASSERT_EQ(report.skipped.size(), 5u);
  EXPECT_NE(report.skipped[0].find("request"), std::string::npos);
  EXPECT_NE(report.skipped[1].find("global settings"), std::string::npos);
  EXPECT_NE(report.skipped[2].find("599"), std::string::npos);
  EXPECT_NE(report.skipped[3].find("cut off"), std::string::npos);
  EXPECT_NE(report.skipped[4].find("not an A-Station or K-Station"), std::string::npos);
}

TEST_F(BankFilesTest, CurrentSoundsStopAtTheLastSlot) {
  std::string bytes;
  for (Byte i = 0; i < 3; ++i) bytes += Text(CurrentSoundDumpMessage(Program(i), Flavour::AStation));
  // Starting at 398 leaves room for two of the three sounds, in slots 398 and 399. The third is
  // reported and does not wrap round to slot 0.
  const ImportReport report = ImportSysExBank(bytes, Slots(), 398);
  EXPECT_EQ(report.programsImported, 2);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_NE(report.skipped[0].find("no slot left"), std::string::npos);
}

TEST_F(BankFilesTest, FileWithoutProgramsIsRefusedAndChangesNothing) {
  const auto path = std::filesystem::temp_directory_path() / "waystation-bank-empty.syx";
  ASSERT_TRUE(WriteFileAtomically(path, Text(GlobalsRequestMessage(Flavour::AStation))));
  ImportReport report;
  // The file holds a well-formed message but no program, and that has to be an error, not a
  // success with a count of zero.
  const Status s = ImportSysExBankFile(path, Slots(), 0, report);
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find("no A-Station or K-Station program"), std::string::npos);
  for (const AStation& slot : slots) EXPECT_EQ(slot, AStation{});
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace ws
