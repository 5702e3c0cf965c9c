/*
 * Checks the table kProgramFields, which ties each editor control to a byte and a run of bits in a
 * program record, and the two functions that work by it. DecodeProgram turns a record into shown
 * values, and EncodeProgram writes such values over an existing record, keeping from it what no
 * control stores. Most cases build a record, decode it, perhaps edit a control, encode, and then
 * compare bytes or decode once more. The expected positions, ranges and texts are written out here
 * apart from the table, so a wrong row shows up as a disagreement.
 */
#include "model/ParameterMap.h"
#include "sysex/SysEx.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/Categories.h"

namespace ws {
namespace {

// Find answers -1 for an unknown name, which as a std::size_t would be a huge index. Throwing
// makes a misspelt control fail its test with the name in the message.
std::size_t Row(std::string_view control) {
  const int i = kProgramFields.Find(control);
  if (i < 0) throw std::out_of_range("no row for " + std::string(control));
  return static_cast<std::size_t>(i);
}

// Returns the table's own row and not a copy: the name test compares addresses to tell that a
// lookup found the very same row.
const ParamField& Field(std::string_view control) { return kProgramFields[Row(control)]; }

std::string Shown(const ProgramControls& c, std::string_view control) {
  return ShownText(Field(control), c.values[Row(control)]);
}

// The controls whose shown values differ, as "control: a != b" lines; empty when equal.
std::string Differences(const ProgramControls& a, const ProgramControls& b) {
  std::string out;
  if (a.name != b.name) out += "name: " + a.name + " != " + b.name + "\n";
  if (a.category != b.category) out += "category\n";
  const auto& map = kProgramFields;
  for (std::size_t i = 0; i < map.size(); ++i) {
    // Values lie in the order of the table's rows, so one index serves both the value and its
    // control's name.
    if (a.values[i] != b.values[i]) {
      out += std::string(map[i].control) + ": " + std::to_string(a.values[i]) +
             " != " + std::to_string(b.values[i]) + "\n";
    }
  }
  return out;
}

// A set, because packed fields share a byte. Bytes missing from it have no control, and
// EncodeProgram must leave them as they were.
std::set<int> CoveredBytes() {
  std::set<int> bytes;
  for (const ParamField& f : kProgramFields) bytes.insert(f.byte);
  return bytes;
}

// Builds a record from {byte, value} pairs; bytes not named stay zero. The position is not
// checked, so it must be below kParamCount, and only the low eight bits of a value are kept.
AStation WithParams(std::initializer_list<std::pair<int, int>> bytes) {
  AStation r;
  for (auto [at, value] : bytes) r.params[static_cast<std::size_t>(at)] = static_cast<Byte>(value);
  return r;
}

// Three records to store over: all bits clear, mixed, and all seven data bits set, so a store that
// wrongly sets or clears a neighbour's bits shows on one of them. The mixed one starts 11, 48, 85,
// 122, 31; as 37 is odd, no two bytes within 128 positions are equal. Callers also pick records by
// index, so the order matters.
std::vector<AStation> Backgrounds() {
  AStation pattern, full;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    pattern.params[i] = static_cast<Byte>((i * 37 + 11) & 0x7F);
    full.params[i] = 0x7F;
  }
  return {AStation{}, pattern, full};
}

// Every value a control can take comes back after storing, and storing it changes no other
// control, not even another field of the same packed byte.
TEST(ParameterMap, EveryRowRoundTripsItsWholeRange) {
  const auto& map = kProgramFields;
  for (const AStation& background : Backgrounds()) {
    const ProgramControls shown = DecodeProgram(background);
    for (std::size_t i = 0; i < map.size(); ++i) {
      const ParamField& f = map[i];
      for (int v = f.minimum; v <= f.maximum; ++v) {
        // Byte 1 serves as the background's label: 0, 48 or 127.
        SCOPED_TRACE(std::string(f.control) + " = " + std::to_string(v) + " over background " +
                     std::to_string(background.params[1]));
        ProgramControls edited = shown;
        edited.values[i] = v;
        // Each value is stored into a fresh copy of the background, so nothing is left over from
        // the value tried before.
        AStation stored = background;
        EncodeProgram(edited, stored);
        for (Byte b : stored.params) ASSERT_LE(b, 0x7F);
        // The portamento mode is shown only: its choice is not stored.
        if (!f.storedBack) edited.values[i] = shown.values[i];
        // Compares all the controls and not just the edited one, which is how a field that spills
        // into its neighbour is caught. For a row that is not stored back, the expected value has
        // just been reset to the background's.
        ASSERT_EQ(Differences(DecodeProgram(stored), edited), "");
      }
    }
  }
}

// A byte from a file may hold anything: the control shows something within its range, and
// storing that back gives data bytes that show the same again.
TEST(ParameterMap, AnyStoredByteIsShownInRangeAndStoredAsADataByte) {
  const auto& map = kProgramFields;
  const std::set<int> covered = CoveredBytes();
  for (int v = 0; v < 256; ++v) {
    SCOPED_TRACE("every byte " + std::to_string(v));
    AStation record;
    // From 128 on the bytes are no longer MIDI data bytes, as may happen in a file.
    record.params.fill(static_cast<Byte>(v));
    const ProgramControls shown = DecodeProgram(record);
    for (std::size_t i = 0; i < map.size(); ++i) {
      EXPECT_GE(shown.values[i], map[i].minimum) << map[i].control;
      EXPECT_LE(shown.values[i], map[i].maximum) << map[i].control;
    }
    AStation stored = record;
    EncodeProgram(shown, stored);
    for (int b = 0; b < static_cast<int>(kParamCount); ++b) {
      if (covered.count(b)) {
        EXPECT_LE(stored.params[static_cast<std::size_t>(b)], 0x7F) << "byte " << b;
      } else {
        // A byte without a control is carried as it is, top bit included: 200 stays 200, while a
        // covered byte comes out as at most 127.
        EXPECT_EQ(stored.params[static_cast<std::size_t>(b)], v) << "byte " << b;
      }
    }
    // One store is enough to settle a record. With every byte 200, cbChorusSyncRate shows 34, the
    // end of its list; 34 is stored and shows as 34 again.
    EXPECT_EQ(Differences(DecodeProgram(stored), shown), "");
  }
}

TEST(ParameterMap, EveryByteButTheUnshownOnesHasAFieldAndFieldsDoNotOverlap) {
  const std::set<int> covered = CoveredBytes();
  for (int b = 0; b < static_cast<int>(kParamCount); ++b) {
    // The four bytes that no row covers. Giving one of them a control means changing this line and
    // the case that checks they are carried unchanged.
    const bool unshown = b == 71 || b == 124 || b == 126 || b == 127;
    EXPECT_EQ(covered.count(b) == 0, unshown) << "byte " << b;
  }
  // Gathers the bits claimed so far in each byte; a row that claims a bit twice fails at the check
  // below.
  std::array<int, kParamCount> used{};
  for (const ParamField& f : kProgramFields) {
    SCOPED_TRACE(std::string(f.control));
    ASSERT_GE(f.width, 1);
    // cbPolyMode, two bits from bit 3, gives 0x18. A width of 8 claims the whole byte, so nothing
    // may share it. cbArpDestination, three bits from bit 5, gives 0xE0 and so reaches bit 7, but
    // its list ends at 3 and the most it stores is 0x60.
    const int mask = f.width >= 8 ? 0xFF : ((1 << f.width) - 1) << f.lowBit;
    EXPECT_EQ(used[static_cast<std::size_t>(f.byte)] & mask, 0) << "overlaps another field";
    used[static_cast<std::size_t>(f.byte)] |= mask;
    // The largest value a control can store still fits a data byte.
    EXPECT_LE(StoredField(f, f.maximum) << f.lowBit, 0x7F);
    // Shown values may be negative, stored ones may not: a bipolar control's -64 is stored as 0.
    EXPECT_GE(StoredField(f, f.minimum), 0);
  }
}

// Main and alternative names go into one set, so an alternative name may not repeat any other
// row's name either. Otherwise a lookup could find only one of the two rows.
TEST(ParameterMap, ControlNamesAreUniqueAndFound) {
  std::set<std::string_view> names;
  for (const ParamField& f : kProgramFields) {
    EXPECT_TRUE(names.insert(f.control).second) << f.control;
    EXPECT_EQ(&Field(f.control), &f);
    if (!f.altControl.empty()) {
      EXPECT_TRUE(names.insert(f.altControl).second) << f.altControl;
      EXPECT_EQ(&Field(f.altControl), &f);
    }
  }
  EXPECT_EQ(kProgramFields.Find("udNoSuchControl"), -1);
}

// The single-value bytes, by byte, with the range their controls show.
struct WholeByte {
  int byte;
  std::string_view control;
  int minimum, maximum;
};
constexpr int kB = -64, kT = 63;  // the usual bipolar range
// The range also tells how a byte is shown: a bipolar control shows the stored value less 64,
// udArpRate adds 64, and the rest show it as it is, each held within its range. This list and
// kPackedFields together must name each row of kProgramFields once by its main name, as their
// count is compared with the table's size. A new row therefore needs an entry in one of them.
constexpr WholeByte kWholeBytes[] = {
    {1, "udUnisonDetune", 0, 127}, {2, "udRandomDetune", 0, 127}, {3, "udPortaTime", 0, 127},
    {4, "udPreGlideST", -12, 12},
    {7, "udOsc1ST", -12, 12}, {8, "udOsc1Cents", -50, 50}, {9, "udOsc1PB", kB, kT},
    {10, "udOsc1LFO1", kB, kT}, {11, "udOsc1MEP", kB, kT}, {12, "udOsc1PW", kB, kT},
    {13, "udOsc1LFO2PWM", kB, kT}, {14, "udOsc1MEPWM", kB, kT},
    {15, "udOsc2ST", -12, 12}, {16, "udOsc2Cents", -50, 50}, {17, "udOsc2PB", kB, kT},
    {18, "udOsc2LFO1", kB, kT}, {19, "udOsc2MEP", kB, kT}, {20, "udOsc2PW", kB, kT},
    {21, "udOsc2LFO2PWM", kB, kT}, {22, "udOsc2MEPWM", kB, kT},
    {23, "udOsc3ST", -12, 12}, {24, "udOsc3Cents", -50, 50}, {25, "udOsc3PB", kB, kT},
    {26, "udOsc3LFO1", kB, kT}, {27, "udOsc3MEP", kB, kT}, {28, "udOsc3PW", kB, kT},
    {29, "udOsc3LFO2PWM", kB, kT}, {30, "udOsc3MEPWM", kB, kT},
    {31, "udMWOscsPitch", kB, kT}, {32, "udATOscsPitch", kB, kT}, {33, "udBCOscsPitch", kB, kT},
    {34, "udMWLFO1Pitch", kB, kT}, {35, "udATLFO1Pitch", kB, kT}, {36, "udBCLFO1Pitch", kB, kT},
    {37, "udMixOsc1", 0, 127}, {38, "udMixOsc2", 0, 127}, {39, "udMixOsc3", 0, 127},
    {40, "udMixNoise", 0, 127}, {41, "udFltRingMod12", 0, 127}, {42, "udFltExtIn", 0, 127},
    {43, "udFltOD", 0, 127}, {44, "udFltRes", 0, 127}, {45, "udFltQ", 0, 127},
    {46, "udFltFreq", 0, 127}, {47, "udFltKbdTrack", 0, 127},
    {48, "udMWFilterFreq", kB, kT}, {49, "udATFilterFreq", kB, kT},
    {50, "udBCFilterFreq", kB, kT}, {51, "udFltFreqLFO2Mod", kB, kT},
    {52, "udFltFreqModEnv", kB, kT}, {53, "udMWFilterLFO2Freq", kB, kT},
    {54, "udATFilterLFO2Freq", kB, kT}, {55, "udBCFilterLFO2Freq", kB, kT},
    {56, "udFMLevel", 0, 127}, {57, "udFMDepth", kB, kT}, {58, "udFMVelocity", kB, kT},
    {59, "udFMAttack", 0, 127}, {60, "udFMDecay", 0, 127}, {61, "udAmpEnvVelocity", kB, kT},
    {62, "udAmpEnvAttack", 0, 127}, {63, "udAmpEnvDecay", 0, 127},
    {64, "udAmpEnvSustain", 0, 127}, {65, "udAmpEnvRelease", 0, 127},
    {66, "udModEnvVelocity", kB, kT}, {67, "udModEnvAttack", 0, 127},
    {68, "udModEnvDecay", 0, 127}, {69, "udModEnvSustain", 0, 127},
    {70, "udModEnvRelease", 0, 127},
    {72, "udLFO1NonSyncSpeed", 0, 127}, {73, "cbLFO1SyncSpeed", 0, 34}, {74, "udLFO1Delay", 0, 127},
    {75, "udLFO2NonSyncSpeed", 0, 127}, {76, "cbLFO2SyncSpeed", 0, 34}, {77, "udLFO2Delay", 0, 127},
    {81, "udMWAmplitude", kB, kT}, {82, "udATAmplitude", kB, kT}, {83, "udBCAmplitude", kB, kT},
    {84, "udArpRate", 64, 191}, {86, "udArpGateTime", 0, 127},
    {89, "udVocoderBalance", 0, 127}, {90, "udVocoderStereo", 0, 127},
    {91, "udVocoderSibilance", 0, 127}, {92, "udEQLevel", 0, 127}, {93, "udEQFreq", 0, 127},
    {94, "udEQNsyncModRate", 0, 127}, {95, "cbEQSyncRate", 0, 34}, {96, "udEQModDepth", 0, 127},
    {97, "udDistLevel", 0, 127}, {98, "udDistMW", kB, kT}, {99, "udDistComp", 0, 127},
    {100, "udDelayLevel", 0, 127}, {101, "udDelayMW", kB, kT},
    {102, "udDelayNonSyncTime", 0, 127}, {103, "cbDelaySyncTime", 0, 19},
    {104, "udDelayFeedback", 0, 127}, {105, "udDelayStereo", 0, 127},
    {106, "cbDelayRatio", 0, 12}, {107, "udReverbLevel", 0, 127}, {108, "udReverbMW", kB, kT},
    {109, "udReverbDecay", 0, 127}, {110, "udChorusLevel", 0, 127}, {111, "udChorusMW", kB, kT},
    {112, "udChorusNonSyncRate", 0, 127}, {113, "cbChorusSyncRate", 0, 34},
    {114, "udChorusFeedback", kB, kT}, {115, "udChorusModDepth", 0, 127},
    {116, "udChorusModCentre", 0, 127}, {117, "udPanPosition", kB, kT},
    {118, "udPanNonSyncRate", 0, 127}, {119, "cbPanSyncRate", 0, 34},
    {120, "udPanModDepth", 0, 127}, {125, "udVoiceLevel", 0, 127},
};

// The fields that share a byte, or use only some of its bits.
struct PackedField {
  std::string_view control;
  // lowBit counts from the lowest bit. The range is the one shown, not the one stored: an octave
  // field holds 0 to 3 and shows -1 to 2.
  int byte, lowBit, width, minimum, maximum;
};
// A range may end below what its bits can hold. cbArpPattern has three bits but only six items, so
// a stored 6 or 7 shows item 5.
constexpr PackedField kPackedFields[] = {
    {"cbUnisonCount", 0, 0, 3, 0, 7},      {"cbPolyMode", 0, 3, 2, 0, 3},
    {"cbFilterType", 0, 5, 1, 0, 1},       {"cbOSC1WF", 5, 0, 2, 0, 3},
    {"cbOSC2WF", 5, 2, 2, 0, 3},           {"cbOSC3WF", 5, 4, 2, 0, 3},
    {"cbPortaMode", 5, 6, 1, 0, 1},        {"udOsc1Oct", 6, 0, 2, -1, 2},
    {"udOsc2Oct", 6, 2, 2, -1, 2},         {"udOsc3Oct", 6, 4, 2, -1, 2},
    {"cbOsc12Sync", 6, 6, 1, 0, 1},        {"cbLFO1DelayMulti", 78, 0, 1, 0, 1},
    {"cbLFO2DelayMulti", 78, 1, 1, 0, 1},  {"cbLFO1Waveform", 78, 2, 2, 0, 3},
    {"cbLFO2Waveform", 78, 4, 2, 0, 3},    {"cbLFO1KeySyncPhShift", 79, 0, 1, 0, 1},
    {"cbLFO1KeySync", 79, 1, 1, 0, 1},     {"cbLFO1LockPhaseAll", 79, 2, 1, 0, 1},
    {"cbLFO2KeySyncPhShift", 79, 3, 1, 0, 1}, {"cbLFO2KeySync", 79, 4, 1, 0, 1},
    {"cbLFO2LockPhaseAll", 79, 5, 1, 0, 1}, {"cbAmpEnvMulti", 80, 0, 1, 0, 1},
    {"cbModEnvMulti", 80, 1, 1, 0, 1},     {"cbFMMulti", 80, 2, 1, 0, 1},
    {"cbWaveKeySyncPhase", 80, 3, 5, 0, 14}, {"cbArpSync", 85, 0, 4, 0, 15},
    {"cbArpPattern", 87, 0, 3, 0, 5},      {"cbArpOctaves", 88, 0, 2, 0, 3},
    {"cbArpOn", 88, 2, 1, 0, 1},           {"cbArpKeySync", 88, 3, 1, 0, 1},
    {"cbArpLatch", 88, 4, 1, 0, 1},        {"cbArpDestination", 88, 5, 3, 0, 3},
    {"cbReverbType", 121, 0, 3, 0, 5},     {"rbPhaser", 121, 3, 1, 0, 1},
    {"cbChorusSyncMode", 122, 0, 2, 0, 3}, {"cbPanSyncMode", 122, 2, 2, 0, 3},
    {"cbEQSyncMode", 122, 4, 2, 0, 3},     {"cbVocoderType", 123, 3, 1, 0, 1},
    {"cbExtAudioTrigger", 123, 5, 1, 0, 1}, {"cbExtAudioFx", 123, 6, 1, 0, 1},
};

// The typed fields the editor lays out by: each row's group is the one its caption names, inner
// groups sit in a group of their own column, each envelope group holds A, D, S and R beside
// its graph, and the marked groups and controls carry their tints.
TEST(ParameterMap, GroupsPlacesAndTintsAreTyped) {
  const auto groups = ProgramParameterGroups();
  ASSERT_EQ(groups.size(), kProgramGroupCount);
  for (std::size_t i = 0; i < groups.size(); ++i) {
    // Each group's id is its position in the list, so the enumerators and the list must keep the
    // same order.
    EXPECT_EQ(static_cast<std::size_t>(groups[i].id), i);
    if (groups[i].parent) {
      // An inner group is laid out within its parent, so the two cannot be in different columns.
      EXPECT_EQ(ProgramGroup(*groups[i].parent).column, groups[i].column);
    }
  }
  std::map<GroupId, std::vector<std::string_view>> envelopeRows;
  for (const ParamField& f : kProgramFields) {
    EXPECT_EQ(ProgramGroup(f.groupId).caption, f.group) << f.control;
    // Captions are gathered in table order, so the comparison below also fails when the A, D, S
    // and R rows change places.
    if (f.place == FieldPlace::Envelope) envelopeRows[f.groupId].push_back(f.caption);
    // Compares two truth values, so it works both ways: the two named controls must sit on the
    // caption line, and no other may.
    EXPECT_EQ(f.place == FieldPlace::CaptionLine, f.control == "rbPhaser" || f.control == "cbArpOn") << f.control;
    EXPECT_EQ(f.tint == Tint::ExternalAudio, f.control == "udFltExtIn") << f.control;
  }
  const std::vector<std::string_view> adsr = {"A", "D", "S", "R"};
  // Comes before the lookups by group, because operator[] on a map adds an empty entry for a
  // missing key and would change the count.
  EXPECT_EQ(envelopeRows.size(), 2u);
  EXPECT_EQ(envelopeRows[GroupId::AmpEnvelope], adsr);
  EXPECT_EQ(envelopeRows[GroupId::ModEnvelope], adsr);
  EXPECT_EQ(ProgramGroup(GroupId::AmpEnvelope).envelope, EnvelopeKind::Amplitude);
  EXPECT_EQ(ProgramGroup(GroupId::ModEnvelope).envelope, EnvelopeKind::Modulation);
  EXPECT_EQ(ProgramGroup(GroupId::Portamento).parent, GroupId::Main);
  EXPECT_EQ(ProgramGroup(GroupId::Lfo1).tint, Tint::Lfo1);
  EXPECT_EQ(ProgramGroup(GroupId::Lfo2).tint, Tint::Lfo2);
  EXPECT_EQ(ProgramGroup(GroupId::Vocoder).tint, Tint::ExternalAudio);
  EXPECT_EQ(ProgramGroup(GroupId::External).tint, Tint::ExternalAudio);
  EXPECT_EQ(ProgramGroup(GroupId::Mixer).tint, Tint::None);
}

TEST(ParameterMap, EveryFieldSitsInItsByteAndBitsWithItsRange) {
  const auto& map = kProgramFields;
  std::set<std::string_view> listed;
  for (const WholeByte& w : kWholeBytes) {
    SCOPED_TRACE(std::string(w.control));
    listed.insert(w.control);
    const ParamField& f = Field(w.control);
    EXPECT_EQ(f.byte, w.byte);
    EXPECT_EQ(f.lowBit, 0);
    EXPECT_EQ(f.width, 8);
    EXPECT_EQ(f.minimum, w.minimum);
    EXPECT_EQ(f.maximum, w.maximum);
  }
  for (const PackedField& p : kPackedFields) {
    SCOPED_TRACE(std::string(p.control));
    listed.insert(p.control);
    const ParamField& f = Field(p.control);
    EXPECT_EQ(f.byte, p.byte);
    EXPECT_EQ(f.lowBit, p.lowBit);
    EXPECT_EQ(f.width, p.width);
    EXPECT_EQ(f.minimum, p.minimum);
    EXPECT_EQ(f.maximum, p.maximum);
  }
  // Field throws on a name the table lacks, and the set drops repeats, so equal counts mean that
  // no row was left out of the two lists.
  EXPECT_EQ(listed.size(), map.size());
  // One row, a single bit, serves two radio buttons. Either name finds it, but its main name is
  // rbPhaser.
  EXPECT_EQ(Field("rbChorus").altControl, "rbChorus");
  EXPECT_EQ(Field("rbChorus").control, "rbPhaser");
}

// The conversion of each single-value byte: stored 0 and 64 show these values.
TEST(ParameterMap, SingleValueBytesShowWithTheirOffset) {
  AStation zero, middle;
  middle.params.fill(64);
  const ProgramControls z = DecodeProgram(zero), m = DecodeProgram(middle);
  for (const WholeByte& w : kWholeBytes) {
    SCOPED_TRACE(std::string(w.control));
    const std::size_t i = Row(w.control);
    EXPECT_EQ(z.values[i], w.minimum);  // bipolar clamps -64 into -12..12 and -50..50
    // Stored 64 is the centre of a bipolar control and shows 0. udArpRate, the one row that starts
    // at 64, shows 64 + 64 = 128. The others show 64 itself unless their list ends sooner: 34 for
    // cbLFO1SyncSpeed, 19 for cbDelaySyncTime.
    const int expected = w.minimum < 0 ? 0 : (w.minimum == 64 ? 128 : std::min(64, w.maximum));
    EXPECT_EQ(m.values[i], expected);
  }
}

TEST(ParameterMap, AllZeroRecordShowsTheFirstOfEverything) {
  const ProgramControls c = DecodeProgram(AStation{});
  EXPECT_EQ(c.name, "");
  EXPECT_EQ(CategoryName(c.category), "{unknown}");
  // Zero bits show a control's minimum, which need not be 0: the octaves show -1.
  for (const PackedField& p : kPackedFields) EXPECT_EQ(c[p.control], p.minimum) << p.control;
  EXPECT_EQ(c["udArpRate"], 64);
  EXPECT_EQ(c["udOsc2PW"], -64);
  // The item that stands for no tempo is worded differently from control to control, and cbArpSync
  // has none, so its 0 is already a tempo.
  EXPECT_EQ(Shown(c, "cbLFO1SyncSpeed"), "free-run");
  EXPECT_EQ(Shown(c, "cbEQSyncRate"), "non-sync");
  EXPECT_EQ(Shown(c, "cbArpSync"), "32 Triplet");
  EXPECT_EQ(Shown(c, "cbUnisonCount"), "Off");
  EXPECT_EQ(Shown(c, "cbDelayRatio"), "1/1");
}

// The order is what gets stored, so it must not change. There are 34 entries; with an item in
// front they make the 35 values, 0 to 34, of the sync rate controls.
constexpr std::string_view kTempo[] = {
    "32 Triplet", "32", "16 Triplet", "16", "8 Triplet", "16 Dotted", "8", "4 Triplet",
    "8 Dotted", "4", "2 Triplet", "4 Dotted", "2", "Bar Triplet", "2 Dotted", "1 Bar",
    "2 Bars Triplet", "1.5 Bars", "2 Bars", "4 Bar Triplet", "3 Bars", "5 Bar Triplet",
    "4 Bars", "4.5 Bars", "7 Bar Triplet", "5 Bars", "8 Bar Triplet", "6 Bars", "7 Bars",
    "7.5 Bars", "8 Bars", "9 Bars", "10.5 Bars", "12 Bars"};

// `count` includes the leading item, and an empty `first` means there is none. The loop stops at
// `count` alone, so it must not ask for more than the 34 entries and that item. Tempo("non-sync",
// 20) takes 19 entries and ends at index 18, "2 Bars".
std::vector<std::string_view> Tempo(std::string_view first, std::size_t count) {
  std::vector<std::string_view> items;
  if (!first.empty()) items.push_back(first);
  for (std::size_t i = 0; items.size() < count; ++i) items.push_back(kTempo[i]);
  return items;
}

TEST(ParameterMap, ListItemsAreSpelledAsTheDeviceNamesThem) {
  struct Case {
    std::string_view control;
    std::vector<std::string_view> items;
  };
  const Case cases[] = {
      {"cbUnisonCount", {"Off", "2", "3", "4", "5", "6", "7", "8"}},
      {"cbPolyMode", {"mono", "autoglide", "poly", "poly snvs"}},
      {"cbFilterType", {"12 dB/oct", "24 dB/oct"}},
      {"cbOSC2WF", {"Sine", "Tri", "Saw", "Pulse"}},
      {"cbPortaMode", {"Exponential", "Linear"}},
      {"cbLFO2Waveform", {"Tri", "Saw", "Square", "S/H"}},
      {"cbArpPattern", {"Up", "Down", "UD1", "UD2", "Order", "Random"}},
      {"cbArpOctaves", {"1", "2", "3", "4"}},
      {"cbArpDestination", {"Internal", "External", "Int + Ext", "Ext + Played"}},
      {"cbDelayRatio",
       {"1/1", "4/3", "3/4", "3/2", "2/3", "2/1", "1/2", "3/1", "1/3", "4/1", "1/4", "1/0", "0/1"}},
      {"cbReverbType",
       {"Echo chamber", "Small room", "Small hall", "Large room", "Large hall", "Grand hall"}},
      {"cbPanSyncMode", {"Off", "Left", "Centre", "Right"}},
      {"cbEQSyncMode", {"Off", "Low", "Mid", "High"}},
      {"cbVocoderType", {"High pass", "Noise"}},
      {"cbWaveKeySyncPhase",
       {"free-run", "0", "24", "48", "72", "96", "120", "144", "168", "192", "240", "264", "288",
        "312", "336"}},
      {"cbLFO1SyncSpeed", Tempo("free-run", 35)},
      {"cbPanSyncRate", Tempo("free-run", 35)},
      {"cbChorusSyncRate", Tempo("non-sync", 35)},
      {"cbEQSyncRate", Tempo("non-sync", 35)},
      {"cbDelaySyncTime", Tempo("non-sync", 20)},
      {"cbArpSync", Tempo("", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control));
    const ParamField& f = Field(c.control);
    EXPECT_EQ(f.kind, FieldKind::List);
    // Must stop the test here, since the loop below would read past the end of a shorter list.
    ASSERT_EQ(f.items.size(), c.items.size());
    for (std::size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(f.items[i], c.items[i]) << i;
  }
  // Checks the helper itself: the sync lists above are built by it, so a wrong length there would
  // otherwise go by unseen.
  EXPECT_EQ(Tempo("non-sync", 20).back(), "2 Bars");
  EXPECT_EQ(Tempo("", 16).back(), "1 Bar");
}

// Decoding one byte shows these texts.
TEST(ParameterMap, StoredBytesShowAsTheirControlsShowThem) {
  struct Case {
    int byte, value;
    std::string_view control, shown;
  };
  // The field is cut out of the byte first and then looked up. 0x58 in byte 80 has 11 in its upper
  // five bits, which is item 11, "264", and its three low bits are clear, so the Multi flags are
  // off. Byte 9 holding 200 keeps its low seven bits, 72, and shows 72 - 64 = 8.
  const Case cases[] = {
      {5, 0x30, "cbPortaMode", "Exponential"}, {5, 0x30, "cbOSC3WF", "Pulse"},
      {5, 0x30, "cbOSC1WF", "Sine"},           {5, 0x40, "cbPortaMode", "Linear"},
      {80, 0x58, "cbWaveKeySyncPhase", "264"}, {80, 0x58, "cbAmpEnvMulti", "off"},
      {80, 0x58, "cbModEnvMulti", "off"},      {80, 0x58, "cbFMMulti", "off"},
      {80, 0x50, "cbWaveKeySyncPhase", "240"}, {80, 0x48, "cbWaveKeySyncPhase", "192"},
      {80, 0x07, "cbFMMulti", "on"},           {80, 0x78, "cbWaveKeySyncPhase", "336"},
      {6, 0x00, "udOsc1Oct", "-1"},            {6, 0x30, "udOsc3Oct", "2"},
      {6, 0x40, "cbOsc12Sync", "on"},          {84, 56, "udArpRate", "120"},
      {123, 0x08, "cbVocoderType", "Noise"},   {123, 0x01, "cbVocoderType", "High pass"},
      {123, 0x20, "cbExtAudioTrigger", "on"},  {123, 0x40, "cbExtAudioFx", "on"},
      {121, 0x08, "rbPhaser", "Phaser"},       {121, 0x05, "cbReverbType", "Grand hall"},
      {121, 0x07, "cbReverbType", "Grand hall"},  // field 7 has no item: the nearest
      {87, 6, "cbArpPattern", "Random"},       {87, 7, "cbArpPattern", "Random"},
      {88, 0xE0, "cbArpDestination", "Ext + Played"},
      {88, 0x04, "cbArpOn", "on"},             {85, 15, "cbArpSync", "1 Bar"},
      {0, 0x18, "cbPolyMode", "poly snvs"},    {0, 0x20, "cbFilterType", "24 dB/oct"},
      {0, 0x07, "cbUnisonCount", "8"},         {113, 200, "cbChorusSyncRate", "12 Bars"},
      {46, 200, "udFltFreq", "72"},            {9, 200, "udOsc1PB", "8"},  // a dump carries 72
      {7, 0x7F, "udOsc1ST", "12"},             {8, 0x00, "udOsc1Cents", "-50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.byte) + " = " + std::to_string(c.value));
    // All the other bytes are zero, so the text can come only from the byte given.
    EXPECT_EQ(Shown(DecodeProgram(WithParams({{c.byte, c.value}})), c.control), c.shown);
  }
  for (const ParamField& f : kProgramFields) {
    // The phase list steps by 24 but goes from 192 straight to 240. Adding a 216 would move every
    // later item by one and change what stored bytes mean.
    for (std::string_view item : f.items) EXPECT_NE(item, "216") << f.control;
  }
}

// Showing one byte, changing some controls and storing gives this byte.
TEST(ParameterMap, StoringRebuildsPackedBytesByTheRecordRules) {
  struct Case {
    const char* what;
    int byte, before;
    // Applied after decoding, as shown values. With no edits the byte may still change, because
    // storing drops bits that no field covers and writes the nearest item for a value out of
    // range.
    std::vector<std::pair<std::string_view, int>> edits;
    int after;
  };
  // Worked through: phase field 15 in 0x7F is shown as item 14, and 14 << 3 is 0x70, which with
  // the three Multi bits gives 0x77. Phase item 10 with FM Multi is 0x50 + 0x04 = 0x54. A cents
  // byte of 0 shows -50, the end of its range, and is stored as -50 + 64 = 14.
  const Case cases[] = {
      {"byte 0 bit 6 belongs to no field", 0, 0x40, {}, 0x00},
      {"byte 0 fields kept", 0, 0x3F, {}, 0x3F},
      {"byte 6 bit 7 belongs to no field", 6, 0x95, {}, 0x15},
      {"byte 122 bits 6-7 belong to no field", 122, 0xFF, {}, 0x3F},
      {"byte 121 bits 4-7 belong to no field", 121, 0x7D, {}, 0x0D},
      {"byte 123 bits 0-2, 4 and 7 belong to no field", 123, 0x97, {}, 0x00},
      {"byte 123 fields kept", 123, 0x68, {}, 0x68},
      {"portamento mode choice is not stored", 5, 0x30, {{"cbPortaMode", 1}}, 0x30},
      {"portamento mode Linear kept", 5, 0x40, {}, 0x40},
      {"portamento mode kept when a waveform changes", 5, 0x70, {{"cbOSC1WF", 3}}, 0x73},
      {"six LFO flags", 79, 0x3F, {}, 0x3F},
      {"LFO flags without the bits no field covers", 79, 0xFF, {}, 0x3F},
      {"one LFO flag cleared", 79, 0x3F, {{"cbLFO2KeySync", 0}}, 0x2F},
      {"phase field 11 and no Multi", 80, 0x58, {}, 0x58},
      {"phase field 15 becomes the last item, Multi kept", 80, 0x7F, {}, 0x77},
      {"phase 240 with FM Multi", 80, 0x00, {{"cbWaveKeySyncPhase", 10}, {"cbFMMulti", 1}}, 0x54},
      {"octave control 2 stores field 3", 6, 0x00, {{"udOsc1Oct", 2}}, 0x03},
      {"octave 3 control 2 stores field 3", 6, 0x40, {{"udOsc3Oct", 2}}, 0x70},
      {"arpeggiator rate 64 stores 0", 84, 56, {{"udArpRate", 64}}, 0},
      {"arpeggiator rate 191 stores 127", 84, 56, {{"udArpRate", 191}}, 127},
      {"vocoder type Noise is bit 3", 123, 0x00, {{"cbVocoderType", 1}}, 0x08},
      {"vocoder type High pass clears bit 3", 123, 0x68, {{"cbVocoderType", 0}}, 0x60},
      {"phaser radio is bit 3", 121, 0x02, {{"rbPhaser", 1}}, 0x0A},
      {"arp pattern 6 stored as the nearest item", 87, 6, {}, 5},
      {"arp pattern 7 stored as the nearest item", 87, 7, {}, 5},
      {"reverb field 7 stored nearest, phaser kept", 121, 0x0F, {}, 0x0D},
      {"arp byte from a file", 88, 0xFF, {}, 0x7F},
      {"value byte of 200 from a file", 46, 200, {}, 72},
      {"bipolar byte of 200 from a file", 9, 200, {}, 72},
      {"cents below the range", 8, 0, {}, 14},
      {"sync list past its end", 113, 100, {}, 34},
      {"delay ratio past its end", 106, 127, {}, 12},
      {"arp sync upper bits dropped", 85, 0x7F, {}, 0x0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AStation record = WithParams({{c.byte, c.before}});
    ProgramControls controls = DecodeProgram(record);
    for (auto [control, value] : c.edits) controls[control] = value;
    // Stores over the record that was decoded, not a new one: the portamento mode bit comes from
    // there and not from the control.
    EncodeProgram(controls, record);
    EXPECT_EQ(record.params[static_cast<std::size_t>(c.byte)], c.after);
  }
}

TEST(ParameterMap, UnshownBytesAreCarriedUnchanged) {
  AStation record = Backgrounds()[1];
  record.params[71] = 0x55;
  record.params[124] = 0x2A;
  record.params[126] = 0x7F;
  record.params[127] = 200;  // even a byte a file got wrong
  const AStation before = record;
  // The controls come from another record than the one stored into, so any of its bytes that
  // slipped through would differ from `before`.
  ProgramControls controls = DecodeProgram(Backgrounds()[2]);  // every control changed
  EncodeProgram(controls, record);
  for (int b : {71, 124, 126, 127}) {
    EXPECT_EQ(record.params[static_cast<std::size_t>(b)], before.params[static_cast<std::size_t>(b)])
        << "byte " << b;
  }
  EXPECT_EQ(record.reserved, before.reserved);
}

TEST(ParameterMap, NameIsStoredAsItsFirst63BytesWithByte63Untouched) {
  const std::string seventy(70, 'x');
  for (Byte byte63 : {Byte{0}, Byte{0x5A}}) {
    SCOPED_TRACE("byte 63 = " + std::to_string(byte63));
    AStation record;
    // Filled to the end so that any character left over from the old name would show.
    record.name.fill('y');
    record.name[63] = byte63;
    ProgramControls controls = DecodeProgram(record);
    controls.name = seventy;
    EncodeProgram(controls, record);
    for (std::size_t i = 0; i < 63; ++i) EXPECT_EQ(record.name[i], 'x') << i;
    EXPECT_EQ(record.name[63], byte63);
    controls.name = "Pad";
    EncodeProgram(controls, record);
    EXPECT_EQ(ProgramName(record), "Pad");
    // A shorter name must clear the rest of its 63 bytes, or the x's of the long name would follow
    // "Pad".
    for (std::size_t i = 3; i < 63; ++i) EXPECT_EQ(record.name[i], 0) << i;
    EXPECT_EQ(record.name[63], byte63);
  }
  AStation record;
  ProgramControls controls = DecodeProgram(record);
  controls.name = seventy;
  EncodeProgram(controls, record);
  // Of the 70 characters, 63 come back; the last seven are lost without an error.
  EXPECT_EQ(DecodeProgram(record).name, std::string(63, 'x'));
}

TEST(ParameterMap, CategoryIsTheListIndexAndOutOfRangeKeysShowTheNearest) {
  struct Case {
    std::int32_t stored;
    int shown;
  };
  // The list has indexes 0 to 17, so 18 and 99 show 17 and -1 shows 0.
  for (const Case c : {Case{0, 0}, Case{4, 4}, Case{17, 17}, Case{18, 17}, Case{99, 17},
                       Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    AStation record;
    record.category = c.stored;
    const ProgramControls controls = DecodeProgram(record);
    EXPECT_EQ(controls.category, c.shown);
    // Storing writes the index shown, so a key out of range does not survive an edit: 99 becomes
    // 17 even if nobody touched the category.
    EncodeProgram(controls, record);
    EXPECT_EQ(record.category, c.shown);
  }
  AStation record;
  ProgramControls controls = DecodeProgram(record);
  controls.category = 4;  // "Pad"
  EncodeProgram(controls, record);
  EXPECT_EQ(record.category, 4);
  EXPECT_EQ(CategoryName(record.category), "Pad");
}

// What a control shows for a stored byte is what a dump of the record carries: the low seven bits.
TEST(ParameterMap, AByteAboveOneHundredTwentySevenShowsWhatADumpCarries) {
  AStation record;
  const int i = kProgramFields.Find("udFltRes");
  const ParamField& f = kProgramFields[static_cast<std::size_t>(i)];
  record.params[static_cast<std::size_t>(f.byte)] = 200;
  const Bytes dump = ProgramDumpMessage(record, 100, Flavour::AStation);
  // Parameter bytes follow one another from kSysExDataOffset in a dump. 200 is 0xC8, and its low
  // seven bits are 0x48, which is 72.
  EXPECT_EQ(dump[kSysExDataOffset + static_cast<std::size_t>(f.byte)], 72);
  // Had the control held 200 to the end of its range instead, it would show 127 while the
  // synthesizer was sent 72.
  EXPECT_EQ(DecodeProgram(record)["udFltRes"], 72);
}

}  // namespace
}  // namespace ws
