#pragma once
// What differs between two programs, as the editor's controls would show each of them: every
// row of the parameter map whose shown value differs (so a byte that differs only in its eighth
// bit, or in bits no control covers, is no difference), plus the name and the category.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AStation.h"
#include "model/ParameterMap.h"

namespace ws {

struct ParameterDifference {
  std::optional<GroupId> group;  // none for the name and the category, which sit above the groups
  std::string_view groupCaption; // "OSC 1"; "Program" for the name and the category
  std::string_view caption;      // "Waveform"; a control that carries no caption of its own is named by its group
  int field = -1;                // row of the parameter map; -1 for the name and the category
  std::string first;            // the text the controls show for the first program
  std::string second;           // and for the second
};

inline constexpr std::string_view kProgramDifferenceGroup = "Program";

// In layout order: name, category, then the map's rows group by group.
std::vector<ParameterDifference> ProgramDifferences(const AStation& first, const AStation& second);

// `target` with the values of every row of `group` taken from `source`; name, category and the
// rows of other groups stay.
AStation WithGroupFrom(const AStation& target, const AStation& source, GroupId group);

}  // namespace ws
