/*
 * Picks the kind from the lower-cased extension without opening the file, so BANK.SYX is SysEx.
 */
#include "files/FileKind.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ws {

FileKind KindOfFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  // The unsigned char parameter matters: tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".syx") return FileKind::SysEx;
  if (ext == ".vxp") return FileKind::NativeProgram;
  if (ext == ".asa") return FileKind::Library;
  return FileKind::Unknown;
}

}  // namespace ws
