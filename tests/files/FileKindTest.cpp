/*
 * Checks that a file's kind follows from its last extension in either case, and that the filter
 * and extension a dialog gets lead back to that same kind.
 */
#include "files/FileKind.h"

#include <gtest/gtest.h>

namespace ws {
namespace {

TEST(FileKind, DecidedByTheExtensionAlone) {
  // The ending must be the whole last extension: syx without a dot, .syx.bak and Mine.asa~, the
  // form of name a kept earlier library gets, are all Unknown.
  const std::pair<const char*, FileKind> cases[] = {
      {"Warm Pad.syx", FileKind::SysEx},
      {"BANK.SYX", FileKind::SysEx},
      {"dir.vxp/pad.Vxp", FileKind::NativeProgram},
      {"Mine.asa", FileKind::Library},
      {"Mine.asa~", FileKind::Unknown},
      {"notes.txt", FileKind::Unknown},
      {"syx", FileKind::Unknown},
      {".syx.bak", FileKind::Unknown},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(KindOfFile(path), kind) << path;
}

// What a dialog lists and the name it completes are files of the kind it offers.
TEST(FileKind, DialogTypesListAndCompleteTheirOwnKind) {
  for (const FileKind kind : {FileKind::SysEx, FileKind::NativeProgram, FileKind::Library}) {
    const DialogFileType type = DialogFileTypeOf(kind);
    SCOPED_TRACE(type.filter);
    EXPECT_TRUE(type.filter.ends_with(" (*." + type.extension + ")"));
    EXPECT_EQ(KindOfFile("name." + type.extension), kind);
  }
  EXPECT_EQ(DialogFileTypeOf(FileKind::Unknown).filter, "All files (*)");
  EXPECT_EQ(DialogFileTypeOf(FileKind::Unknown).extension, "");
}

}  // namespace
}  // namespace ws
