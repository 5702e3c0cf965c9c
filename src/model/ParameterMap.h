#pragma once
// The parameter map: the field table of the 128 parameter bytes, in the order the editor lays its
// controls out, with the groups it lays them in. Beyond the table's rules:
//  - the portamento mode (byte 5 bit 6) is shown but not stored back;
//  - bytes 71, 124, 126 and 127 have no field and are never written;
//  - a field reads a byte's low seven bits, what a dump carries;
//  - the name keeps its first 63 bytes, byte 63 is not written.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/AStation.h"
#include "model/FieldTable.h"

namespace ws {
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

// A program field with where the editor lays it out.
struct ParamField : Field {
  std::string_view group;    // caption of the group box it sits in
  std::string_view caption;  // label beside the control (empty for check boxes in a caption line)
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
using ProgramFieldTable = FieldTable<ParamField, kProgramFieldCount>;

// One row per field of the 128 parameter bytes, in the order the editor lays its controls out.
extern const ProgramFieldTable kProgramFields;

std::span<const ParamGroup> ProgramParameterGroups();  // indexed by GroupId
const ParamGroup& ProgramGroup(GroupId id);

// What the editor's controls hold for one program.
struct ProgramControls : FieldValues<kProgramFields> {
  std::string name;   // UTF-8
  int category = 0;   // item index of the category list
  friend bool operator==(const ProgramControls&, const ProgramControls&) = default;
};

ProgramControls DecodeProgram(const AStation& record);
void EncodeProgram(const ProgramControls& controls, AStation& record);

}  // namespace ws
