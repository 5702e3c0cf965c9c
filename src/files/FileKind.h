#pragma once
// What a file holds, decided by its extension alone (case ignored): the window, the command-line
// tool and the sound database all open files by this one rule, and the window's file dialogs
// offer the file types it names.

#include <filesystem>
#include <string>

namespace ws {

enum class FileKind {
  SysEx,          // .syx: dumps (one program, a bank, or anything between)
  NativeProgram,  // .vxp: one 256-byte program record
  Library,        // .asa: 400 programs and the globals
  Unknown,
};

FileKind KindOfFile(const std::filesystem::path& path);

// A kind as a file dialog offers it. Unknown stands for any file.
struct DialogFileType {
  // "SysEx file (*.syx) (*.syx)": the text before the last parenthesis is what a dialog that
  // hides the patterns shows, the last parenthesis the pattern it lists files by.
  std::string filter;
  std::string extension;  // given to a name typed without one ("syx"); none for any file
};

DialogFileType DialogFileTypeOf(FileKind kind);

}  // namespace ws
