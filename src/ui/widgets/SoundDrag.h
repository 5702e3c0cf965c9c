#pragma once
// What a drag between the window's parts carries: a sound from the Sounds window or an explorer
// (its record), or a row of the program list (its slot). Every part that takes drops reads these.

namespace ws::ui {

// A dragged sound carries its 256-byte program record (parameters, shown name, category).
inline constexpr const char* kSoundMimeType = "application/x-waystation-sound";
// A dragged row of the program list carries its row number.
inline constexpr const char* kProgramRowMimeType = "application/x-waystation-program-row";

}  // namespace ws::ui
