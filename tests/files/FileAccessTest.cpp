#include "platform/FileAccess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/BankFiles.h"
#include "files/ProgramFiles.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

namespace ws {
namespace {
namespace fs = std::filesystem;
using test::ReadAll;
using test::WriteAll;

const std::string kOld = "old content, byte for byte\n";
const std::string kNew(5000, 'N');

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Both ways to make the temporary file: unnamed where the file system allows, and named, which
// every save falls back to elsewhere.
struct Way {
  const char* what;
  bool unnamedFirst;
};
const Way kWays[] = {{"unnamed temporary", true}, {"named temporary", false}};

TemporaryFileChoice ChoiceFor(const Way& way) {
  TemporaryFileChoice choice = DefaultTemporaryFileChoice();
  choice.unnamedFirst = way.unnamedFirst;
  return choice;
}

class FileAccessTest : public ::testing::Test {
 protected:
  fs::path Write(const fs::path& path, std::string_view bytes, mode_t mode = 0644) {
    WriteAll(path, bytes);
    fs::permissions(path, static_cast<fs::perms>(mode));
    return path;
  }
  // The folder's entries other than the ones given: a temporary left behind shows here.
  std::set<std::string> Names(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  test::TempDir dir;
};

TEST_F(FileAccessTest, TwoSavesAtOnceLeaveOneWholeFileAndBothReportSuccess) {
  const std::string first(102912, 'a'), second(102912, 'b');
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    const fs::path path = Write(dir / "All.asa", kOld);
    const TemporaryFileChoice choice = ChoiceFor(way);
    constexpr int kSaves = 100;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    // A reader sees the old file or one whole new one, never a mix or a short file.
    std::thread reader([&] {
      while (!done) {
        const std::string seen = ReadAll(path);
        if (seen != kOld && seen != first && seen != second) ++torn;
      }
    });
    auto saveMany = [&](const std::string& bytes) {
      int failures = 0;
      for (int i = 0; i < kSaves; ++i) failures += WriteFileAtomically(path, bytes, choice) ? 0 : 1;
      return failures;
    };
    auto a = std::async(std::launch::async, saveMany, first);
    auto b = std::async(std::launch::async, saveMany, second);
    EXPECT_EQ(a.get(), 0);
    EXPECT_EQ(b.get(), 0);
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
    const std::string last = ReadAll(path);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"All.asa"});
  }
}

// A link planted at the name the save tries first is neither followed nor replaced: the save
// takes the next name, and the file the link points to keeps its content.
TEST_F(FileAccessTest, ALinkPlantedAtATemporaryNameIsNotFollowed) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    const fs::path victim = Write(dir / "victim", "victim's content");
    const fs::path path = Write(dir / "Pad.vxp", kOld);
    fs::create_symlink(victim, dir / "planted");
    fs::create_symlink("no such file", dir / "dangling");
    TemporaryFileChoice choice = ChoiceFor(way);
    int calls = 0;
    choice.nextName = [&calls] {
      const char* names[] = {"planted", "dangling", "fresh"};
      return std::string(names[std::min(calls++, 2)]);
    };
    ASSERT_TRUE(WriteFileAtomically(path, kNew, choice));
    EXPECT_EQ(ReadAll(path), kNew);
    EXPECT_EQ(ReadAll(victim), "victim's content");
    EXPECT_EQ(fs::read_symlink(dir / "planted"), victim);
    EXPECT_EQ(fs::read_symlink(dir / "dangling"), "no such file");
    EXPECT_FALSE(fs::exists(dir / "no such file"));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"Pad.vxp", "dangling", "planted", "victim"}));
    for (const char* name : {"Pad.vxp", "dangling", "planted", "victim"}) fs::remove(dir / name);
  }
}

TEST_F(FileAccessTest, RefusedSavesSayWhyAndChangeNothing) {
  const fs::path readOnly = Write(dir / "ReadOnly.asa", kOld, 0444);
  const fs::path hardLinked = Write(dir / "Linked.asa", kOld);
  fs::create_hard_link(hardLinked, dir / "Other name.asa");
  fs::create_symlink("ReadOnly.asa", dir / "Link to read-only.asa");
  ASSERT_EQ(::mkfifo((dir / "Pipe.syx").c_str(), 0644), 0);
  fs::create_directory(dir / "Folder.asa");
  struct Case {
    const char* name;
    std::string error;
  };
  const Case cases[] = {
      {"ReadOnly.asa", "cannot save ReadOnly.asa: it is read-only"},
      {"Link to read-only.asa", "cannot save Link to read-only.asa: it is read-only"},
      {"Linked.asa", "cannot save Linked.asa: it has 2 hard links, which replacing it would part; "
                     "save it under another name"},
      {"Pipe.syx", "cannot save Pipe.syx: it is a FIFO, not a file"},
      {"Folder.asa", "cannot save Folder.asa: it is a folder"},
  };
  const auto before = Names(dir.Path());
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.name);
      EXPECT_EQ(WriteFileAtomically(dir / c.name, kNew, ChoiceFor(way)).error, c.error);
    }
  }
  EXPECT_EQ(ReadAll(readOnly), kOld);
  EXPECT_EQ(ModeOf(readOnly), 0444u);
  EXPECT_EQ(ReadAll(hardLinked), kOld);
  EXPECT_EQ(ReadAll(dir / "Other name.asa"), kOld);
  EXPECT_EQ(fs::hard_link_count(hardLinked), 2u);
  EXPECT_TRUE(fs::is_symlink(dir / "Link to read-only.asa"));
  EXPECT_EQ(Names(dir.Path()), before);
}

