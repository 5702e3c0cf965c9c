/*
 * Gives a sound a name of up to three words and a category, each with a reason that quotes the
 * values behind it. The rule tables are written with control names and list items; on first use
 * they are compiled into slot numbers and integers and kept for the rest of the run. Describe
 * decodes a program into one array of parameters followed by derived measures, then takes the
 * first rule that holds in each table, so the order of the rows is their priority. DescribeAll
 * does this for a whole library and numbers different sounds that would share a name.
 */
#include "explore/Describe.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string_view>

#include "explore/SoundFilter.h"
#include "model/Categories.h"
#include "model/ParameterMap.h"

namespace ws::explore {
namespace {

using Values = std::array<int, kProgramFieldCount>;

// What a rule may ask beyond a single parameter: the three oscillators taken together.
struct DerivedMeasure {
  std::string_view name;     // as the rules write it
  std::string_view caption;  // as a reason shows it
  ItemList items;            // the items of a measure that is a list
  // Reads only the decoded fields, not other derived measures, so the order of evaluation does not
  // matter.
  int (*measure)(const Values&);
};

// The position is the waveform's number in the decoded field: a rule that says "Saw" compares with
// 2. Reordering the names would change what the rules match.
constexpr std::array<std::string_view, 4> kWaves = {"Sine", "Tri", "Saw", "Pulse"};

std::size_t FieldAt(std::string_view control) { return kProgramFields.At(control); }

// Where the oscillators' fields sit in the decoded values, looked up once.
struct OscillatorFields {
  // Each array is indexed 0 to 2, while the control names count the oscillators from 1.
  std::array<std::size_t, 3> wave, octave, level, lfo1Pitch, envPitch;
  std::size_t noise, filterLfo;
  // Puts the control name together around the oscillator's number: "cbOSC", 1 and "WF" give
  // "cbOSC1WF".
  static std::size_t Of(std::string_view prefix, int n, std::string_view suffix) {
    return FieldAt(std::string(prefix) + std::to_string(n) + std::string(suffix));
  }
  OscillatorFields() : noise(FieldAt("udMixNoise")), filterLfo(FieldAt("udFltFreqLFO2Mod")) {
    for (int i = 0; i < 3; ++i) {
      const auto at = static_cast<std::size_t>(i);
      wave[at] = Of("cbOSC", i + 1, "WF");
      octave[at] = Of("udOsc", i + 1, "Oct");
      level[at] = Of("udMixOsc", i + 1, "");
      lfo1Pitch[at] = Of("udOsc", i + 1, "LFO1");
      envPitch[at] = Of("udOsc", i + 1, "MEP");
    }
  }
};

// Built at the first call rather than at program start, so the lookups do not depend on the order
// in which globals of different source files are initialized.
const OscillatorFields& Osc() {
  static const OscillatorFields fields;
  return fields;
}

// The oscillator the mixer gives most of (the first of equals), 0..2.
std::size_t Loudest(const Values& v) {
  const OscillatorFields& o = Osc();
  std::size_t loudest = 0;
  for (std::size_t i = 1; i < 3; ++i) {
    // Strictly greater, so a tie stays with the lower oscillator: levels 90, 127, 127 give 1.
    if (v[o.level[i]] > v[o.level[loudest]]) loudest = i;
  }
  return loudest;
}

// The largest size of a bipolar amount over the three oscillators.
int Largest(const Values& v, const std::array<std::size_t, 3>& fields) {
  // The sign is dropped, so amounts of -30, 12 and 0 give 30: a deep downward modulation counts as
  // much as an upward one.
  int largest = 0;
  for (const std::size_t f : fields) largest = std::max(largest, std::abs(v[f]));
  return largest;
}

// A measure's row here fixes its slot, kProgramFieldCount plus the index. The noise measure is a
// difference and may be negative; noise 100 against a loudest level of 90 gives 10, and equal
// levels give 0, which a rule asking for at least 1 rejects.
const std::array<DerivedMeasure, 6> kDerived = {{
    {"loudest waveform", "the loudest oscillator's waveform", kWaves,
     [](const Values& v) { return v[Osc().wave[Loudest(v)]]; }},
    {"loudest octave", "the loudest oscillator's octave", {},
     [](const Values& v) { return v[Osc().octave[Loudest(v)]]; }},
    {"noise over oscillators", "noise above the loudest oscillator", {},
     [](const Values& v) { return v[Osc().noise] - v[Osc().level[Loudest(v)]]; }},
    {"pitch lfo", "LFO 1 on an oscillator's pitch", {},
     [](const Values& v) { return Largest(v, Osc().lfo1Pitch); }},
    {"pitch envelope", "the mod. envelope on an oscillator's pitch", {},
     [](const Values& v) { return Largest(v, Osc().envPitch); }},
    {"filter lfo", "LFO 2 on the filter (either way)", {},
     [](const Values& v) { return std::abs(v[Osc().filterLfo]); }},
}};

// For a list parameter the two ordered comparisons work on positions in the list, so "at most
// autoglide" takes that item and the ones before it.
enum class Compare { Is, AtLeast, AtMost };

// One condition of a rule, as written: a control name of the field table or a derived measure,
// and a number or an item of that control's list.
struct Clause {
  std::string_view measure;
  Compare compare = Compare::Is;
  std::string_view value;
};

// Rules within a table are tried from top to bottom, so a specific one must stand above a general
// one that would also hold. A rule without clauses holds for any sound and therefore belongs last.
struct Rule {
  std::string_view id;      // named in the reasons, and by the tests
  std::string_view result;  // the word, or the category's name
  std::array<Clause, 4> when{};  // all must hold; empty ones are left out
};

using enum Compare;

// The first word: how the sound behaves, when something stands out.
constexpr std::array kCharacterRules = {
    Rule{"arpeggiated", "Arp", {{{"cbArpOn", Is, "on"}}}},
    Rule{"slow-attack", "Slow", {{{"udAmpEnvAttack", AtLeast, "64"}}}},
    Rule{"gliding", "Gliding", {{{"udPortaTime", AtLeast, "40"}, {"cbPolyMode", AtMost, "autoglide"}}}},
    Rule{"acid", "Acid", {{{"udFltRes", AtLeast, "96"}, {"udFltFreqModEnv", AtLeast, "24"}}}},
    Rule{"unison", "Fat", {{{"cbUnisonCount", AtLeast, "3"}}}},
    Rule{"wobbling", "Wobbly", {{{"filter lfo", AtLeast, "24"}}}},
    Rule{"distorted", "Dirty", {{{"udDistLevel", AtLeast, "48"}}}},
    Rule{"dark", "Dark", {{{"udFltFreq", AtMost, "30"}}}},
    Rule{"spacious", "Spacey", {{{"udReverbLevel", AtLeast, "80"}}}},
    Rule{"echoing", "Echo", {{{"udDelayLevel", AtLeast, "80"}}}},
    Rule{"vibrato", "Vibrato", {{{"pitch lfo", AtLeast, "12"}}}},
};

// The second word: what makes the sound.
constexpr std::array kSourceRules = {
    Rule{"oscillator-sync", "Sync", {{{"cbOsc12Sync", Is, "on"}}}},
    Rule{"noise-source", "Noise", {{{"noise over oscillators", AtLeast, "1"}}}},
    Rule{"fm-source", "FM", {{{"udFMLevel", AtLeast, "64"}}}},
    Rule{"ring-mod-source", "Ring", {{{"udFltRingMod12", AtLeast, "64"}}}},
    Rule{"saw-wave", "Saw", {{{"loudest waveform", Is, "Saw"}}}},
    Rule{"pulse-wave", "Pulse", {{{"loudest waveform", Is, "Pulse"}}}},
    Rule{"triangle-wave", "Tri", {{{"loudest waveform", Is, "Tri"}}}},
    Rule{"sine-wave", "Sine", {{{"loudest waveform", Is, "Sine"}}}},
};

// The last word: what kind of sound it is.
constexpr std::array kKindRules = {
    Rule{"noise-hit", "Hit", {{{"noise over oscillators", AtLeast, "1"}, {"udAmpEnvSustain", AtMost, "16"}}}},
    Rule{"fm-bell", "Bell", {{{"udFMLevel", AtLeast, "48"}, {"udAmpEnvSustain", AtMost, "32"}, {"udAmpEnvDecay", AtLeast, "48"}}}},
    Rule{"pitch-drop", "Zap", {{{"pitch envelope", AtLeast, "48"}, {"udAmpEnvSustain", AtMost, "32"}}}},
    Rule{"low-octave", "Bass", {{{"loudest octave", AtMost, "-1"}, {"udAmpEnvAttack", AtMost, "16"}}}},
    Rule{"chorused-saw", "Strings", {{{"loudest waveform", Is, "Saw"}, {"udAmpEnvAttack", AtLeast, "16"}, {"udChorusLevel", AtLeast, "40"}, {"udAmpEnvRelease", AtLeast, "24"}}}},
    Rule{"long-attack-and-release", "Pad", {{{"udAmpEnvAttack", AtLeast, "40"}, {"udAmpEnvRelease", AtLeast, "48"}}}},
    Rule{"one-voice", "Lead", {{{"cbPolyMode", AtMost, "autoglide"}}}},
    Rule{"swelling-saw", "Brass", {{{"loudest waveform", Is, "Saw"}, {"udFltFreqModEnv", AtLeast, "24"}, {"udAmpEnvAttack", AtLeast, "4"}, {"udAmpEnvSustain", AtLeast, "48"}}}},
    Rule{"held-tone", "Organ", {{{"udAmpEnvAttack", AtMost, "4"}, {"udAmpEnvSustain", AtLeast, "110"}, {"udAmpEnvRelease", AtMost, "16"}}}},
    Rule{"filter-stab", "Stab", {{{"udAmpEnvAttack", AtMost, "4"}, {"udAmpEnvDecay", AtMost, "40"}, {"udAmpEnvSustain", AtMost, "24"}, {"udFltFreqModEnv", AtLeast, "24"}}}},
    Rule{"short-decay", "Pluck", {{{"udAmpEnvAttack", AtMost, "8"}, {"udAmpEnvDecay", AtMost, "48"}, {"udAmpEnvSustain", AtMost, "24"}}}},
    Rule{"moving-filter", "Sweep", {{{"filter lfo", AtLeast, "32"}}}},
    Rule{"anything-else", "Keys", {}},
};

// The category: the first row that holds.
constexpr std::array kCategoryRules = {
    Rule{"external-trigger", "Ext Aud Trg", {{{"cbExtAudioTrigger", Is, "on"}}}},
    Rule{"external-effects", "Ext Aud 2 Fx", {{{"cbExtAudioFx", Is, "on"}}}},
    Rule{"vocoder", "Vocoder", {{{"udFltExtIn", AtLeast, "32"}, {"udVocoderBalance", AtLeast, "64"}}}},
    Rule{"arpeggiator-on", "Arpeggio", {{{"cbArpOn", Is, "on"}}}},
    Rule{"noise-effect", "SFX", {{{"noise over oscillators", AtLeast, "1"}}}},
    Rule{"pitch-sweep", "SFX", {{{"pitch envelope", AtLeast, "48"}}}},
    Rule{"fm-heavy", "FM", {{{"udFMLevel", AtLeast, "64"}}}},
    Rule{"filter-motion", "Motion", {{{"filter lfo", AtLeast, "32"}}}},
    Rule{"auto-pan", "Motion", {{{"udPanModDepth", AtLeast, "64"}}}},
    Rule{"low-octave", "Bass", {{{"loudest octave", AtMost, "-1"}, {"udAmpEnvAttack", AtMost, "16"}}}},
    Rule{"supersaw", "Trance", {{{"loudest waveform", Is, "Saw"}, {"cbUnisonCount", AtLeast, "3"}}}},
    Rule{"chorused-saw", "Strings", {{{"loudest waveform", Is, "Saw"}, {"udAmpEnvAttack", AtLeast, "16"}, {"udChorusLevel", AtLeast, "40"}, {"udAmpEnvRelease", AtLeast, "24"}}}},
    Rule{"long-attack-and-release", "Pad", {{{"udAmpEnvAttack", AtLeast, "40"}, {"udAmpEnvRelease", AtLeast, "48"}}}},
    Rule{"swelling-saw", "Brass", {{{"loudest waveform", Is, "Saw"}, {"udFltFreqModEnv", AtLeast, "24"}, {"udAmpEnvAttack", AtLeast, "4"}, {"udAmpEnvSustain", AtLeast, "48"}}}},
    Rule{"held-tone", "Organ", {{{"udAmpEnvAttack", AtMost, "4"}, {"udAmpEnvSustain", AtLeast, "110"}, {"udAmpEnvRelease", AtMost, "16"}}}},
    Rule{"synced-lead", "Hard Lead", {{{"cbOsc12Sync", Is, "on"}}}},
    Rule{"resonant-lead", "Hard Lead", {{{"cbPolyMode", AtMost, "autoglide"}, {"udFltRes", AtLeast, "80"}}}},
    Rule{"distorted-lead", "Hard Lead", {{{"cbPolyMode", AtMost, "autoglide"}, {"udDistLevel", AtLeast, "32"}}}},
    Rule{"one-voice", "Soft Lead", {{{"cbPolyMode", AtMost, "autoglide"}}}},
    Rule{"resonant-stab", "Dance", {{{"udAmpEnvAttack", AtMost, "4"}, {"udAmpEnvSustain", AtMost, "24"}, {"udFltFreqModEnv", AtLeast, "24"}, {"udFltRes", AtLeast, "48"}}}},
    Rule{"anything-else", "Keyboard", {}},
};

// The rules with their names looked up: a clause reads one slot of the measured values.
struct Measured {
  // The decoded parameters come first, in field table order, then the derived measures in the
  // order of kDerived. SlotOf, InfoOf and Measure all rely on this layout.
  std::array<int, kProgramFieldCount + kDerived.size()> values;
};

// A clause ready to evaluate: no text is compared while a sound is being described.
struct CompiledClause {
  std::size_t slot;
  Compare compare;
  int value;
};

struct CompiledRule {
  // Points into the constexpr tables, which live as long as the program, so the text is not
  // copied.
  const Rule* rule;
  std::array<CompiledClause, 4> clauses;
  // How many clauses are in use; the entries after them are zeroed and must not be evaluated, as
  // they would test slot 0 for the value 0.
  std::size_t count;
  int category;  // for a category rule
};

struct MeasureInfo {
  std::string caption;
  ItemList items;
};

// The inverse of SlotOf: slots below kProgramFieldCount belong to the field table, the rest to
// kDerived.
MeasureInfo InfoOf(std::size_t slot) {
  if (slot < kProgramFieldCount) {
    const ParamField& f = kProgramFields[slot];
    return {ParameterName(f), f.items};  // as --where takes it
  }
  const DerivedMeasure& d = kDerived[slot - kProgramFieldCount];
  return {std::string(d.caption), d.items};
}

// Derived names are searched first, so one that equalled a control name would hide that control.
// An unknown name throws, which brings a misspelt rule to light the first time anything is
// described, not only when that rule is reached.
std::size_t SlotOf(std::string_view measure) {
  for (std::size_t i = 0; i < kDerived.size(); ++i) {
    if (kDerived[i].name == measure) return kProgramFieldCount + i;
  }
  const int field = kProgramFields.Find(measure);
  if (field < 0) throw std::logic_error("a describing rule names no measure '" + std::string(measure) + "'");
  return static_cast<std::size_t>(field);
}

// An item of the measure's list, else a number.
int ValueOf(std::size_t slot, std::string_view text) {
  // The list is tried before the number: "Saw" for the loudest waveform becomes 2, while "-1" for
  // the loudest octave, which has no list, is parsed as -1. Text that matches an item gives its
  // position even when it consists of digits.
  const ItemList items = InfoOf(slot).items;
  const auto item = std::find(items.begin(), items.end(), text);
  if (item != items.end()) return static_cast<int>(item - items.begin());
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text has to be consumed, so a value such as "12x" is refused instead of being read
  // as 12.
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::logic_error("a describing rule compares with no item '" + std::string(text) + "'");
  }
  return number;
}

// Keeps the order of the table, since FirstThatHolds depends on it. With `categories` set, each
// result must also be one of CategoryNames and is stored as its index there.
template <std::size_t N>
std::vector<CompiledRule> Compile(const std::array<Rule, N>& rules, bool categories) {
  std::vector<CompiledRule> compiled;
  for (const Rule& rule : rules) {
    CompiledRule c{&rule, {}, 0, 0};
    for (const Clause& clause : rule.when) {
      // The first empty clause ends the rule; one written after a gap would be ignored.
      if (clause.measure.empty()) break;
      const std::size_t slot = SlotOf(clause.measure);
      // The slot is needed first, because the meaning of the value's text depends on that
      // measure's list.
      c.clauses[c.count++] = {slot, clause.compare, ValueOf(slot, clause.value)};
    }
    if (categories) {
      const auto it = std::find(CategoryNames.begin(), CategoryNames.end(), rule.result);
      if (it == CategoryNames.end()) throw std::logic_error("a describing rule names no category '" + std::string(rule.result) + "'");
      c.category = static_cast<int>(it - CategoryNames.begin());
    }
    compiled.push_back(c);
  }
  return compiled;
}

// Everything that depends only on the tables, worked out once. The captions and lists are kept
// beside the rules so that Reason can look them up by slot.
struct RuleBook {
  std::vector<CompiledRule> character = Compile(kCharacterRules, false);
  std::vector<CompiledRule> source = Compile(kSourceRules, false);
  std::vector<CompiledRule> kind = Compile(kKindRules, false);
  std::vector<CompiledRule> category = Compile(kCategoryRules, true);
  std::array<MeasureInfo, kProgramFieldCount + kDerived.size()> info = [] {
    std::array<MeasureInfo, kProgramFieldCount + kDerived.size()> all;
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = InfoOf(i);
    return all;
  }();
};

// Compiled on the first call and shared by later ones. If a rule is faulty, the exception leaves
// the book unbuilt, and the next call tries again and throws again.
const RuleBook& Rules() {
  static const RuleBook book;
  return book;
}

bool Holds(const CompiledClause& c, const Measured& m) {
  const int v = m.values[c.slot];
  switch (c.compare) {
    case Is: return v == c.value;
    case AtLeast: return v >= c.value;
    case AtMost: return v <= c.value;
  }
  return false;
}

// Only the first `count` clauses are tested. With none, all_of is true, which is how the
// "anything-else" rows catch whatever is left. Null means that no row held, as happens in the
// character table for a sound where nothing stands out.
const CompiledRule* FirstThatHolds(const std::vector<CompiledRule>& rules, const Measured& m) {
  for (const CompiledRule& rule : rules) {
    if (std::all_of(rule.clauses.begin(), rule.clauses.begin() + static_cast<std::ptrdiff_t>(rule.count),
                    [&](const CompiledClause& c) { return Holds(c, m); })) {
      return &rule;
    }
  }
  return nullptr;
}

// Meant for the two ordered comparisons only; Reason words an exact match itself.
constexpr std::string_view CompareText(Compare c) { return c == AtLeast ? " >= " : " <= "; }

// Shows a list value by its item and anything else as a number: 2 with the waveform list gives
// "Saw", and an octave of -1 gives "-1". Negative values and those past the end of the list also
// come out as numbers.
void AppendValue(std::string& out, const MeasureInfo& info, int value) {
  if (value >= 0 && static_cast<std::size_t>(value) < info.items.size()) {
    out += info.items[static_cast<std::size_t>(value)];
  } else {
    out += std::to_string(value);
  }
}

// "Pad (long-attack-and-release): Amplitude Envelope A 90 >= 40, Amplitude Envelope R 70 >= 48"
std::string Reason(const CompiledRule& rule, const Measured& m) {
  const RuleBook& book = Rules();
  std::string out(rule.rule->result);
  out += " (";
  out += rule.rule->id;
  out += ")";
  // A rule without clauses has no values to quote.
  if (rule.count == 0) return out + ": no other rule held";
  for (std::size_t i = 0; i < rule.count; ++i) {
    const CompiledClause& c = rule.clauses[i];
    const MeasureInfo& info = book.info[c.slot];
    out += i == 0 ? ": " : ", ";
    out += info.caption;
    // An exact match needs no limit after it, as both values are the same: "Saw (saw-wave): the
    // loudest oscillator's waveform is Saw".
    out += c.compare == Is ? " is " : " ";
    AppendValue(out, info, m.values[c.slot]);
    if (c.compare == AtLeast || c.compare == AtMost) {
      out += CompareText(c.compare);
      AppendValue(out, info, c.value);
    }
  }
  return out;
}

// The parameters must be decoded before the derived measures run, as those read `fields`. The copy
// and the loop together fill every slot of `m`, which starts out uninitialized.
Measured Measure(const ProgramParams& params) {
  Measured m;
  Values fields;
  kProgramFields.Decode(params, fields);
  std::copy(fields.begin(), fields.end(), m.values.begin());
  for (std::size_t i = 0; i < kDerived.size(); ++i) m.values[kProgramFieldCount + i] = kDerived[i].measure(fields);
  return m;
}

}  // namespace

