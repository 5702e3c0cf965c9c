#include "library/RecoveryCopies.h"

#include <QLockFile>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace ws {
namespace {

namespace fs = std::filesystem;

AStation Program(Byte seed) {
  AStation record;
  record.params.fill(seed);
  return record;
}

// Unsaved work: slot 3 and the globals changed, the buffer brought in from slot 5 and edited.
WorkCopy Work(const fs::path& libraryFile) {
  WorkCopy copy;
  copy.memory[3] = Program(33);
  copy.memory[5] = Program(55);
  copy.globals.bytes[2] = 1;
  copy.origin = {5, Program(55)};
  copy.buffer = Program(56);
  copy.libraryFile = libraryFile;
  copy.time = QDateTime::fromString(QStringLiteral("2024-03-01T10:00:00.000"), Qt::ISODateWithMs);
  return copy;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct DamageCase {
  const char* file;
  bool memoryIntact;
  bool bufferIntact;
  bool infoIntact;
  const char* holds;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.file; }

class DamagedCopy : public ::testing::TestWithParam<DamageCase> {};

// One file cut short: every other part is offered, the cut one is renamed aside with its bytes,
// offered again at the next read until it is discarded, and the next copies never overwrite it.
TEST_P(DamagedCopy, OffersTheIntactPartsAndKeepsTheDamagedFileAside) {
  const DamageCase& c = GetParam();
  test::TempDir dir;
  // Absolute wherever it runs (on Windows with the drive of the working folder).
  const fs::path library = fs::absolute("/music/mine.asa");
  const WorkCopy copy = Work(library);
  ASSERT_TRUE(WriteWorkCopy(dir.Path(), copy));
  const fs::path cut = dir / c.file;
  fs::resize_file(cut, fs::file_size(cut) - 3);
  const std::string cutBytes = test::ReadAll(cut);

  const std::optional<RecoveredWork> work = ReadWorkCopy(dir.Path());
  ASSERT_TRUE(work);
  EXPECT_EQ(work->memory != nullptr, c.memoryIntact);
  if (c.memoryIntact) {
    EXPECT_TRUE(*work->memory == copy.memory);
    EXPECT_TRUE(work->globals == copy.globals);
  }
  EXPECT_EQ(work->buffer.has_value(), c.bufferIntact);
  if (c.bufferIntact) {
    EXPECT_TRUE(*work->buffer == copy.buffer);
  }
  // Without its own file the buffer's reference is the source slot's program, so it stays edited.
  if (c.memoryIntact && c.bufferIntact && c.infoIntact) {
    EXPECT_TRUE(work->origin == copy.origin);
  }
  EXPECT_EQ(work->time.isValid(), c.infoIntact);
  EXPECT_EQ(work->libraryFile, c.infoIntact ? library : fs::path());
  ASSERT_EQ(work->damaged.size(), 1u);
  EXPECT_EQ(work->damaged[0].name, c.file);
  EXPECT_EQ(work->damaged[0].holds, c.holds);
  EXPECT_EQ(work->damaged[0].keptAs, dir / (std::string("damaged-") + c.file));
  EXPECT_EQ(test::ReadAll(work->damaged[0].keptAs), cutBytes);

  // The window's next copies go beside it; a later start still names it.
  ASSERT_TRUE(WriteWorkCopy(dir.Path(), copy));
  RemoveWorkCopy(dir.Path());
  const std::optional<RecoveredWork> later = ReadWorkCopy(dir.Path());
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->HasWork());
  ASSERT_EQ(later->damaged.size(), 1u);
  EXPECT_EQ(later->damaged[0].holds, c.holds);
  RemoveWorkCopyAndDamaged(dir.Path());
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>());
  EXPECT_FALSE(ReadWorkCopy(dir.Path()));
}

INSTANTIATE_TEST_SUITE_P(
    EachFile, DamagedCopy,
    ::testing::Values(DamageCase{"library.asa", false, true, true, "PC memory and the globals"},
                      DamageCase{"buffer.vxp", true, false, true, "the Program Buffer"},
                      DamageCase{"origin.vxp", true, true, true, "the program the Program Buffer was brought in as"},
                      DamageCase{"info.txt", true, true, false, "the time and the library file"}),
    [](const ::testing::TestParamInfo<DamageCase>& param) {
      std::string name = param.param.file;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

TEST(RecoveryCopies, ARelativeLibraryPathInTheInfoIsNotTrusted) {
  test::TempDir dir;
  ASSERT_TRUE(WriteWorkCopy(dir.Path(), Work("mine.asa")));
  const std::optional<RecoveredWork> work = ReadWorkCopy(dir.Path());
  ASSERT_TRUE(work && work->memory);
  EXPECT_TRUE(work->damaged.empty());
  EXPECT_EQ(work->libraryFile, fs::path());
}

// Each window has a folder of its own; a folder held by a running window is not a leftover, one
// nobody holds is (the latest first, the old single folder too), and an empty one goes away.
TEST(RecoveryCopies, LeftoversAreTheFoldersNoRunningWindowHolds) {
  test::TempDir root;
  const std::unique_ptr<CopyFolder> running = NewCopyFolder(root.Path());
  const std::unique_ptr<CopyFolder> other = NewCopyFolder(root.Path());
  ASSERT_TRUE(running && other);
  EXPECT_NE(running->Path(), other->Path());
  ASSERT_TRUE(WriteWorkCopy(running->Path(), Work({})));

  fs::create_directory(root / "ended-early");
  WorkCopy early = Work({});
  early.time = early.time.addSecs(-60);
  ASSERT_TRUE(WriteWorkCopy(root / "ended-early", early));
  fs::create_directory(root / "ended-late");
  ASSERT_TRUE(WriteWorkCopy(root / "ended-late", Work({})));
  WorkCopy oldest = Work({});
  oldest.time = oldest.time.addSecs(-3600);
  ASSERT_TRUE(WriteWorkCopy(root.Path(), oldest));
  fs::create_directory(root / "empty");

  std::vector<Leftover> leftovers = TakeLeftovers(root.Path());
  ASSERT_EQ(leftovers.size(), 3u);
  EXPECT_EQ(leftovers[0].folder->Path(), root / "ended-late");
  EXPECT_EQ(leftovers[1].folder->Path(), root / "ended-early");
  EXPECT_EQ(leftovers[2].folder->Path(), root.Path());
  EXPECT_FALSE(fs::exists(root / "empty"));
  // Taken: a window starting meanwhile does not offer them too.
  EXPECT_TRUE(TakeLeftovers(root.Path()).empty());

  leftovers.clear();
  EXPECT_EQ(TakeLeftovers(root.Path()).size(), 3u);
  // A window's folder is removed when it ends with nothing in it.
  const fs::path ownFolder = other->Path();
  other->Release();
  EXPECT_FALSE(fs::exists(ownFolder));
}

}  // namespace
}  // namespace ws
