#pragma once
// A path as UTF-8 text and back, the same on every system: a path's narrow string is in the ANSI
// code page on Windows, which cannot name every file.

#include <filesystem>
#include <string>
#include <string_view>

namespace ws {

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

inline std::filesystem::path PathOfUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace ws
