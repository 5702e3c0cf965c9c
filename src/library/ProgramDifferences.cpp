/*
 * Both functions decode programs into control values and walk kProgramFields, where row i
 * describes values[i]. ProgramDifferences reports the rows whose values differ. WithGroupFrom
 * replaces one group's values and encodes the result, then copies the bits of fields that encoding
 * does not store.
 */
#include "library/ProgramDifferences.h"

#include <algorithm>

#include "model/Categories.h"

namespace ws {

std::vector<ParameterDifference> ProgramDifferences(const AStation& first, const AStation& second) {
  const ProgramControls a = DecodeProgram(first);
  const ProgramControls b = DecodeProgram(second);
  std::vector<ParameterDifference> out;
  if (a.name != b.name) out.push_back({std::nullopt, kProgramDifferenceGroup, "Name", -1, a.name, b.name});
  if (a.category != b.category) {
    out.push_back({std::nullopt, kProgramDifferenceGroup, "Category", -1,
                   std::string(CategoryNames[static_cast<std::size_t>(a.category)]),
                   std::string(CategoryNames[static_cast<std::size_t>(b.category)])});
  }
  const auto& map = kProgramFields;
  // Kept apart from `out` because the sort below dereferences `group`, which is empty for the name
  // and the category. The stable sort keeps the map's order within a group.
  std::vector<ParameterDifference> fields;
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (a.values[i] == b.values[i]) continue;
    const ParamField& f = map[i];
    fields.push_back({f.groupId, f.group, f.caption.empty() ? f.group : f.caption, static_cast<int>(i),
                      ShownText(f, a.values[i]), ShownText(f, b.values[i])});
  }
  // The map lists an inner group's rows among its parent's; the table shows group after group.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const ParameterDifference& x, const ParameterDifference& y) { return *x.group < *y.group; });
  out.insert(out.end(), fields.begin(), fields.end());
  return out;
}

AStation WithGroupFrom(const AStation& target, const AStation& source, GroupId group) {
  ProgramControls values = DecodeProgram(target);
  const ProgramControls from = DecodeProgram(source);
  const auto& map = kProgramFields;
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (map[i].groupId == group) values.values[i] = from.values[i];
  }
  // Starting from a copy of the target keeps whatever EncodeProgram does not write.
  AStation result = target;
  EncodeProgram(values, result);
  // A field that is shown but never stored back (the portamento mode) is copied as stored.
  for (const ParamField& f : map) {
    if (f.groupId != group || f.storedBack) continue;
    const auto b = static_cast<std::size_t>(f.byte);
    const int mask = FieldMask(f);
    // Only the field's own bits change, as other fields may share the byte. With mask 0x0C, target
    // 0xF3 and source 0x08 the result is 0xFB.
    result.params[b] = static_cast<Byte>((result.params[b] & ~mask) | (source.params[b] & mask));
  }
  return result;
}

}  // namespace ws
