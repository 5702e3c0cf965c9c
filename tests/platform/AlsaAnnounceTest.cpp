// Which ALSA announcements end a connection: the port's own exit, or its whole client's (a USB
// device unplugged), and nothing about other ports; and the address taken from RtMidi's name.

#include <gtest/gtest.h>

#include "platform/linux/AlsaAnnounce.h"

namespace ws {
namespace {

TEST(AlsaAnnounce, AddressComesFromTheEndOfThePortName) {
  struct Case {
    const char* name;
    std::optional<AlsaAddress> address;
  };
  const Case cases[] = {
      {"Midi Through:Midi Through Port-0 14:0", AlsaAddress{14, 0}},
      {"A-Station:A-Station MIDI 1 24:0", AlsaAddress{24, 0}},
      {"USB Keys 2:3:USB Keys 2:3 MIDI 1 128:1", AlsaAddress{128, 1}},  // digits inside the name
      {"waystation-sim:WS Sim", std::nullopt},                          // a JACK port
      {"Thing 14:0 extra", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AlsaAddressOfPortName(c.name), c.address) << c.name;
}

TEST(AlsaAnnounce, OnlyTheWatchedPortOrItsClientLeavingEndsTheConnection) {
  const AlsaAddress watched{24, 0};
  EXPECT_TRUE(AnnouncesExitOf(AnnouncedKind::PortExit, {24, 0}, watched));
  EXPECT_FALSE(AnnouncesExitOf(AnnouncedKind::PortExit, {24, 1}, watched));
  EXPECT_FALSE(AnnouncesExitOf(AnnouncedKind::PortExit, {25, 0}, watched));
  EXPECT_TRUE(AnnouncesExitOf(AnnouncedKind::ClientExit, {24, 0}, watched));
  EXPECT_FALSE(AnnouncesExitOf(AnnouncedKind::ClientExit, {25, 0}, watched));
  EXPECT_FALSE(AnnouncesExitOf(AnnouncedKind::Other, {24, 0}, watched));
}

TEST(AlsaAnnounce, WithoutASequencerTheWatchStaysQuiet) {
  // No ALSA sequencer on a build machine: the watch must neither throw nor start a thread
  // that calls back.
  bool called = false;
  { AlsaPortWatch watch({24, 0}, [&] { called = true; }); }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace ws
