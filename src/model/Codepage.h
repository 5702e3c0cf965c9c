#pragma once
// Program names are 8-bit text in the Windows-1252 code page; the editor works in UTF-8.

#include <string>
#include <string_view>

namespace ws {

// Every byte maps to one character (the five bytes 1252 leaves undefined map to U+0081 etc.),
// so any name round-trips.
std::string Cp1252ToUtf8(std::string_view cp1252);
// Characters that the code page lacks, and malformed UTF-8, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

}  // namespace ws
