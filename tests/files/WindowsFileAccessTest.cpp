// Whole-file reads and atomic saves through the Windows calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileAccess.h"
#include "support/TempDir.h"

namespace ws {
namespace {
namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

// The two contents differ in length, 27 bytes against 5000, as well as in bytes, so leftovers of
// the old file after a save would show in both the text and the size.
const std::string kOld = "old content, byte for byte\n";
const std::string kNew(5000, 'N');

class WindowsFileAccessTest : public ::testing::Test {
 protected:
  // A set makes the comparisons independent of the order in which the directory is listed. The
  // narrow string() may be unable to hold a name outside the ANSI code page, so files with such
  // names are removed before this is called.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.insert(entry.path().filename().string());
    return names;
  }
  test::TempDir dir;
};

// Names outside the ANSI code page go through the wide calls; a save replaces the file and
// leaves no temporary beside it.
TEST_F(WindowsFileAccessTest, SavesAndReadsBackUnderAnyName) {
  // The names are spelled as UTF-8 bytes. The literal is split before the "e" because a hex escape
  // takes every hex digit that follows, so "\x9Fe" would be read as one escape.
  for (const char* name : {"All.asa", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 \xE9\x9F\xB3.asa", "Pad \xF0\x9F\x8E\xB9.syx"}) {
    SCOPED_TRACE(name);
    // The char8_t string tells the path that the bytes are UTF-8; a plain char string would be
    // read in the narrow encoding.
    const fs::path path = dir.Path() / fs::path(std::u8string(reinterpret_cast<const char8_t*>(name)));
    ASSERT_TRUE(WriteFileAtomically(path, kOld));
    // The first save creates the file, this one has to replace an existing file.
    ASSERT_TRUE(WriteFileAtomically(path, kNew));
    std::string got;
    std::uintmax_t size = 0;
    ASSERT_TRUE(ReadFilePrefix(path, 1 << 20, got, size));
    EXPECT_EQ(got, kNew);
    EXPECT_EQ(size, kNew.size());
    // The limit cuts the text, not the size: 10 bytes arrive while size still says 5000. The
    // string still holds the 5000 bytes of the read before, so it has to be replaced, not appended
    // to.
    ASSERT_TRUE(ReadFilePrefix(path, 10, got, size));
    EXPECT_EQ(got, kNew.substr(0, 10));
    EXPECT_EQ(size, kNew.size());
    fs::remove(path);
    EXPECT_TRUE(Names().empty());
  }
}

TEST_F(WindowsFileAccessTest, RefusedSavesAndReadsSayWhyAndChangeNothing) {
  const fs::path readOnly = dir / "Locked.asa";
  WriteAll(readOnly, kOld);
  // DeleteFile refuses a read-only file, so the attribute is taken off again before the folder is
  // cleaned up.
  ASSERT_TRUE(::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  fs::create_directory(dir / "Folder.asa");
  struct Case {
    fs::path path;
    std::string error;
  };
  for (const Case& c : {Case{readOnly, "cannot save Locked.asa: it is read-only"},
                        Case{dir / "Folder.asa", "cannot save Folder.asa: it is a folder"}}) {
    EXPECT_EQ(WriteFileAtomically(c.path, kNew).error, c.error);
  }
  EXPECT_EQ(ReadAll(readOnly), kOld);
  std::string got;
  std::uintmax_t size = 0;
  EXPECT_EQ(ReadFilePrefix(dir / "Folder.asa", 100, got, size).error, "cannot read Folder.asa: it is a folder");
  EXPECT_FALSE(ReadFilePrefix(dir / "Missing.asa", 100, got, size));
  // NUL is a device that Windows can open from any folder, so existing is not enough for a read to
  // succeed.
  EXPECT_FALSE(ReadFilePrefix("NUL", 100, got, size));
  ::SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Names(), (std::set<std::string>{"Folder.asa", "Locked.asa"}));
}

// A killed save's temporary goes with the next save into the folder; one still being written
// (held open) stays.
TEST_F(WindowsFileAccessTest, TheNextSaveRemovesAbandonedTemporariesOnly) {
  WriteAll(dir / ".waystation-0badc0de.saving", "left by a killed save");
  const fs::path live = dir / ".waystation-12345678.saving";
  // Share mode 0 keeps others from opening or deleting the file until the handle is closed, which
  // is how a save still in progress looks to the next one.
  const HANDLE held = ::CreateFileW(live.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteAll(dir / "waystation-00000000.saving", "not ours");
  ASSERT_TRUE(WriteFileAtomically(dir / "All.asa", kNew));
  ::CloseHandle(held);
  // The name without the leading dot stays too: the ending alone does not mark a file as a
  // temporary.
  EXPECT_EQ(Names(), (std::set<std::string>{".waystation-12345678.saving", "All.asa", "waystation-00000000.saving"}));
}

// Of many saves at once, each succeeds or says why, and one whole file remains.
TEST_F(WindowsFileAccessTest, SavesAtOnceLeaveOneWholeFile) {
  const fs::path path = dir / "All.asa";
  WriteAll(path, kOld);
  // One letter per content: a file mixed from two saves would equal neither string.
  const std::string first(102912, 'a'), second(102912, 'b');
  std::vector<std::thread> savers;
  std::mutex mutex;
  std::vector<std::string> failures;
  for (int i = 0; i < 8; ++i) {
    savers.emplace_back([&, i] {
      for (int n = 0; n < 20; ++n) {
        const Status saved = WriteFileAtomically(path, i % 2 ? first : second);
        if (!saved) {
          const std::lock_guard lock(mutex);
          failures.push_back(saved.error);
        }
      }
    });
  }
  // After the joins no thread is left to write, so failures is read below without the mutex.
  for (std::thread& saver : savers) saver.join();
  const std::string got = ReadAll(path);
  EXPECT_TRUE(got == first || got == second);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(Names(), std::set<std::string>{"All.asa"});
}

}  // namespace
}  // namespace ws