TEST_F(FileAccessTest, SaveKeepsTheFilesPermissionsAndANewFileFollowsTheUmask) {
  for (const Way& way : kWays) {
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
      SCOPED_TRACE(std::string(way.what) + ", mode " + std::to_string(mode));
      const fs::path path = Write(dir / "Pad.vxp", kOld, mode);
      ASSERT_TRUE(WriteFileAtomically(path, kNew, ChoiceFor(way)));
      EXPECT_EQ(ReadAll(path), kNew);
      EXPECT_EQ(ModeOf(path), mode);
    }
    const mode_t previous = ::umask(027);
    const Status created = WriteFileAtomically(dir / "New.vxp", kNew, ChoiceFor(way));
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(ModeOf(dir / "New.vxp"), 0640u);
    fs::remove(dir / "New.vxp");
  }
}

// The file a link ends at gets the content; the link stays as it was.
TEST_F(FileAccessTest, SymbolicLinksAreFollowedAndStayLinks) {
  fs::create_directories(dir / "sounds");
  fs::create_directories(dir / "links");
  struct Case {
    const char* what;
    fs::path link;
    fs::path linkText;  // as stored in the link
    fs::path target;    // the file that gets the content
  };
  const Case cases[] = {
      {"relative, same folder", dir / "sounds" / "Link.syx", "Pad.syx", dir / "sounds" / "Pad.syx"},
      {"relative, other folder", dir / "links" / "Pad.syx", "../sounds/Pad.syx", dir / "sounds" / "Pad.syx"},
      {"absolute", dir / "links" / "Abs.syx", dir / "sounds" / "Pad.syx", dir / "sounds" / "Pad.syx"},
      // Through the link of the case before.
      {"a link to a link", dir / "links" / "Chain.syx", "Pad.syx", dir / "sounds" / "Pad.syx"},
      {"to a file not there yet", dir / "links" / "Dangling.syx", "../sounds/New.syx",
       dir / "sounds" / "New.syx"},
  };
  for (const Way& way : kWays) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.what) + ", " + c.what);
      Write(dir / "sounds" / "Pad.syx", kOld);
      fs::remove(dir / "sounds" / "New.syx");
      fs::remove(c.link);
      fs::create_symlink(c.linkText, c.link);
      const bool dangling = !fs::exists(c.target);
      ASSERT_TRUE(WriteFileAtomically(c.link, kNew, ChoiceFor(way)));
      EXPECT_EQ(ReadAll(c.target), kNew);
      EXPECT_TRUE(fs::is_symlink(c.link));
      EXPECT_EQ(fs::read_symlink(c.link), c.linkText);
      if (!dangling) {
        EXPECT_EQ(ModeOf(c.target), 0644u);
      }
    }
  }
  EXPECT_EQ(Names(dir / "sounds"), (std::set<std::string>{"Link.syx", "New.syx", "Pad.syx"}));
  EXPECT_EQ(Names(dir / "links"),
            (std::set<std::string>{"Abs.syx", "Chain.syx", "Dangling.syx", "Pad.syx"}));
}

// The temporary name does not grow with the target's, so every name that can be created can be
// saved, up to the file system's limit.
TEST_F(FileAccessTest, LongestNamesSave) {
  for (const Way& way : kWays) {
    for (std::size_t length : {std::size_t{252}, std::size_t{255}}) {
      SCOPED_TRACE(std::string(way.what) + ", " + std::to_string(length) + " characters");
      const std::string name = std::string(length - 4, 'n') + ".asa";
      const fs::path path = Write(dir / name, kOld);
      ASSERT_TRUE(WriteFileAtomically(path, kNew, ChoiceFor(way)));
      EXPECT_EQ(ReadAll(path), kNew);
      EXPECT_EQ(Names(dir.Path()), std::set<std::string>{name});
      fs::remove(path);
    }
  }
}

// A save that fails half-way (the file size limit stops the write, as a full disk would) leaves
// the old file byte for byte and no temporary file.
TEST_F(FileAccessTest, FullDiskLeavesTheOldFile) {
  const fs::path path = Write(dir / "All.asa", kOld);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status s = WriteFileAtomically(path, kNew, ChoiceFor(way));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(s.error, "cannot save All.asa: File too large");
    EXPECT_EQ(ReadAll(path), kOld);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"All.asa"});
  }
  std::signal(SIGXFSZ, previousHandler);
}

