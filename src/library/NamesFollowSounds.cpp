/*
 * Decides what a slot's record becomes when new parameters arrive, and whether that changed its
 * name or category.
 */
#include "library/NamesFollowSounds.h"

#include <algorithm>

namespace ws {

AStation ArrivedIn(const AStation& held, const Byte* params, const NameOfSound& nameOf) {
  if (std::equal(held.params.begin(), held.params.end(), params)) return held;
  AStation arrived = held;
  SetParams(arrived, params);
  // Cleared before the lookup, so that an unknown sound does not keep the old name.
  arrived.name.fill(0);
  arrived.category = 0;
  if (nameOf) {
    if (const std::optional<SoundName> known = nameOf(arrived.params)) {
      SetProgramName(arrived, known->name);
      arrived.category = known->category;
    }
  }
  return arrived;
}

bool Renamed(const AStation& before, const AStation& after) {
  return before.name != after.name || before.category != after.category;
}

}  // namespace ws
