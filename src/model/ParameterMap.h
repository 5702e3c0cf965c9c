#pragma once
// The parameter map: one row per field of the 128 parameter bytes, in the order the editor lays
// its controls out. One generic decode turns a record into the values its controls show, one
// generic encode turns control values back into bytes by the record rules:
//  - every byte that holds fields is rebuilt from 0 by ORing in each field, so bits no field
//    covers end up 0;
//  - a field that is shown but not stored back (portamento mode, byte 5 bit 6) keeps its bits;
//  - bytes 71, 124, 126 and 127 have no field and are never written;
//  - the name keeps its first 63 bytes, byte 63 is not written.
// A stored value a control cannot show is shown clamped to the control's range (a list shows
// its nearest item), so storing it back always yields a data byte 0..127.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/AStation.h"

namespace ws {

using ItemList = std::span<const std::string_view>;

enum class FieldKind {
  Value,     // shown as stored
  Bipolar,   // shown as stored - 64
  ArpRate,   // shown as stored + 64
  Octave,    // shown as stored - 1
  List,      // shown as the item whose index is the stored field
  Check,     // one bit, checked when 1
  RadioPair, // one bit: 1 checks `control`, 0 checks `altControl`
};

// The group boxes of the "Program Buffer" area, in layout order.
enum class GroupId {
  Main, Portamento, Osc1, Osc2, Osc3, AmpEnvelope,
  Mixer, External, Lfo1, Lfo2, Fm, ModEnvelope,
  Filter, ModWheel, AfterTouch, Breath, Vocoder,
  ChorusPhaser, Delay, Reverb, Eq, Distortion, Pan, Arpeggiator,
};
inline constexpr std::size_t kProgramGroupCount = 24;

// The colour that marks what a group or a control concerns: each LFO has its own, and whatever
// concerns the external audio input is green.
enum class Tint { None, Lfo1, Lfo2, ExternalAudio };

// Where the editor puts a row's control within its group.
enum class FieldPlace {
  Cell,         // in the group's rows, beside its caption (a check box carries its own)
  CaptionLine,  // in the group's caption line: the chorus/phaser pair, the arpeggiator switch
  Envelope,     // beside the group's envelope graph, in attack, decay, sustain, release order
};

enum class EnvelopeKind { None, Amplitude, Modulation };

struct ParamField {
  std::string_view group;    // caption of the group box it sits in
  std::string_view caption;  // label beside the control (empty for check boxes in a caption line)
  std::string_view control;  // control name, e.g. "udOsc1Oct"
  int byte;                  // parameter byte 0..127
  int lowBit;                // lowest bit of the field
  int width;                 // bits; 8 takes the whole byte
  FieldKind kind;
  int minimum;               // shown range (lists: 0..items-1, checks: 0..1)
  int maximum;
  ItemList items;            // list items, or the two captions of a radio pair / check box
  bool storedBack = true;    // false only for the portamento mode
  std::string_view altControl = {};  // the other radio button of a RadioPair
  GroupId groupId = GroupId::Main;   // the group box it sits in, whose caption is `group`
  FieldPlace place = FieldPlace::Cell;
  Tint tint = Tint::None;            // a control marked apart from its group
};

// Group boxes of the "Program Buffer" area, in layout order, with the column (1..4) they sit in.
struct ParamGroup {
  GroupId id;
  std::string_view caption;
  int column;
  std::optional<GroupId> parent = std::nullopt;  // the enclosing group of an inner group
  Tint tint = Tint::None;
  EnvelopeKind envelope = EnvelopeKind::None;    // the envelope whose graph the group draws
};

inline constexpr std::size_t kProgramFieldCount = 152;

std::span<const ParamField, kProgramFieldCount> ProgramParameterMap();
std::span<const ParamGroup> ProgramParameterGroups();  // indexed by GroupId
const ParamGroup& ProgramGroup(GroupId id);
// Index of the row with this control name (either radio button of a pair), or -1.
int FindProgramField(std::string_view control);

// What the editor's controls hold for one program.
struct ProgramControls {
  std::string name;   // UTF-8
  int category = 0;   // item index of the category list
  std::array<int, kProgramFieldCount> values{};  // per row of the map, as the control shows it

  int& operator[](std::string_view control);
  int operator[](std::string_view control) const;
  friend bool operator==(const ProgramControls&, const ProgramControls&) = default;
};

ProgramControls DecodeProgram(const AStation& record);
void EncodeProgram(const ProgramControls& controls, AStation& record);

// The value a control shows for a stored field, clamped into the control's range, and back.
int ShownValue(const ParamField& field, int storedField);
int StoredField(const ParamField& field, int shownValue);
// The text a control shows: the item for lists, "on"/"off" for checks, the number otherwise.
std::string ShownText(const ParamField& field, int shownValue);

// The shared list texts.
namespace lists {
extern const std::array<std::string_view, 34> kTempoDivisions;
extern const std::array<std::string_view, 15> kPhase;
}  // namespace lists

}  // namespace ws
