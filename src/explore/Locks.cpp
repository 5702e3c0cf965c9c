/*
 * Turns a group's caption into the rows of the program field table that lie inside that group, and
 * keeps locks as one bit per row.
 */
#include "explore/Locks.h"

#include <algorithm>
#include <cctype>

namespace ws::explore {
namespace {

bool SameCaption(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Climbs the parent links starting at inner itself, so a group lies within itself. The climb ends
// at a group without a parent, which is why the links must not form a cycle.
bool Within(GroupId inner, GroupId outer) {
  for (std::optional<GroupId> g = inner; g; g = ProgramGroup(*g).parent) {
    if (*g == outer) return true;
  }
  return false;
}

}  // namespace

std::optional<GroupId> GroupNamed(std::string_view caption) {
  for (const ParamGroup& g : ProgramParameterGroups()) {
    if (SameCaption(g.caption, caption)) return g.id;
  }
  return std::nullopt;
}

std::vector<std::size_t> FieldsOfGroup(GroupId group) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < kProgramFields.size(); ++i) {
    if (Within(kProgramFields[i].groupId, group)) rows.push_back(i);
  }
  return rows;
}

void Locks::LockGroup(GroupId group) {
  for (std::size_t row : FieldsOfGroup(group)) fields_.set(row);
}

void Locks::LockField(std::size_t row) { fields_.set(row); }

}  // namespace ws::explore
