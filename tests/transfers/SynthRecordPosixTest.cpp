// The synthesizer's record where POSIX special files exist: a FIFO in its place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "library/SynthMemory.h"
#include "model/AStation.h"
#include "model/Flavour.h"
#include "support/TempDir.h"

namespace ws {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A FIFO where the record should be is refused without waiting on it, and left as it is: a
// reader blocked on it would hang every command that opens a port.
TEST(SynthMemoryFileTest, SpecialFileInPlaceOfTheRecordIsLeftAlone) {
  test::TempDir dir;
  const fs::path fifo = SynthMemoryFile(dir.Path(), Flavour::AStation, QStringLiteral("USB MIDI"));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // A reader that opened the FIFO is freed by opening its other end, which tells on it.
  std::atomic<bool> opened{false}, done{false};
  std::thread freer([&] {
    while (!done) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) {
        opened = true;
        ::close(writer);
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  SynthMemory record;
  const Status read = record.Open(QStringLiteral("usb"), fifo);
  done = true;
  freer.join();
  EXPECT_FALSE(opened) << "the record's reader opened the FIFO";
  EXPECT_NE(read.error.find("it is a FIFO, not a file"), std::string::npos) << read.error;
  AStation program;
  record.Received(3, program.params.data());
  EXPECT_TRUE(record.Save());
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace ws
