/*
 * Checks the category, name and reasons that Describe() gives to sounds built for the purpose, and
 * the names DescribeAll() gives to a whole library. Sound() takes the neutral program of
 * PlainSound(), changes the listed controls and encodes the result into a record, so a case states
 * just what sets it apart. The rule cases come in two tables, one with sounds that meet a rule and
 * one with sounds that narrowly miss it, and together they hold the borders in place. Changing a
 * value in PlainSound() can therefore shift the outcome of many cases at once.
 */
#include "explore/Describe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "explore/Explore.h"
#include "model/Categories.h"
#include "model/ParameterMap.h"

namespace ws::explore {
namespace {

using Settings = std::vector<std::pair<std::string_view, std::string_view>>;

// A plain polyphonic sound that no rule but the last picks out: one sine oscillator at the
// usual octave, every amount at its middle, a keyboard envelope, no effects.
ProgramControls PlainSound() {
  AStation record;
  ProgramControls c = DecodeProgram(record);
  // Goes by the kind of each field and not by name, so the signed amounts and octaves end at 0
  // whatever a default record decodes to.
  for (std::size_t i = 0; i < kProgramFields.size(); ++i) {
    if (kProgramFields[i].kind == FieldKind::Bipolar) c.values[i] = 0;
    if (kProgramFields[i].kind == FieldKind::Octave) c.values[i] = 0;
  }
  // The noise cases depend on this level: noise at 101 is louder than the oscillator, at 100 it is
  // not.
  c["udMixOsc1"] = 100;
  c["cbPolyMode"] = 2;  // poly
  c["udFltFreq"] = 90;
  // These four stay clear of the borders tested below: attack under 40 and release under 48 for a
  // pad, sustain under 110 for an organ. An attack of 0 also leaves the bass rule free to hold,
  // which 17 does not.
  c["udAmpEnvAttack"] = 0;
  c["udAmpEnvDecay"] = 64;
  c["udAmpEnvSustain"] = 90;
  c["udAmpEnvRelease"] = 10;
  return c;
}

// The plain sound with these controls set, each to a number or an item of its list.
AStation Sound(const Settings& settings) {
  ProgramControls c = PlainSound();
  for (const auto& [control, value] : settings) {
    const ParamField& f = kProgramFields[kProgramFields.At(control)];
    const auto item = std::find(f.items.begin(), f.items.end(), value);
    // The field's list is searched first and the item's position is stored, so "3" means the item
    // spelled 3 where the list has one, and the number 3 otherwise. A misspelt item such as "Sow"
    // makes std::stoi throw, which fails the test.
    c[control] = item != f.items.end() ? static_cast<int>(item - f.items.begin()) : std::stoi(std::string(value));
  }
  AStation record;
  EncodeProgram(c, record);
  return record;
}

// The views point at string literals, so they outlive the table. In the second table, category is
// the one the sound must not get.
struct CategoryCase {
  std::string_view rule;
  std::string_view category;
  Settings settings;
};

// Each category rule, by a sound made to meet it and nothing stronger.
TEST(Describe, EachCategoryRuleGivesItsCategory) {
  // Some cases build on others: mono alone gives one-voice, and mono with a resonance of 80 gives
  // resonant-lead, so the more specific rule has to win over the general one.
  const std::vector<CategoryCase> cases = {
      {"external-trigger", "Ext Aud Trg", {{"cbExtAudioTrigger", "on"}}},
      {"external-effects", "Ext Aud 2 Fx", {{"cbExtAudioFx", "on"}}},
      {"vocoder", "Vocoder", {{"udFltExtIn", "40"}, {"udVocoderBalance", "100"}}},
      {"arpeggiator-on", "Arpeggio", {{"cbArpOn", "on"}}},
      {"noise-effect", "SFX", {{"udMixNoise", "101"}}},
      {"pitch-sweep", "SFX", {{"udOsc2MEP", "-50"}}},
      {"fm-heavy", "FM", {{"udFMLevel", "64"}}},
      {"filter-motion", "Motion", {{"udFltFreqLFO2Mod", "-32"}}},
      {"auto-pan", "Motion", {{"udPanModDepth", "64"}}},
      {"low-octave", "Bass", {{"udOsc1Oct", "-1"}}},
      {"supersaw", "Trance", {{"cbOSC1WF", "Saw"}, {"cbUnisonCount", "3"}}},
      {"chorused-saw", "Strings", {{"cbOSC1WF", "Saw"}, {"udAmpEnvAttack", "16"}, {"udChorusLevel", "40"}, {"udAmpEnvRelease", "24"}}},
      {"long-attack-and-release", "Pad", {{"udAmpEnvAttack", "40"}, {"udAmpEnvRelease", "48"}}},
      {"swelling-saw", "Brass", {{"cbOSC1WF", "Saw"}, {"udFltFreqModEnv", "24"}, {"udAmpEnvAttack", "4"}}},
      {"held-tone", "Organ", {{"udAmpEnvSustain", "110"}}},
      {"synced-lead", "Hard Lead", {{"cbOsc12Sync", "on"}}},
      {"resonant-lead", "Hard Lead", {{"cbPolyMode", "mono"}, {"udFltRes", "80"}}},
      {"distorted-lead", "Hard Lead", {{"cbPolyMode", "autoglide"}, {"udDistLevel", "32"}}},
      {"one-voice", "Soft Lead", {{"cbPolyMode", "mono"}}},
      {"resonant-stab", "Dance", {{"udAmpEnvSustain", "0"}, {"udFltFreqModEnv", "24"}, {"udFltRes", "48"}}},
      {"anything-else", "Keyboard", {}},
  };
  for (const CategoryCase& c : cases) {
    const Description d = Describe(Sound(c.settings));
    EXPECT_EQ(CategoryName(d.category), c.category) << c.rule;
    // Stops the test here when the count is wrong, because the next check reads the first reason.
    ASSERT_EQ(d.categoryReasons.size(), 1u) << c.rule;
    // Several rules share a category, such as noise-effect and pitch-sweep for SFX, so the
    // category alone would not show that the intended rule fired.
    EXPECT_NE(d.categoryReasons[0].find("(" + std::string(c.rule) + ")"), std::string::npos)
        << c.rule << ": " << d.categoryReasons[0];
  }
}

// Just short of a rule's border, the sound falls to a later rule.
TEST(Describe, SoundsJustShortOfARuleDoNotGetItsCategory) {
  // Read with the table above, most pairs fix a border from both sides: udFMLevel gives FM at 64
  // and not at 63. For udFltFreqLFO2Mod, -32 holds and 31 does not, so the sign does not matter
  // there. Moving a border in the rules means changing both tables.
  const std::vector<CategoryCase> cases = {
      {"vocoder", "Vocoder", {{"udFltExtIn", "31"}, {"udVocoderBalance", "100"}}},
      {"noise-effect", "SFX", {{"udMixNoise", "100"}}},  // as loud as the oscillator, not louder
      {"pitch-sweep", "SFX", {{"udOsc2MEP", "47"}}},
      {"fm-heavy", "FM", {{"udFMLevel", "63"}}},
      {"filter-motion", "Motion", {{"udFltFreqLFO2Mod", "31"}}},
      {"low-octave", "Bass", {{"udOsc1Oct", "-1"}, {"udAmpEnvAttack", "17"}}},
      {"low-octave", "Bass", {{"udOsc2Oct", "-1"}}},  // a quieter oscillator does not make a bass
      {"supersaw", "Trance", {{"cbOSC1WF", "Saw"}, {"cbUnisonCount", "2"}}},
      {"long-attack-and-release", "Pad", {{"udAmpEnvAttack", "39"}, {"udAmpEnvRelease", "48"}}},
      {"long-attack-and-release", "Pad", {{"udAmpEnvAttack", "40"}, {"udAmpEnvRelease", "47"}}},
      {"held-tone", "Organ", {{"udAmpEnvSustain", "109"}}},
      {"resonant-lead", "Hard Lead", {{"cbPolyMode", "mono"}, {"udFltRes", "79"}}},
      {"one-voice", "Soft Lead", {{"cbPolyMode", "poly snvs"}}},
  };
  for (const CategoryCase& c : cases) {
    const Description d = Describe(Sound(c.settings));
    EXPECT_NE(CategoryName(d.category), c.category) << c.rule;
    // The rule's name must be missing from the reason too, so a rule that fires under another
    // category is also caught.
    EXPECT_EQ(d.categoryReasons[0].find("(" + std::string(c.rule) + ")"), std::string::npos)
        << c.rule << ": " << d.categoryReasons[0];
  }
}

// The words follow from the settings: with none given the plain sound is "Sine Keys", and a saw an
// octave down is "Saw Bass".
TEST(Describe, NamesSayWhatTheSoundIs) {
  const std::vector<std::pair<std::string_view, Settings>> cases = {
      {"Sync Lead", {{"cbOsc12Sync", "on"}, {"cbPolyMode", "mono"}, {"cbOSC1WF", "Pulse"}}},
      {"Saw Bass", {{"cbOSC1WF", "Saw"}, {"udOsc1Oct", "-1"}}},
      {"Slow Pulse Pad", {{"cbOSC1WF", "Pulse"}, {"udAmpEnvAttack", "70"}, {"udAmpEnvRelease", "60"}}},
      {"Noise Hit", {{"udMixNoise", "127"}, {"udAmpEnvSustain", "0"}}},
      {"Arp Saw Pluck", {{"cbArpOn", "on"}, {"cbOSC1WF", "Saw"}, {"udAmpEnvDecay", "30"}, {"udAmpEnvSustain", "0"}}},
      {"FM Bell", {{"udFMLevel", "70"}, {"udAmpEnvSustain", "10"}}},
      {"Acid Saw Stab", {{"cbOSC1WF", "Saw"}, {"udFltRes", "100"}, {"udFltFreqModEnv", "40"}, {"udAmpEnvDecay", "30"}, {"udAmpEnvSustain", "0"}}},
      {"Sine Keys", {}},
  };
  for (const auto& [name, settings] : cases) {
    const Description d = Describe(Sound(settings));
    EXPECT_EQ(d.name, name);
    // One reason per word, each naming the word it gave.
    ASSERT_EQ(d.nameReasons.size(), static_cast<std::size_t>(std::count(name.begin(), name.end(), ' ') + 1)) << name;
    // Searching backwards from position 0 can match at the start alone, so this asks whether the
    // last reason begins with the name's last word. A name without a space is compared whole,
    // since npos + 1 is 0.
    EXPECT_EQ(d.nameReasons.back().rfind(d.name.substr(d.name.rfind(' ') + 1), 0), 0u) << d.nameReasons.back();
  }
}

// The reasons show the values that held, as the editor shows them.
TEST(Describe, ReasonsShowTheValuesThatHeld) {
  // The values lie well past the borders of 40 and 48, so the text shows whether a number is the
  // sound's own or the rule's.
  const Description d = Describe(Sound({{"udAmpEnvAttack", "90"}, {"udAmpEnvRelease", "70"}}));
  ASSERT_EQ(d.categoryReasons.size(), 1u);
  // Compares the whole text, so a changed label, border or order of conditions fails here.
  EXPECT_EQ(d.categoryReasons[0],
            "Pad (long-attack-and-release): Amplitude Envelope A 90 >= 40, Amplitude Envelope R 70 >= 48");
}

TEST(Describe, TheSameProgramGetsTheSameDescriptionEveryTime) {
  // Random programs reach combinations of settings that the written cases do not.
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    const AStation program = RandomProgram(seed);
    const Description first = Describe(program);
    // A second call on the same record shows up any state carried over from the first.
    const Description again = Describe(program);
    EXPECT_EQ(first.name, again.name);
    EXPECT_EQ(first.category, again.category);
    EXPECT_EQ(first.nameReasons, again.nameReasons);
    EXPECT_FALSE(first.name.empty());
    EXPECT_GT(first.category, 0) << "no program stays {unknown}";
  }
}

// Within a library, different sounds sharing a name are numbered in order; the same sound again
// keeps its name.
TEST(Describe, ALibraryNumbersDifferentSoundsOfOneName) {
  // This sound and the next two differ in udFltFreq alone (90 from the plain sound, then 40 and
  // 50), which does not enter the name, so all three start out as "Saw Bass".
  const AStation a = Sound({{"cbOSC1WF", "Saw"}, {"udOsc1Oct", "-1"}});
  const AStation b = Sound({{"cbOSC1WF", "Saw"}, {"udOsc1Oct", "-1"}, {"udFltFreq", "40"}});
  const AStation c = Sound({{"cbOSC1WF", "Saw"}, {"udOsc1Oct", "-1"}, {"udFltFreq", "50"}});
  const AStation other = Sound({{"cbOSC1WF", "Pulse"}});
  // The first sound comes back after a different one has taken the number 2, to show that a repeat
  // is recognised by its content and not by its neighbour.
  const std::vector<AStation> library = {a, other, b, a, c};
  const std::vector<Description> all = DescribeAll(library);
  std::vector<std::string> names;
  for (const Description& d : all) names.push_back(d.name);
  // The repeat uses up no number, so the last sound is 3 and not 4. The pulse sound shares its
  // name with no other and stays without one.
  EXPECT_EQ(names, (std::vector<std::string>{"Saw Bass", "Pulse Keys", "Saw Bass 2", "Saw Bass", "Saw Bass 3"}));
}

}  // namespace
}  // namespace ws::explore