// A library file's save that fails half-way leaves the file that was there as it was.
TEST_F(FileAccessTest, ALibrarySaveThatFailsHalfWayLeavesTheExistingFile) {
  const std::vector<AStation> slots(kProgramCount);
  const ConstProgramMemorySpan span(slots.data(), kProgramCount);
  const std::string old = SerializeLibrary(GlobalsRecord{}, span);
  const fs::path path = Write(dir / "All.asa", old);
  GlobalsRecord globals;
  globals.bytes.fill(0x12);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status s = SaveLibraryFile(path, globals, span);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(s);
  EXPECT_TRUE(s.error.starts_with("cannot save All.asa: ")) << s.error;
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"All.asa"});
}

// On a disk with room for the copy of the earlier file but not for the new one, the save fails
// and leaves the folder as it was: the file untouched, no copy, no temporary.
TEST_F(FileAccessTest, KeepingTheEarlierLibraryOnAFullDiskLeavesNothingBehind) {
  test::SmallDisk disk(1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const std::vector<AStation> slots(kProgramCount);
  const ConstProgramMemorySpan span(slots.data(), kProgramCount);
  const std::string old = SerializeLibrary(GlobalsRecord{}, span);
  const fs::path path = disk / "All.asa";
  test::WriteAll(path, old);
  disk.Fill(old.size() / 1024 + 40);  // room for one library, not two
  GlobalsRecord globals;
  globals.bytes.fill(0x12);
  fs::path kept;
  const Status s = SaveLibraryFileKeepingEarlier(path, globals, span, kept);
  EXPECT_FALSE(s);
  EXPECT_NE(s.error.find(std::strerror(ENOSPC)), std::string::npos) << s.error;
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(Names(disk.Path()), (std::set<std::string>{"All.asa", "filler"}));
}

// A save killed while it writes (here by SIGXFSZ at the file size limit) leaves the old file. An
// unnamed temporary goes with the process; a named one is removed by the next save to the folder.
TEST_F(FileAccessTest, ASaveKilledWhileWritingLeavesNothingThatPilesUp) {
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.what);
    const fs::path path = Write(dir / "All.asa", kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit limit{4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      (void)WriteFileAtomically(path, kNew, ChoiceFor(way));
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadAll(path), kOld);
    if (way.unnamedFirst) EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"All.asa"});
    else EXPECT_EQ(Names(dir.Path()).size(), 2u) << "the named temporary is left";

    ASSERT_TRUE(WriteFileAtomically(dir / "Other.asa", kOld, ChoiceFor(way)));
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"All.asa", "Other.asa"}));
    fs::remove(dir / "Other.asa");
  }
}

// Only our own temporaries whose writer is gone are removed: not one a live save holds locked,
// nor a file of the user's that merely looks alike.
TEST_F(FileAccessTest, TheSweepLeavesLiveTemporariesAndOtherFiles) {
  Write(dir / ".waystation-0123abcd.saving", "left by a killed save");
  const fs::path live = Write(dir / ".waystation-89abcdef.saving", "being written");
  Write(dir / ".waystation-notours.saving", "the user's");
  Write(dir / "Pad.saving", "the user's");
  const int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(liveFd, 0);
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  ASSERT_TRUE(WriteFileAtomically(dir / "Pad.vxp", kNew));
  ::close(liveFd);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{".waystation-89abcdef.saving",
                                                     ".waystation-notours.saving", "Pad.saving",
                                                     "Pad.vxp"}));
}

// Runs a load that must not block; a load that blocks on the FIFO is freed by opening its other
// end, and fails the test.
template <typename Load>
Status LoadWithin(const fs::path& fifo, Load load) {
  auto result = std::async(std::launch::async, load);
  if (result.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "the load blocked on " << fifo;
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  return result.get();
}

TEST_F(FileAccessTest, LoadersReadOnlyRegularFiles) {
  const fs::path fifo = dir / "x.syx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  AStation record;
  GlobalsRecord globals;
  std::vector<AStation> slots(kProgramCount);
  const ProgramMemorySpan all(slots.data(), kProgramCount);
  ImportReport report;
  struct Case {
    const char* what;
    std::function<Status(const fs::path&)> load;
  };
  const Case loaders[] = {
      {".syx", [&](const fs::path& p) { return LoadSysExProgramFile(p, record); }},
      {".vxp", [&](const fs::path& p) { return LoadNativeProgramFile(p, record); }},
      {".asa", [&](const fs::path& p) { return LoadLibraryFile(p, globals, all); }},
      {"bank", [&](const fs::path& p) { return ImportSysExBankFile(p, all, 0, report); }},
  };
  for (const Case& c : loaders) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LoadWithin(fifo, [&] { return c.load(fifo); }).error,
              "cannot read x.syx: it is a FIFO, not a file");
    EXPECT_EQ(c.load("/dev/zero").error, "cannot read zero: it is a device, not a file");
  }
  EXPECT_EQ(record, AStation{});
}

}  // namespace
}  // namespace ws
