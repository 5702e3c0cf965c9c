/*
 * Matches file extensions to kinds, and kinds to dialog entries, through one table that both
 * directions search.
 */
#include "files/FileKind.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace ws {
namespace {

struct KindName {
  FileKind kind;
  std::string_view extension;
  std::string_view typeName;  // what a file dialog calls it
  bool shownWithPattern;      // the dialog shows the pattern after the name
};

constexpr KindName kKindNames[] = {
    {FileKind::SysEx, "syx", "SysEx file", true},
    {FileKind::NativeProgram, "vxp", "Waystation program", true},
    {FileKind::Library, "asa", "A-Station All", false},
};

}  // namespace

FileKind KindOfFile(const std::filesystem::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const KindName& k : kKindNames) {
    // The path's extension includes its dot and is in lower case by now, so table entries must be
    // lower case without a dot: "Bank.SYX" compares as ".syx".
    if (ext == "." + std::string(k.extension)) return k.kind;
  }
  return FileKind::Unknown;
}

DialogFileType DialogFileTypeOf(FileKind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind != kind) continue;
    const std::string pattern = "(*." + std::string(k.extension) + ")";
    std::string shown(k.typeName);
    // A kind shown with its pattern carries it twice, as in "SysEx file (*.syx) (*.syx)"; the
    // library gets it once, "A-Station All (*.asa)".
    if (k.shownWithPattern) shown += " " + pattern;
    return {shown + " " + pattern, std::string(k.extension)};
  }
  return {"All files (*)", ""};
}

}  // namespace ws
