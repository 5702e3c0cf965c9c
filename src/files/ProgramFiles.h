#pragma once
// The three file kinds: one program as a SysEx dump (.syx, 142 bytes), one program as a native
// record (.vxp, 256 bytes) and the whole library with the global settings (.asa, 102912 bytes).
// Every read is checked before anything changes; every write replaces its file atomically.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileAccess.h"
#include "model/AStation.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "model/Status.h"

namespace ws {

inline constexpr std::size_t kLibraryHeaderSize = 256;
inline constexpr std::size_t kLibraryFileSize = 102912;
inline constexpr std::string_view kLibraryHeaderText = "A-Station 0.10";

using ProgramMemorySpan = std::span<AStation, kProgramCount>;
using ConstProgramMemorySpan = std::span<const AStation, kProgramCount>;

// The name a program gets from a SysEx file: the base name (after the last folder separator,
// without the last extension), as UTF-8. SetProgramName cuts it to 63 Windows-1252 characters.
std::string ProgramNameFromPath(const std::filesystem::path& path);

// SysEx program file: exactly 142 bytes with the header of either device and F7 last.
// On success the slot's parameters come from the file and its name from the file's base name;
// its category and reserved area stay.
Status LoadSysExProgramFile(const std::filesystem::path& path, AStation& slot);
Status SaveSysExProgramFile(const std::filesystem::path& path, const AStation& record, Flavour flavour);

// Native program file: a file shorter than 256 bytes is refused; extra bytes are ignored.
Status LoadNativeProgramFile(const std::filesystem::path& path, AStation& record);
Status SaveNativeProgramFile(const std::filesystem::path& path, const AStation& record);

// Globals dump file: one 270-byte globals dump of either device, as sent and received.
Status LoadGlobalsDumpFile(const std::filesystem::path& path, GlobalsRecord& globals);
Status SaveGlobalsDumpFile(const std::filesystem::path& path, const GlobalsRecord& globals, Flavour flavour);

// Library file: "A-Station 0.10" header, the globals, the 400 slots. A file shorter than
// 102912 bytes is refused and changes nothing; extra bytes are ignored; the header is not compared.
std::string SerializeLibrary(const GlobalsRecord& globals, ConstProgramMemorySpan slots);
Status ParseLibrary(std::string_view bytes, GlobalsRecord& globals, ProgramMemorySpan slots);
Status LoadLibraryFile(const std::filesystem::path& path, GlobalsRecord& globals, ProgramMemorySpan slots);
Status SaveLibraryFile(const std::filesystem::path& path, const GlobalsRecord& globals,
                       ConstProgramMemorySpan slots);
// The same for a tool without undo or questions: an existing file that differs from what is
// written is first copied to NAME~ (replacing an older copy), and `kept` receives that path (it
// stays empty when nothing was kept). A copy that cannot be made leaves the file as it was; a write
// that fails after the copy leaves the file as it was and removes the copy.
Status SaveLibraryFileKeepingEarlier(const std::filesystem::path& path, const GlobalsRecord& globals,
                                     ConstProgramMemorySpan slots, std::filesystem::path& kept);
// A program file the same way: .syx (a dump for `flavour`) or .vxp by the file's extension.
Status SaveProgramFileKeepingEarlier(const std::filesystem::path& path, const AStation& record, Flavour flavour,
                                     std::filesystem::path& kept);
// A 270-byte globals dump the same way.
Status SaveGlobalsDumpFileKeepingEarlier(const std::filesystem::path& path, const GlobalsRecord& globals,
                                         Flavour flavour, std::filesystem::path& kept);

}  // namespace ws
