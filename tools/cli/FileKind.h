#pragma once
// The kind of a file the command-line tool reads or writes, decided by its extension alone,
// for the file commands and the MIDI commands alike.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace ws::cli {

enum class FileKind { SysExProgram, NativeProgram, Library, Unknown };

inline FileKind KindOfFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".syx") return FileKind::SysExProgram;
  if (ext == ".vxp") return FileKind::NativeProgram;
  if (ext == ".asa") return FileKind::Library;
  return FileKind::Unknown;
}

}  // namespace ws::cli
