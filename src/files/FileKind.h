#pragma once
// What a file holds, decided by its extension alone (case ignored): the window, the command-line
// tool and the sound database all open files by this one rule.

#include <filesystem>

namespace ws {

enum class FileKind {
  SysEx,          // .syx: dumps (one program, a bank, or anything between)
  NativeProgram,  // .vxp: one 256-byte program record
  Library,        // .asa: 400 programs and the globals
  Unknown,
};

FileKind KindOfFile(const std::filesystem::path& path);

}  // namespace ws
