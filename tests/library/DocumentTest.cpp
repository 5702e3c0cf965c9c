#include "library/Document.h"

#include <gtest/gtest.h>

#include "files/ProgramFiles.h"
#include "support/TempDir.h"

namespace ws {
namespace {

AStation Program(Byte seed) {
  AStation record;
  record.params.fill(seed);
  return record;
}

struct Signals {
  int changed = 0;
  std::vector<std::filesystem::path> saved;
};

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() {
    QObject::connect(&document, &Document::changed, [this] { ++seen.changed; });
    QObject::connect(&document, &Document::saved, [this](const std::filesystem::path& p) { seen.saved.push_back(p); });
  }
  Library library;
  // Must stay below `library`: members are built in the order of declaration, and the document is
  // handed the library while it is built.
  Document document{library};
  Signals seen;
  test::TempDir dir;
};

TEST_F(DocumentTest, UnsavedFollowsPcMemoryAndTheGlobalsButNotTheProgramBuffer) {
  EXPECT_FALSE(document.HasUnsavedWork());
  EXPECT_EQ(document.Name(), QStringLiteral("Untitled"));

  library.SetProgramBuffer(Program(9));
  EXPECT_FALSE(document.HasUnsavedWork());

  // Unsaved work is judged by content, not by whether a write took place: putting the old record
  // back clears it again.
  const AStation before = library.Slot(3);
  library.SetSlot(3, Program(1));
  EXPECT_TRUE(document.HasUnsavedWork());
  library.SetSlot(3, before);  // back to what is saved
  EXPECT_FALSE(document.HasUnsavedWork());

  GlobalsRecord globals = library.Globals();
  globals.bytes[40] = static_cast<Byte>(globals.bytes[40] + 1);
  library.SetGlobals(globals);
  EXPECT_TRUE(document.HasUnsavedWork());
  EXPECT_GE(seen.changed, 3);  // the title follows every change
}

TEST_F(DocumentTest, MarkSavedTakesTheFileAbsoluteAndAnnouncesOnlyARealFile) {
  library.SetSlot(0, Program(1));
  // The relative name given below is resolved against the temporary directory, hence the absolute
  // path expected from File().
  const test::InDirectory inside(dir.Path());
  document.MarkSaved("mine.asa");
  EXPECT_FALSE(document.HasUnsavedWork());
  EXPECT_EQ(document.File(), dir.Path() / "mine.asa");
  EXPECT_EQ(document.Name(), QStringLiteral("mine.asa"));
  ASSERT_EQ(seen.saved.size(), 1u);
  EXPECT_EQ(seen.saved[0], dir.Path() / "mine.asa");

  library.SetSlot(0, Program(2));
  document.MarkSaved({});  // the work starts here, without a file
  EXPECT_TRUE(document.File().empty());
  EXPECT_FALSE(document.HasUnsavedWork());
  EXPECT_EQ(seen.saved.size(), 1u);
}

TEST_F(DocumentTest, ReattachComparesWithTheFileAsItIsOnDisk) {
  // The 400 records live on the heap, which keeps a large array off the test's stack.
  auto memory = std::make_unique<ProgramMemory>(library.Memory());
  (*memory)[5] = Program(5);
  const auto file = dir / "kept.asa";
  ASSERT_TRUE(SaveLibraryFile(file, library.Globals(), *memory));

  library.SetMemory(*memory);  // the recovered work is what the file holds
  EXPECT_TRUE(document.HasUnsavedWork());
  document.Reattach(file);
  EXPECT_EQ(document.File(), file);
  EXPECT_FALSE(document.HasUnsavedWork());

  // A file that is gone: unsaved against what was saved before.
  document.Reattach(dir / "gone.asa");
  EXPECT_EQ(document.Name(), QStringLiteral("gone.asa"));
  EXPECT_FALSE(document.HasUnsavedWork());
  // The comparison is still with the memory saved in kept.asa, so one changed slot is enough to
  // make the work unsaved.
  library.SetSlot(5, Program(6));
  EXPECT_TRUE(document.HasUnsavedWork());
  EXPECT_TRUE(seen.saved.empty());  // reattaching is no save
}

// An edit that no slot holds is work to lose: the title marks it and a replacement announces it
// as dropped, with the edit; one that a slot holds is neither.
TEST_F(DocumentTest, AnEditNoSlotHoldsIsWorkToLoseAndItsReplacementIsAnnounced) {
  std::vector<AStation> dropped;
  QObject::connect(&library, &Library::unstoredEditDropped, [&](const AStation& edit) { dropped.push_back(edit); });
  library.SetSlot(5, Program(5));
  document.MarkSaved({});
  library.SetProgramBuffer(Program(5), BufferChange::Replaced, 5);
  EXPECT_FALSE(library.HoldsUnstoredEdit());  // brought in, not edited

  const int changedBefore = seen.changed;
  library.SetProgramBuffer(Program(6), BufferChange::Edited);
  EXPECT_GT(seen.changed, changedBefore);  // the title follows edits of the buffer
  EXPECT_TRUE(library.HoldsUnstoredEdit());
  EXPECT_FALSE(document.HasUnsavedWork());
  EXPECT_TRUE(document.HasWorkToLose());

  library.SetSlot(9, Program(6));  // stored: a slot holds it
  EXPECT_FALSE(library.HoldsUnstoredEdit());
  library.SetProgramBuffer(Program(7), BufferChange::Replaced);
  EXPECT_TRUE(dropped.empty());

  library.SetProgramBuffer(Program(8), BufferChange::Edited);
  library.SetProgramBuffer(Program(8), BufferChange::Replaced);  // the same program: nothing dropped
  EXPECT_TRUE(dropped.empty());
  library.SetProgramBuffer(Program(9), BufferChange::Edited);
  library.RestoreProgramBuffer(Program(7), {-1, Program(7)});  // undo: the history keeps the edit
  EXPECT_TRUE(dropped.empty());

  library.SetProgramBuffer(Program(10), BufferChange::Edited);
  library.SetSlot(5, Program(10));
  library.SetSlot(5, Program(5));  // stored, then written over: stored nowhere again
  EXPECT_TRUE(library.HoldsUnstoredEdit());
  library.SetProgramBuffer(library.Slot(5), BufferChange::Replaced, 5);
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped[0], Program(10));
  EXPECT_FALSE(library.HoldsUnstoredEdit());
}

}  // namespace
}  // namespace ws