Description Describe(const ProgramParams& params) {
  const RuleBook& book = Rules();
  const Measured m = Measure(params);
  Description d;
  // The order of the tables is the order of the words, and nameReasons gets one entry for each
  // word. A sound with slow attack, a loudest saw and the pad rule as its first kind becomes "Slow
  // Saw Pad".
  for (const auto* rules : {&book.character, &book.source, &book.kind}) {
    const CompiledRule* rule = FirstThatHolds(*rules, m);
    // A table without a match adds neither a word nor a space, so the name may be just "Saw Bass".
    if (rule == nullptr) continue;
    if (!d.name.empty()) d.name += ' ';
    d.name += rule->rule->result;
    d.nameReasons.push_back(Reason(*rule, m));
  }
  const CompiledRule* category = FirstThatHolds(book.category, m);  // the last rule always holds
  // Read without a null check, so the category table has to keep its row without clauses.
  d.category = category->category;
  d.categoryReasons.push_back(Reason(*category, m));
  return d;
}

Description Describe(const AStation& program) { return Describe(program.params); }

// The results stand in the order of the programs, one for each. If sounds A, B, A are all
// described as "Saw Bass", they become "Saw Bass", "Saw Bass 2" and "Saw Bass": identical
// parameters share a number, and only different sounds are told apart.
std::vector<Description> DescribeAll(std::span<const AStation> programs) {
  std::vector<Description> all;
  all.reserve(programs.size());
  // Per name, the distinct sounds that had it, in order: the n-th is numbered n (from 2).
  std::map<std::string, std::vector<ProgramParams>> soundsNamed;
  for (const AStation& program : programs) {
    Description d = Describe(program.params);
    // Looked up by the plain name, before a number is added; otherwise the third sound of a name
    // would not be counted with the first two.
    std::vector<ProgramParams>& sounds = soundsNamed[d.name];
    auto it = std::find(sounds.begin(), sounds.end(), program.params);
    // Takes the iterator that insert returns, because growing the vector may invalidate the
    // earlier one.
    if (it == sounds.end()) it = sounds.insert(sounds.end(), program.params);
    // Counted from 1, so the first sound of a name keeps it without a number.
    const auto n = it - sounds.begin() + 1;
    if (n > 1) {
      d.name += ' ' + std::to_string(n);
      d.nameReasons.push_back(std::to_string(n) + ": another sound of the library has this name already");
    }
    all.push_back(std::move(d));
  }
  return all;
}

}  // namespace ws::explore
