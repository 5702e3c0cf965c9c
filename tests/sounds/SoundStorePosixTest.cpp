// The sound database refuses what POSIX permissions and another process's lock forbid.

#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "sounds/SoundStore.h"
#include "sounds/SoundStoreSupport.h"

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

TEST_F(SoundStoreTest, DatabaseLockedByAnotherProcessIsRefused) {
  {
    SoundStore store(DbPath());
    ASSERT_TRUE(store.IsOpen());
  }
  LockingProcess other(DbPath(), "PRAGMA locking_mode=EXCLUSIVE");
  ASSERT_TRUE(other.Locked());
  SoundStore store(DbPath());
  ExpectInert(store, "is locked by another program");
}

TEST_F(SoundStoreTest, LockTakenAfterOpeningStopsTheStoreOnceAndItSaysWhy) {
  SoundStore store(DbPath());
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
}

}  // namespace
