// The sound database refuses what POSIX permissions and another process's lock forbid.

#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "sounds/SoundStore.h"
#include "sounds/SoundStoreSupport.h"
#include "support/FullDisk.h"

using namespace ws;
using namespace ws::test;

namespace {

// Drops root's right to write any file while in scope, so permissions count in the test. The
// saved user id stays root, to come back.
class WithoutRoot {
 public:
  WithoutRoot() : was_(::geteuid()) {
    if (was_ == 0 && ::setresuid(65534, 65534, 0) != 0) ADD_FAILURE() << "setresuid failed";
  }
  ~WithoutRoot() {
    if (was_ == 0 && ::setresuid(0, 0, 0) != 0) std::abort();
  }

 private:
  uid_t was_;
};

TEST_F(SoundStoreTest, ReadOnlyDatabaseIsRefused) {
  {
    SoundStore store(DbPath());
    const AStation pad = MakeProgram(1, "Pad");
    store.Record(std::span(&pad, 1), Q("Get All"));
  }
  ::chmod(dir.Path().c_str(), 0777);
  ::chmod((dir / "sounds.sqlite").c_str(), 0444);
  {
    SoundStore asWhoWeAre(DbPath());  // root too: no write bit is no write
    ExpectInert(asWhoWeAre, "is read-only");
  }
  WithoutRoot unprivileged;
  SoundStore store(DbPath());
  ExpectInert(store, "is read-only");
}

// Another process holding the database: python's sqlite3 module takes the lock, says "locked"
// and keeps it until its input closes.
class LockingProcess {
 public:
  LockingProcess(const QString& path, const char* pragma) {
    const QString script = Q(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
        "c.execute(sys.argv[2])\n"
        "c.execute('BEGIN EXCLUSIVE')\n"
        "c.execute('SELECT count(*) FROM sqlite_master').fetchall()\n"
        "print('locked', flush=True)\n"
        "sys.stdin.read()\n");
    process_.start(Q("python3"), {Q("-c"), script, path, Q(pragma)});
    locked_ = process_.waitForReadyRead(10000) && process_.readAll().startsWith("locked");
  }
  ~LockingProcess() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  bool Locked() const { return locked_; }

 private:
  QProcess process_;
  bool locked_ = false;
};

// A wait shorter than a test, that counts what it tells.
SoundLockWait ShortWait(QStringList& told) {
  return {std::chrono::milliseconds(600), [&told](const QString& text) { told << text; }};
}

// A program that keeps the database locked past the wait: the store waited, said so once, gave up.
TEST_F(SoundStoreTest, DatabaseLockedByAnotherProcessIsRefused) {
  {
    SoundStore store(DbPath());
    ASSERT_TRUE(store.IsOpen());
  }
  LockingProcess other(DbPath(), "PRAGMA locking_mode=EXCLUSIVE");
  ASSERT_TRUE(other.Locked());
  QStringList told;
  SoundStore store(DbPath(), ShortWait(told));
  ExpectInert(store, "is locked by another program");
  ASSERT_EQ(told.size(), 1);
  EXPECT_TRUE(told[0].contains(Q("in use by another program; waiting"))) << told[0].toStdString();
}

TEST_F(SoundStoreTest, LockTakenAfterOpeningStopsTheStoreOnceAndItSaysWhy) {
  QStringList told;
  SoundStore store(DbPath(), ShortWait(told));
  ASSERT_TRUE(store.IsOpen());
  QSignalSpy unavailable(&store, &SoundStore::unavailable);
  LockingProcess other(DbPath(), "PRAGMA busy_timeout=0");
  ASSERT_TRUE(other.Locked());

  const AStation pad = MakeProgram(1, "Pad");
  EXPECT_EQ(store.Record(std::span(&pad, 1), Q("Get All")).newSounds, 0);
  EXPECT_EQ(store.Record(std::span(&pad, 1), Q("Get All")).programs, 0);
  ASSERT_EQ(unavailable.count(), 1);
  EXPECT_TRUE(unavailable[0][0].toString().contains(Q("locked by another program")));
  ExpectInert(store, "locked by another program");
  EXPECT_EQ(told.size(), 1);
}

// A write waits while another program writes, and a search reads meanwhile.
TEST_F(SoundStoreTest, AWriteWaitsForAnotherProgramsWriteAndASearchDoesNot) {
  {
    SoundStore store(DbPath());
    const AStation pad = MakeProgram(1, "Pad");
    ASSERT_EQ(store.Record(std::span(&pad, 1), Q("first")).newSounds, 1);
  }
  QProcess other;
  other.start(Q("python3"), {Q("-c"), Q("import sqlite3, sys, time\n"
                                         "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                         "c.execute('BEGIN IMMEDIATE')\n"
                                         "print('locked', flush=True)\n"
                                         "sys.stdin.readline()\n"
                                         "time.sleep(3)\n"
                                         "c.execute('COMMIT')\n"),
                               DbPath()});
  ASSERT_TRUE(other.waitForReadyRead(10000) && other.readAll().startsWith("locked"));
  QStringList told;
  SoundStore store(DbPath(), {std::chrono::seconds(60), [&told](const QString& text) { told << text; }});
  ASSERT_TRUE(store.IsOpen()) << store.status().error;
  EXPECT_EQ(Names(store.Find({})), std::vector<QString>{Q("Pad")});
  EXPECT_TRUE(told.isEmpty());
  other.write("go\n");  // the lock is let go three seconds later: the write below waits for it
  other.waitForBytesWritten(1000);
  const AStation lead = MakeProgram(2, "Lead");
  EXPECT_EQ(store.Record(std::span(&lead, 1), Q("second")).newSounds, 1);
  EXPECT_TRUE(store.IsOpen()) << store.status().error;
  EXPECT_EQ(told.size(), 1);
  other.waitForFinished(10000);
}

// A full disk under a database that exists says so, however SQLite words the failed write.
TEST_F(SoundStoreTest, AFullDiskSaysTheDiskIsFull) {
  test::SmallDisk disk(1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
  const QString path = QString::fromStdString((disk / "sounds.sqlite").string());
  std::vector<AStation> programs;
  for (int i = 0; i < 2000; ++i) programs.push_back(MakeProgram(i, "Sound " + std::to_string(i)));
  {
    SoundStore store(path);
    ASSERT_TRUE(store.IsOpen()) << store.status().error;
    ASSERT_EQ(store.Record(std::span(programs).first(10), Q("first")).newSounds, 10);
  }
  disk.Fill();
  SoundStore store(path);
  QSignalSpy unavailable(&store, &SoundStore::unavailable);
  if (store.IsOpen()) store.Record(programs, Q("second"));
  ASSERT_FALSE(store.IsOpen());
  EXPECT_NE(store.status().error.find("the disk is full"), std::string::npos) << store.status().error;
}

}  // namespace
