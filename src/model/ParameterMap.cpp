/*
 * Builds, at compile time, the table that ties the program controls to bits of the parameter
 * bytes, then decodes and encodes programs through it. BuildMap appends the rows with small
 * helpers, and a control's value sits at the index of its row, so row order and value order are
 * the same thing. FieldTable does the bit work, while the name and the category travel outside the
 * table. Static assertions stop the build when groups are out of order or when rows overlap or do
 * not fit.
 */
#include "model/ParameterMap.h"

#include <algorithm>

#include "model/Categories.h"
#include "model/Codepage.h"

namespace ws {
namespace {

// These 34 texts follow one leading item in both kFreeRun and kNonSync, so a division has the same
// stored index in either list: 1 is "32 Triplet" and 16 is "1 Bar". Position is meaning here.
// Dropping a text would still compile, shift the later ones and leave an empty item at the end,
// because the array size is given explicitly.
#define WS_TEMPO_DIVISIONS                                                                    \
  "32 Triplet", "32", "16 Triplet", "16", "8 Triplet", "16 Dotted", "8", "4 Triplet",         \
      "8 Dotted", "4", "2 Triplet", "4 Dotted", "2", "Bar Triplet", "2 Dotted", "1 Bar",      \
      "2 Bars Triplet", "1.5 Bars", "2 Bars", "4 Bar Triplet", "3 Bars", "5 Bar Triplet",     \
      "4 Bars", "4.5 Bars", "7 Bar Triplet", "5 Bars", "8 Bar Triplet", "6 Bars", "7 Bars",   \
      "7.5 Bars", "8 Bars", "9 Bars", "10.5 Bars", "12 Bars"

// The 15 phases are indexed 0 to 14. A stored 15 is clamped to 14 and shows as "336".
constexpr std::array<std::string_view, 15> kPhase = {"free-run", "0",   "24",  "48",  "72",
                                                     "96",       "120", "144", "168", "192",
                                                     "240",      "264", "288", "312", "336"};

constexpr std::array<std::string_view, 35> kFreeRun = {"free-run", WS_TEMPO_DIVISIONS};
constexpr std::array<std::string_view, 35> kNonSync = {"non-sync", WS_TEMPO_DIVISIONS};
#undef WS_TEMPO_DIVISIONS
// The items are the first 20 of kNonSync, so the indexes agree between the two lists. A stored
// value above 19 is clamped to "2 Bars".
constexpr std::array<std::string_view, 20> kDelaySync = {
    "non-sync", "32 Triplet", "32",     "16 Triplet",  "16",       "8 Triplet", "16 Dotted",
    "8",        "4 Triplet",  "8 Dotted", "4",         "2 Triplet", "4 Dotted", "2",
    "Bar Triplet", "2 Dotted", "1 Bar", "2 Bars Triplet", "1.5 Bars", "2 Bars"};
// There is no leading "non-sync" item, so the indexes are one lower than in the other sync lists:
// "16" is stored as 3 here and as 4 in kDelaySync. The 16 items use up the four bits of their
// field.
constexpr std::array<std::string_view, 16> kArpSync = {
    "32 Triplet", "32", "16 Triplet", "16", "8 Triplet", "16 Dotted", "8", "4 Triplet",
    "8 Dotted",   "4",  "2 Triplet",  "4 Dotted", "2", "Bar Triplet", "2 Dotted", "1 Bar"};
constexpr std::array<std::string_view, 8> kUnison = {"Off", "2", "3", "4", "5", "6", "7", "8"};
constexpr std::array<std::string_view, 4> kPolyMode = {"mono", "autoglide", "poly", "poly snvs"};
constexpr std::array<std::string_view, 2> kFilterType = {"12 dB/oct", "24 dB/oct"};
constexpr std::array<std::string_view, 4> kOscWave = {"Sine", "Tri", "Saw", "Pulse"};
constexpr std::array<std::string_view, 2> kPortaMode = {"Exponential", "Linear"};
constexpr std::array<std::string_view, 4> kLfoWave = {"Tri", "Saw", "Square", "S/H"};
constexpr std::array<std::string_view, 6> kArpPattern = {"Up", "Down", "UD1", "UD2", "Order", "Random"};
constexpr std::array<std::string_view, 4> kArpOctaves = {"1", "2", "3", "4"};
constexpr std::array<std::string_view, 4> kArpDestination = {"Internal", "External", "Int + Ext",
                                                             "Ext + Played"};
constexpr std::array<std::string_view, 13> kDelayRatio = {"1/1", "4/3", "3/4", "3/2", "2/3",
                                                          "2/1", "1/2", "3/1", "1/3", "4/1",
                                                          "1/4", "1/0", "0/1"};
constexpr std::array<std::string_view, 6> kReverbType = {"Echo chamber", "Small room", "Small hall",
                                                         "Large room",   "Large hall", "Grand hall"};
constexpr std::array<std::string_view, 4> kLfoPosition = {"Off", "Left", "Centre", "Right"};
constexpr std::array<std::string_view, 4> kEqPosition = {"Off", "Low", "Mid", "High"};
constexpr std::array<std::string_view, 2> kVocoderType = {"High pass", "Noise"};
constexpr std::array<std::string_view, 2> kChorusPhaser = {"Chorus", "Phaser"};
using enum FieldKind;

using enum GroupId;

// The position of an entry must equal its GroupId, because Row and ProgramGroup index this array
// by the id. Insert a new group at the place its id has in the enumeration.
constexpr std::array<ParamGroup, kProgramGroupCount> kGroups = {{
    {Main, "Main", 1},
    {Portamento, "Portamento/Glide", 1, Main},
    {Osc1, "OSC 1", 1},
    {Osc2, "OSC 2", 1},
    {Osc3, "OSC 3", 1},
    {AmpEnvelope, "Amplitude Envelope", 1, std::nullopt, Tint::None, EnvelopeKind::Amplitude},
    {Mixer, "Mixer", 2},
    {External, "External", 2, std::nullopt, Tint::ExternalAudio},
    {Lfo1, "LFO 1", 2, std::nullopt, Tint::Lfo1},
    {Lfo2, "LFO 2", 2, std::nullopt, Tint::Lfo2},
    {Fm, "FM (Osc 2-3)", 2},
    {ModEnvelope, "Mod. Envelope", 2, std::nullopt, Tint::None, EnvelopeKind::Modulation},
    {Filter, "Filter", 3},
    {ModWheel, "Modulation Wheel", 3},
    {AfterTouch, "After Touch", 3},
    {Breath, "Breath Controller", 3},
    {Vocoder, "Vocoder", 3, std::nullopt, Tint::ExternalAudio},
    {ChorusPhaser, "Chorus/Phaser", 4},
    {Delay, "Delay", 4},
    {Reverb, "Reverb", 4},
    {Eq, "EQ", 4},
    {Distortion, "Distortion", 4},
    {Pan, "Pan", 4},
    {Arpeggiator, "Arpeggiator", 4},
}};

// Without this check, two swapped entries would still compile and give rows the caption of the
// wrong group.
constexpr bool GroupsInIdOrder() {
  for (std::size_t i = 0; i < kGroups.size(); ++i) {
    if (static_cast<std::size_t>(kGroups[i].id) != i) return false;
  }
  return true;
}
static_assert(GroupsInIdOrder());

// The other row helpers end up here. The inner braces fill the Field base in its declaration
// order, leaving storedBack true and altControl empty. The group caption is copied from kGroups,
// so it is not repeated in the rows.
constexpr ParamField Row(GroupId g, std::string_view cap, std::string_view ctl, int byte, int low,
                         int width, FieldKind kind, int lo, int hi, ItemList items) {
  return {{ctl, byte, low, width, kind, lo, hi, items}, kGroups[static_cast<std::size_t>(g)].caption, cap, g};
}

// With seven bits read from a byte, 0 to 127 covers whatever can arrive, and clamping never alters
// such a value.
constexpr ParamField Val(GroupId g, std::string_view cap, std::string_view ctl, int byte) {
  return Row(g, cap, ctl, byte, 0, 8, Value, 0, 127, {});
}
// The default range covers stored 0 to 127 in full. A narrower range loses what lies outside it:
// with -12 to 12, a stored 80 means 16, is shown as 12 and is written back as 76.
constexpr ParamField Bip(GroupId g, std::string_view cap, std::string_view ctl, int byte,
                         int lo = -64, int hi = 63) {
  return Row(g, cap, ctl, byte, 0, 8, Bipolar, lo, hi, {});
}
// The list may have fewer items than the bits can count, and surplus values then show as the last
// item. A list too long for its bits fails RowsFitTheRecord, since its last index would spill out
// of the field.
constexpr ParamField Lst(GroupId g, std::string_view cap, std::string_view ctl, int byte, int low, int width,
                         ItemList items) {
  return Row(g, cap, ctl, byte, low, width, List, 0, static_cast<int>(items.size()) - 1, items);
}
constexpr ParamField Chk(GroupId g, std::string_view cap, std::string_view ctl, int byte, int bit) {
  return Row(g, cap, ctl, byte, bit, 1, Check, 0, 1, kOffOn);
}
// The two bits hold 0 to 3, shown as -1 to 2, so no stored octave is clamped and a stored 1 means
// octave 0.
constexpr ParamField Oct(GroupId g, std::string_view ctl, int byte, int low) {
  return Row(g, "Octave", ctl, byte, low, 2, Octave, -1, 2, {});
}
// The row is taken by value and returned, so the call can wrap another helper inside push_back.
// Only the placement changes, not how the value is stored.
constexpr ParamField Placed(ParamField f, FieldPlace place) {
  f.place = place;
  return f;
}

// The rows in the making, in table order.
struct Rows {
  std::array<ParamField, kProgramFieldCount> rows{};
  std::size_t count = 0;
  // A row beyond kProgramFieldCount would write outside the array, which is not allowed in a
  // constant expression, so the build stops. Too few rows are caught at the end of BuildMap.
  constexpr void push_back(const ParamField& f) { rows[count++] = f; }
};

// The eight value controls that OSC 1, 2 and 3 share, from their first byte on.
constexpr void AddOscillator(Rows& rows, GroupId g, int n, int firstByte,
                   std::span<const std::string_view, 10> names) {
  // Bytes 5 and 6 pack the waveforms and octaves of the three oscillators, two bits apiece:
  // oscillator 1 uses bits 0-1, oscillator 2 bits 2-3 and oscillator 3 bits 4-5. Bit 6 of both
  // bytes belongs to other rows, the portamento mode and the oscillator sync.
  const int bits = 2 * (n - 1);
  rows.push_back(Lst(g, "Waveform", names[0], 5, bits, 2, kOscWave));
  rows.push_back(Oct(g, names[1], 6, bits));
  // From here on, an oscillator owns eight whole bytes in a row. The first bytes 7, 15 and 23
  // therefore give 7-14, 15-22 and 23-30, with no gap between them.
  rows.push_back(Bip(g, "Semitones", names[2], firstByte, -12, 12));
  rows.push_back(Bip(g, "Cents", names[3], firstByte + 1, -50, 50));
  rows.push_back(Bip(g, "PB amount", names[4], firstByte + 2));
  rows.push_back(Bip(g, "LFO1 pitch", names[5], firstByte + 3));
  rows.push_back(Bip(g, "Mod Env pitch", names[6], firstByte + 4));
  rows.push_back(Bip(g, "Pulse width", names[7], firstByte + 5));
  rows.push_back(Bip(g, "LFO2 PWM", names[8], firstByte + 6));
  rows.push_back(Bip(g, "Mod env PWM", names[9], firstByte + 7));
}

// AddOscillator picks these names by position. Swapping two of the whole-byte names would pass the
// compile-time checks and silently connect the controls to each other's bytes.
constexpr std::array<std::string_view, 10> kOsc1 = {
    "cbOSC1WF", "udOsc1Oct", "udOsc1ST", "udOsc1Cents", "udOsc1PB",
    "udOsc1LFO1", "udOsc1MEP", "udOsc1PW", "udOsc1LFO2PWM", "udOsc1MEPWM"};
constexpr std::array<std::string_view, 10> kOsc2 = {
    "cbOSC2WF", "udOsc2Oct", "udOsc2ST", "udOsc2Cents", "udOsc2PB",
    "udOsc2LFO1", "udOsc2MEP", "udOsc2PW", "udOsc2LFO2PWM", "udOsc2MEPWM"};
constexpr std::array<std::string_view, 10> kOsc3 = {
    "cbOSC3WF", "udOsc3Oct", "udOsc3ST", "udOsc3Cents", "udOsc3PB",
    "udOsc3LFO1", "udOsc3MEP", "udOsc3PW", "udOsc3LFO2PWM", "udOsc3MEPWM"};

// Initialised by position, and the two halves differ in order: the names run speed, delay, wave,
// sync, but the bytes run speed, sync, delay. The numbers are all plain ints, so a mix-up compiles
// and is caught only if rows then overlap or leave the record.
struct LfoNames {
  GroupId group;
  std::string_view speed, delay, wave, sync, delayMulti, keySync, phShift, lockAll;
  int speedByte, syncByte, delayByte, multiBit, waveBit, keySyncBit, phShiftBit, lockBit;
};

// Both LFOs share bytes 78 and 79, which is why bit positions are passed in. In byte 78 the delay
// multi flags take bits 0 and 1 and the waveforms bits 2-3 and 4-5. In byte 79 LFO 1 has bits 0-2
// and LFO 2 bits 3-5.
constexpr void AddLfo(Rows& rows, const LfoNames& l) {
  rows.push_back(Val(l.group, "Nsync speed", l.speed, l.speedByte));
  rows.push_back(Val(l.group, "Delay", l.delay, l.delayByte));
  rows.push_back(Lst(l.group, "Waveform", l.wave, 78, l.waveBit, 2, kLfoWave));
  rows.push_back(Lst(l.group, "Sync speed", l.sync, l.syncByte, 0, 8, kFreeRun));
  rows.push_back(Chk(l.group, "Delay multi", l.delayMulti, 78, l.multiBit));
  rows.push_back(Chk(l.group, "Keysync", l.keySync, 79, l.keySyncBit));
  rows.push_back(Chk(l.group, "Keysync ph shift", l.phShift, 79, l.phShiftBit));
  rows.push_back(Chk(l.group, "Lock ph all voices", l.lockAll, 79, l.lockBit));
}

struct ControllerNames {
  GroupId group;
  std::string_view oscsPitch, lfo1Pitch, filterFreq, filterLfo2Freq, amplitude;
  int offset;  // the three controllers' bytes interleave: wheel, aftertouch, breath
};

// The offset 0, 1 or 2 picks one byte out of five groups of three. Aftertouch, with offset 1, gets
// bytes 32, 35, 49, 54 and 82. An offset of 3 would run into a neighbouring field, such as byte 34
// for the oscillator pitch.
constexpr void AddController(Rows& rows, const ControllerNames& n) {
  rows.push_back(Bip(n.group, "Oscs pitch", n.oscsPitch, 31 + n.offset));
  rows.push_back(Bip(n.group, "LFO1 pitch", n.lfo1Pitch, 34 + n.offset));
  rows.push_back(Bip(n.group, "Filter freq", n.filterFreq, 48 + n.offset));
  rows.push_back(Bip(n.group, "Flt lfo2 freq", n.filterLfo2Freq, 53 + n.offset));
  rows.push_back(Bip(n.group, "Amplitude", n.amplitude, 81 + n.offset));
}

// Rows are listed by column and group, not by byte, so one byte's fields can be far apart. Before
// adding a row to a packed byte, look through the whole function for that byte number. Adding or
// removing a row also means changing kProgramFieldCount.
constexpr std::array<ParamField, kProgramFieldCount> BuildMap() {
  Rows r;
  // Column 1
  r.push_back(Val(Main, "Voice Lev", "udVoiceLevel", 125));
  // Byte 0 is shared by three rows: the unison count in bits 0-2, this mode in bits 3-4 and the
  // filter type in bit 5.
  r.push_back(Lst(Main, "Poly Mode", "cbPolyMode", 0, 3, 2, kPolyMode));
  r.push_back(Val(Main, "Unison det", "udUnisonDetune", 1));
  r.push_back(Val(Main, "Rnd Det.", "udRandomDetune", 2));
  {
    // Encode takes bit 6 of byte 5 from the record it is writing into and ORs the three waveforms
    // in beside it. The target record must therefore already hold the setting that is to survive.
    ParamField mode = Lst(Portamento, "Mode", "cbPortaMode", 5, 6, 1, kPortaMode);
    mode.storedBack = false;  // the device's own setting: shown, never stored back
    r.push_back(mode);
  }
  r.push_back(Val(Portamento, "Time", "udPortaTime", 3));
  r.push_back(Bip(Portamento, "Preglide ST", "udPreGlideST", 4, -12, 12));
  r.push_back(Val(Main, "Ring mod12", "udFltRingMod12", 41));
  r.push_back(Lst(Main, "Unison count", "cbUnisonCount", 0, 0, 3, kUnison));
  // The field claims bits 3-7 of byte 80, but the table's seven-bit mask hides bit 7. That leaves
  // 0 to 15 to read, and the highest index, 14, still fits. Bits 0-2 hold the three envelope multi
  // flags.
  r.push_back(Lst(Main, "Osc keysync", "cbWaveKeySyncPhase", 80, 3, 5, kPhase));
  r.push_back(Chk(Main, "Osc1 > 2 sync", "cbOsc12Sync", 6, 6));
  AddOscillator(r, Osc1, 1, 7, kOsc1);
  AddOscillator(r, Osc2, 2, 15, kOsc2);
  AddOscillator(r, Osc3, 3, 23, kOsc3);
  r.push_back(Bip(AmpEnvelope, "Vel depth", "udAmpEnvVelocity", 61));
  r.push_back(Chk(AmpEnvelope, "Multi", "cbAmpEnvMulti", 80, 0));
  r.push_back(Placed(Val(AmpEnvelope, "A", "udAmpEnvAttack", 62), FieldPlace::Envelope));
  r.push_back(Placed(Val(AmpEnvelope, "D", "udAmpEnvDecay", 63), FieldPlace::Envelope));
  r.push_back(Placed(Val(AmpEnvelope, "S", "udAmpEnvSustain", 64), FieldPlace::Envelope));
  r.push_back(Placed(Val(AmpEnvelope, "R", "udAmpEnvRelease", 65), FieldPlace::Envelope));
  // Column 2
  r.push_back(Val(Mixer, "Osc 1", "udMixOsc1", 37));
  r.push_back(Val(Mixer, "Osc 2", "udMixOsc2", 38));
  r.push_back(Val(Mixer, "Osc 3", "udMixOsc3", 39));
  r.push_back(Val(Mixer, "Noise", "udMixNoise", 40));
  {
    ParamField input = Val(Mixer, "Ext. in", "udFltExtIn", 42);
    input.tint = Tint::ExternalAudio;
    r.push_back(input);
  }
  // Byte 123 has rows for bits 3, 5 and 6 only. Encoding rebuilds the byte from those, so its
  // other bits become 0.
  r.push_back(Chk(External, "Audio Trg", "cbExtAudioTrigger", 123, 5));
  r.push_back(Chk(External, "Audio Fx", "cbExtAudioFx", 123, 6));
  AddLfo(r, {Lfo1, "udLFO1NonSyncSpeed", "udLFO1Delay", "cbLFO1Waveform", "cbLFO1SyncSpeed",
             "cbLFO1DelayMulti", "cbLFO1KeySync", "cbLFO1KeySyncPhShift", "cbLFO1LockPhaseAll",
             72, 73, 74, 0, 2, 1, 0, 2});
  AddLfo(r, {Lfo2, "udLFO2NonSyncSpeed", "udLFO2Delay", "cbLFO2Waveform", "cbLFO2SyncSpeed",
             "cbLFO2DelayMulti", "cbLFO2KeySync", "cbLFO2KeySyncPhShift", "cbLFO2LockPhaseAll",
             75, 76, 77, 1, 4, 4, 3, 5});
  r.push_back(Val(Fm, "Level", "udFMLevel", 56));
  r.push_back(Bip(Fm, "Depth", "udFMDepth", 57));
  r.push_back(Bip(Fm, "Vel", "udFMVelocity", 58));
  r.push_back(Val(Fm, "Attack", "udFMAttack", 59));
  r.push_back(Val(Fm, "Decay", "udFMDecay", 60));
  r.push_back(Chk(Fm, "Multi", "cbFMMulti", 80, 2));
  r.push_back(Bip(ModEnvelope, "Vel depth", "udModEnvVelocity", 66));
  r.push_back(Chk(ModEnvelope, "Multi", "cbModEnvMulti", 80, 1));
  r.push_back(Placed(Val(ModEnvelope, "A", "udModEnvAttack", 67), FieldPlace::Envelope));
  r.push_back(Placed(Val(ModEnvelope, "D", "udModEnvDecay", 68), FieldPlace::Envelope));
  r.push_back(Placed(Val(ModEnvelope, "S", "udModEnvSustain", 69), FieldPlace::Envelope));
  r.push_back(Placed(Val(ModEnvelope, "R", "udModEnvRelease", 70), FieldPlace::Envelope));
  // Column 3
  r.push_back(Val(Filter, "Freq", "udFltFreq", 46));
  r.push_back(Val(Filter, "Res", "udFltRes", 44));
  r.push_back(Val(Filter, "Kbd Trk", "udFltKbdTrack", 47));
  r.push_back(Val(Filter, "Q Norm", "udFltQ", 45));
  r.push_back(Val(Filter, "Overdrive", "udFltOD", 43));
  r.push_back(Bip(Filter, "Freq lfo2 mod", "udFltFreqLFO2Mod", 51));
  r.push_back(Bip(Filter, "Freq mod env", "udFltFreqModEnv", 52));
  r.push_back(Lst(Filter, "Type", "cbFilterType", 0, 5, 1, kFilterType));
  AddController(r, {ModWheel, "udMWOscsPitch", "udMWLFO1Pitch", "udMWFilterFreq",
                    "udMWFilterLFO2Freq", "udMWAmplitude", 0});
  AddController(r, {AfterTouch, "udATOscsPitch", "udATLFO1Pitch", "udATFilterFreq",
                    "udATFilterLFO2Freq", "udATAmplitude", 1});
  AddController(r, {Breath, "udBCOscsPitch", "udBCLFO1Pitch", "udBCFilterFreq",
                    "udBCFilterLFO2Freq", "udBCAmplitude", 2});
  r.push_back(Val(Vocoder, "Balance", "udVocoderBalance", 89));
  r.push_back(Val(Vocoder, "Stereo width", "udVocoderStereo", 90));
  r.push_back(Val(Vocoder, "Sibilance", "udVocoderSibilance", 91));
  r.push_back(Lst(Vocoder, "Type", "cbVocoderType", 123, 3, 1, kVocoderType));
  // Column 4
  {
    // One bit drives two buttons: 1 checks rbPhaser and 0 checks rbChorus. The captions follow the
    // same order, "Chorus" at index 0 and "Phaser" at 1. The reverb type occupies bits 0-2 of the
    // same byte.
    ParamField pair = Placed(Row(ChorusPhaser, "", "rbPhaser", 121, 3, 1, RadioPair, 0, 1, kChorusPhaser),
                             FieldPlace::CaptionLine);
    pair.altControl = "rbChorus";
    r.push_back(pair);
  }
  r.push_back(Val(ChorusPhaser, "Send", "udChorusLevel", 110));
  r.push_back(Bip(ChorusPhaser, "MW", "udChorusMW", 111));
  r.push_back(Val(ChorusPhaser, "Nsync rate", "udChorusNonSyncRate", 112));
  r.push_back(Lst(ChorusPhaser, "Sync rate", "cbChorusSyncRate", 113, 0, 8, kNonSync));
  r.push_back(Bip(ChorusPhaser, "Feedback", "udChorusFeedback", 114));
  r.push_back(Val(ChorusPhaser, "Mod depth", "udChorusModDepth", 115));
  r.push_back(Val(ChorusPhaser, "Mod centre", "udChorusModCentre", 116));
  // Byte 122 holds three start positions: chorus in bits 0-1, pan in bits 2-3 and EQ in bits 4-5.
  // The value 0x1B thus reads as chorus "Right", pan "Centre" and EQ "Low".
  r.push_back(Lst(ChorusPhaser, "LFO init pos", "cbChorusSyncMode", 122, 0, 2, kLfoPosition));
  r.push_back(Val(Delay, "Send", "udDelayLevel", 100));
  r.push_back(Bip(Delay, "MW", "udDelayMW", 101));
  r.push_back(Val(Delay, "Nsync time", "udDelayNonSyncTime", 102));
  r.push_back(Lst(Delay, "Sync time", "cbDelaySyncTime", 103, 0, 8, kDelaySync));
  r.push_back(Val(Delay, "Feedback", "udDelayFeedback", 104));
  r.push_back(Val(Delay, "Stereo width", "udDelayStereo", 105));
  r.push_back(Lst(Delay, "Ratio", "cbDelayRatio", 106, 0, 8, kDelayRatio));
  r.push_back(Val(Reverb, "Send", "udReverbLevel", 107));
  r.push_back(Bip(Reverb, "MW", "udReverbMW", 108));
  r.push_back(Val(Reverb, "Decay", "udReverbDecay", 109));
  r.push_back(Lst(Reverb, "Type", "cbReverbType", 121, 0, 3, kReverbType));
  r.push_back(Val(Eq, "Level", "udEQLevel", 92));
  r.push_back(Val(Eq, "Frequency", "udEQFreq", 93));
  r.push_back(Val(Eq, "Nsync mod ", "udEQNsyncModRate", 94));
  r.push_back(Lst(Eq, "Sync rate", "cbEQSyncRate", 95, 0, 8, kNonSync));
  r.push_back(Val(Eq, "Mod depth", "udEQModDepth", 96));
  r.push_back(Lst(Eq, "LFO init pos", "cbEQSyncMode", 122, 4, 2, kEqPosition));
  r.push_back(Val(Distortion, "Level", "udDistLevel", 97));
  r.push_back(Bip(Distortion, "MW", "udDistMW", 98));
  r.push_back(Val(Distortion, "Compens.", "udDistComp", 99));
  r.push_back(Bip(Pan, "Position", "udPanPosition", 117));
  r.push_back(Val(Pan, "Nsync speed", "udPanNonSyncRate", 118));
  r.push_back(Lst(Pan, "Sync rate", "cbPanSyncRate", 119, 0, 8, kFreeRun));
  r.push_back(Val(Pan, "Mod depth", "udPanModDepth", 120));
  r.push_back(Lst(Pan, "LFO init pos", "cbPanSyncMode", 122, 2, 2, kLfoPosition));
  // Byte 88 is packed full by five rows: octaves in bits 0-1, on in bit 2, key sync in bit 3,
  // latch in bit 4 and destination from bit 5 up. The value 70 means three octaves, switched on,
  // to "Int + Ext".
  r.push_back(Placed(Chk(Arpeggiator, "", "cbArpOn", 88, 2), FieldPlace::CaptionLine));
  // The stored 0 to 127 is shown 64 higher, so a stored 56 appears as 120.
  r.push_back(Row(Arpeggiator, "Rate", "udArpRate", 84, 0, 8, ArpRate, 64, 191, {}));
  r.push_back(Lst(Arpeggiator, "Sync ", "cbArpSync", 85, 0, 4, kArpSync));
  r.push_back(Val(Arpeggiator, "Gate time", "udArpGateTime", 86));
  r.push_back(Lst(Arpeggiator, "Pattern", "cbArpPattern", 87, 0, 3, kArpPattern));
  r.push_back(Lst(Arpeggiator, "Octaves", "cbArpOctaves", 88, 0, 2, kArpOctaves));
  r.push_back(Lst(Arpeggiator, "Dest", "cbArpDestination", 88, 5, 3, kArpDestination));
  r.push_back(Chk(Arpeggiator, "Key Sync", "cbArpKeySync", 88, 3));
  r.push_back(Chk(Arpeggiator, "Latch", "cbArpLatch", 88, 4));
  // Reaching a throw during constant evaluation is a compile error, so a short table never gets as
  // far as running code. Without it, the leftover default rows would remain at the end of the
  // table.
  if (r.count != kProgramFieldCount) throw "the parameter map lists a row too few";
  return r.rows;
}

}  // namespace

// The mask 0x7F drops bit 7 before decoding: 0xC0 in byte 46 reads as 64.
constexpr ProgramFieldTable kProgramFields(BuildMap(), kParamCount, 0x7F);
static_assert(kProgramFields.RowsFitTheRecord());
// Encode ORs the fields of a byte together, so two rows sharing a bit would corrupt each other's
// values.
static_assert(kProgramFields.RowsDoNotOverlap());

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const ParamGroup> ProgramParameterGroups() {
  return kGroups;
}

// The id is used as an index without a range check, so it must name a real group.
const ParamGroup& ProgramGroup(GroupId id) { return kGroups[static_cast<std::size_t>(id)]; }

ProgramControls DecodeProgram(const AStation& record) {
  ProgramControls c;
  c.name = ProgramName(record);
  // Clamping keeps the category a valid index into CategoryNames: 99 becomes 17 and -1 becomes 0.
  c.category = std::clamp(record.category, 0, static_cast<int>(CategoryNames.size()) - 1);
  kProgramFields.Decode(record.params, c.values);
  return c;
}

// Updates a record in place, so pass the one the controls were decoded from: bytes without a row
// and the portamento mode keep what the record holds. A decode followed by an encode can still
// change bytes, because values outside a control's range come back clamped.
void EncodeProgram(const ProgramControls& c, AStation& record) {
  SetProgramName(record, c.name);
  record.category = std::clamp(c.category, 0, static_cast<int>(CategoryNames.size()) - 1);
  kProgramFields.Encode(c.values, record.params);
}

}  // namespace ws
