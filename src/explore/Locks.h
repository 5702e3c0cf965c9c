#pragma once
// What the explorer leaves alone: parameters locked one by one or by the editor's group boxes.
// A group is named by its caption as the window shows it ("OSC 1", "Filter", "Amplitude
// Envelope"); locking a group locks the groups inside it too (Main holds Portamento/Glide).

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/ParameterMap.h"

namespace ws::explore {

// The group whose caption this is, in any case; none for an unknown caption.
std::optional<GroupId> GroupNamed(std::string_view caption);

// The rows of the program field table that sit in the group or in a group inside it.
std::vector<std::size_t> FieldsOfGroup(GroupId group);

class Locks {
 public:
  void LockGroup(GroupId group);
  void LockField(std::size_t row);
  bool IsLocked(std::size_t row) const { return fields_.test(row); }
  bool Any() const { return fields_.any(); }

 private:
  std::bitset<kProgramFieldCount> fields_;
};

}  // namespace ws::explore
