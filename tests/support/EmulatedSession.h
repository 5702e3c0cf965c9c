#pragma once
// A session connected to the in-process A-Station, with short reply timings and a data folder of
// its own, for tests of the transfers and the workflows built on them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "support/TempDir.h"
#include "support/VirtualClock.h"
#include "transfers/Session.h"

namespace ws::test {

class EmulatedSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace std::chrono_literals;
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((data.Path() / "data").string()));
    session.SetFlavour(Flavour::AStation);
    TransferTimings t;
    t.replyTimeout = 300ms;
    t.retryInterval = 100ms;
    t.storeTime = 1ms;
    session.Transfers().SetTimings(t);
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
  }
  void TearDown() override { qunsetenv("XDG_DATA_HOME"); }

  SynthModel& Synth() { return synth.Model(); }

  TempDir data;
  VirtualClock clock;
  MidiService midi{clock};
  Session session{midi};
  EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
};

// `from` with every parameter `by` higher, wrapping at 128.
inline AStation Edited(const AStation& from, int by = 1) {
  AStation record = from;
  for (Byte& b : record.params) b = static_cast<Byte>((b + by) % 128);
  return record;
}

}  // namespace ws::test
