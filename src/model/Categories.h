#pragma once
// Category keys and their texts; categories exist only on the computer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ws {

inline constexpr std::array<std::string_view, 18> CategoryNames = {
    "{unknown}", "Bass",  "Hard Lead", "Soft Lead", "Pad",     "Keyboard",
    "Strings",   "Brass", "Organ",     "Motion",    "FM",      "Arpeggio",
    "Dance",     "Trance", "SFX",      "Vocoder",   "Ext Aud Trg", "Ext Aud 2 Fx"};

// The text of a key; a key that is not in the table gives an empty text.
std::string_view CategoryName(std::int32_t key);
// The name of a key, or the key itself for one without a name: "99 (no name)".
std::string CategoryLabel(std::int32_t key);

}  // namespace ws
