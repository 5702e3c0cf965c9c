#pragma once
// A name describes a sound, not a slot. When parameters from outside (a dump from the
// synthesizer, an imported SysEx file) land in a slot and differ from what it held, its old name
// and category no longer fit: the slot takes the name and category known for exactly those
// parameters (the sound database's), or else no name at all. The old name stays with the old
// sound wherever that is kept.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/AStation.h"

namespace ws {

struct SoundName {
  std::string name;  // UTF-8
  std::int32_t category = 0;
};

// The name and category known for exactly these parameters; nullopt when none is.
using NameOfSound = std::function<std::optional<SoundName>(const ProgramParams&)>;

// What `held` becomes when `params` arrive in it: the same record when the parameters are the
// same; else the new parameters, the reserved bytes as held, and the name and category `nameOf`
// knows (none when it is empty or knows nothing).
AStation ArrivedIn(const AStation& held, const Byte* params, const NameOfSound& nameOf);

// The arrival changed what the slot is called or how it is filed.
bool Renamed(const AStation& before, const AStation& after);

}  // namespace ws
