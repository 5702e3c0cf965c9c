// The Recall plugin in a lilv host: when it sends the song's sound, that the dump is whole and is
// the state's sound, that the state survives a save and a restore, and the take from the synthesizer.

#include <gtest/gtest.h>

#include <string>

#include "LilvHost.h"
#include "model/AStation.h"
#include "sysex/SysEx.h"

namespace ws::recall::testing {
namespace {

// Three bytes form one 24-bit number, cut into four 6-bit digits. Bytes 1, 8, 15 give the digits
// 0, 16, 32, 15, so "AQgP"; with only 1 and 8 left the missing byte counts as zero and its digit
// becomes a padding sign: "AQg=".
std::string Base64(const ProgramParams& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// Values stay within 0 to 127, the range of a MIDI data byte. Seed 1 gives 1, 8, 15 and so on,
// wrapping at index 19, where 134 becomes 6. The small seeds used here differ at every index, so a
// dump of the wrong song cannot pass for the right one.
ProgramParams SongParams(int seed) {
  ProgramParams params{};
  for (std::size_t i = 0; i < params.size(); ++i) params[i] = static_cast<Byte>((i * 7 + static_cast<std::size_t>(seed)) & 0x7F);
  return params;
}

// A song's state as a host writes it, by hand: the keys and types the plugin promises.
std::string SongState(const ProgramParams& params, int version = kStateVersion, const char* flavour = "k") {
  // Version and flavour are arguments so a test can vary them; name and category are fixed. The
  // subject is the URI that SaveText() writes too.
  return std::string("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                     "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                     "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                     "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
                     "<urn:waystation:test:song> a pset:Preset ;\n"
                     "  lv2:appliesTo <") + kPluginUri + "> ;\n"
         "  state:state [\n"
         "    <" + kStateVersionKey + "> \"" + std::to_string(version) + "\"^^xsd:int ;\n"
         "    <" + kProgramKey + "> \"" + Base64(params) + "\"^^xsd:base64Binary ;\n"
         "    <" + kNameKey + "> \"Warm Pad\" ;\n"
         "    <" + kCategoryKey + "> \"3\"^^xsd:int ;\n"
         "    <" + kFlavourKey + "> \"" + flavour + "\"\n"
         "  ] .\n";
}

// The bytes a test expects on the wire. The default flavour matches the "k" that SongState()
// writes by default.
MidiBytes DumpOf(const ProgramParams& params, Flavour flavour = Flavour::KStation) {
  AStation record;
  SetParams(record, params.data());
  return CurrentSoundDumpMessage(record, flavour);
}

class RecallPluginTest : public ::testing::Test {
 protected:
  static RecallWorld& World() {
    // Built on first use and kept until the program ends, so the bundle is loaded once and
    // outlives the instances local to each test.
    static RecallWorld world;
    return world;
  }
  void Restore(RecallInstance& plugin, const std::string& turtle) {
    LilvState* state = World().StateFromText(turtle);
    // A failed assertion leaves only this helper; the calling test goes on with a plugin that was
    // not restored.
    ASSERT_NE(state, nullptr);
    plugin.Restore(state);
    lilv_state_free(state);
  }
};

TEST_F(RecallPluginTest, InstantiatedWithoutASongItSendsNothing) {
  RecallInstance plugin(World());
  plugin.Activate();
  EXPECT_TRUE(plugin.RunCycles(20).empty());
  EXPECT_EQ(plugin.status(), Status::Empty);
  // With no sound held, pressing the button turns the status from Empty to Failed and still writes
  // nothing.
  plugin.Set(kSendNowSymbol, 1);
  EXPECT_TRUE(plugin.RunCycles(2).empty());
  EXPECT_EQ(plugin.status(), Status::Failed);  // nothing to send
}

TEST_F(RecallPluginTest, ARestoredSongSendsOneWholeDumpOfItsSoundWhenProcessingStarts) {
  RecallInstance plugin(World());
  Restore(plugin, SongState(SongParams(1)));
  plugin.Activate();
  // Fifty cycles, so a dump repeated later would be counted as well.
  const auto written = plugin.RunCycles(50);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], DumpOf(SongParams(1)));
  EXPECT_EQ(plugin.status(), Status::Sent);
}

TEST_F(RecallPluginTest, SendNowSendsOnEachRiseOnly) {
  RecallInstance plugin(World());
  // Off, so the dumps counted below can come only from the button.
  plugin.Set(kSendOnOpenSymbol, 0);
  Restore(plugin, SongState(SongParams(2)));
  plugin.Activate();
  EXPECT_TRUE(plugin.RunCycles(5).empty());
  EXPECT_EQ(plugin.status(), Status::Stored);
  for (int press = 0; press < 2; ++press) {
    plugin.Set(kSendNowSymbol, 1);
    const auto written = plugin.RunCycles(5);  // held down: one dump
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], DumpOf(SongParams(2)));
    // The release arms the button again; without it the second press would be no rise.
    plugin.Set(kSendNowSymbol, 0);
    EXPECT_TRUE(plugin.RunCycles(2).empty());
  }
}

TEST_F(RecallPluginTest, TransportStartFromStopSendsUnlessTheSoundWasSent) {
  struct Case {
    const char* what;
    float sendOnOpen, sendBeforePlay;
    std::size_t dumpsAtStart;
  } cases[] = {
      {"not sent on open: sent at play", 0, 1, 1},
      {"sent on open already", 1, 1, 0},
      {"send before play off", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecallInstance plugin(World());
    plugin.Set(kSendOnOpenSymbol, c.sendOnOpen);
    plugin.Set(kSendBeforePlaySymbol, c.sendBeforePlay);
    Restore(plugin, SongState(SongParams(3)));
    plugin.Activate();
    // A stop comes first, because it is the change from 0 to 1 that counts as a start.
    plugin.QueueTransport(0);
    // With send on open set, the dump leaves during these cycles and is not looked at; the play
    // that follows must then add none.
    plugin.RunCycles(3);
    plugin.QueueTransport(1);
    auto written = plugin.Run();
    EXPECT_EQ(written.size(), c.dumpsAtStart);
    plugin.QueueTransport(1);  // still rolling: no second dump
    EXPECT_TRUE(plugin.Run().empty());
  }
}

TEST_F(RecallPluginTest, AnOutputTooSmallForTheDumpGetsNoCutMessageAndFailed) {
  // Room for the sequence header and a request, not for a 142-byte dump.
  RecallInstance plugin(World(), 128);
  // Send on open is on by default, so the first cycles already try to send the dump.
  Restore(plugin, SongState(SongParams(4)));
  plugin.Activate();
  EXPECT_TRUE(plugin.RunCycles(5).empty());
  EXPECT_EQ(plugin.status(), Status::Failed);
}

TEST_F(RecallPluginTest, SavingAndRestoringGivesTheSameState) {
  RecallInstance first(World());
  Restore(first, SongState(SongParams(5)));
  const std::string saved = first.SaveText();
  EXPECT_NE(saved.find("\"Warm Pad\""), std::string::npos) << saved;  // the name reads in the song

  RecallInstance second(World());
  Restore(second, saved);
  // Equal text shows that neither the state nor the port values changed on the way through a save
  // and a restore.
  EXPECT_EQ(second.SaveText(), saved);
  second.Activate();
  const auto written = second.RunCycles(3);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], DumpOf(SongParams(5)));
}

TEST_F(RecallPluginTest, AStateOfANewerVersionIsRefusedAndTheSoundHeldStays) {
  RecallInstance plugin(World());
  plugin.Set(kSendOnOpenSymbol, 0);
  Restore(plugin, SongState(SongParams(6)));
  Restore(plugin, SongState(SongParams(7), kStateVersion + 1));
  plugin.Activate();
  // A cycle with the button still up, so that the 1 set next is a rise.
  plugin.Run();
  plugin.Set(kSendNowSymbol, 1);
  const auto written = plugin.Run();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], DumpOf(SongParams(6)));

  // Refused with nothing held before: the plugin stays empty instead of sending part of the newer
  // state.
  RecallInstance fresh(World());
  Restore(fresh, SongState(SongParams(7), kStateVersion + 1));
  fresh.Activate();
  EXPECT_TRUE(fresh.RunCycles(3).empty());
  EXPECT_EQ(fresh.status(), Status::Empty);
}

TEST_F(RecallPluginTest, TakeFromSynthesizerStoresTheReplyAssembledAcrossEvents) {
  RecallInstance plugin(World());
  plugin.Set(kSendOnOpenSymbol, 0);
  Restore(plugin, SongState(SongParams(8)));
  plugin.Activate();
  plugin.Run();
  plugin.Set(kTakeSymbol, 1);
  // The first cycle with the button down writes the request; the plugin then waits for the reply
  // with the status Sending.
  const auto request = plugin.Run();
  ASSERT_EQ(request.size(), 1u);
  EXPECT_EQ(request[0], CurrentSoundRequestMessage(Flavour::KStation));
  EXPECT_EQ(plugin.status(), Status::Sending);

  const MidiBytes reply = DumpOf(SongParams(9));
  plugin.QueueMidi({0x90, 60, 100});  // a note before the reply is not part of it
  // The first 50 bytes hold the start of the message but not its end, so the take must still be
  // open after this cycle.
  plugin.QueueMidi(MidiBytes(reply.begin(), reply.begin() + 50));
  plugin.Run();
  EXPECT_EQ(plugin.status(), Status::Sending);
  MidiBytes rest(reply.begin() + 50, reply.end());
  // MIDI allows real-time bytes inside a system exclusive message. This one lands after byte 60 of
  // the reply and must not end up in the stored sound.
  rest.insert(rest.begin() + 10, 0xF8);  // a clock tick inside the message
  plugin.QueueMidi(rest);
  plugin.RunCycles(2);  // the worker's answer shows on the status port from the next cycle
  EXPECT_EQ(plugin.status(), Status::Stored);
  plugin.QueueTransport(0);
  plugin.Run();
  plugin.QueueTransport(1);
  EXPECT_TRUE(plugin.Run().empty()) << "the synthesizer holds the taken sound: nothing to send at play";

  // The state holds the taken sound, and sends it; the saved "Take from synthesizer", still
  // pressed, takes nothing on open.
  RecallInstance reopened(World());
  // The take port was never released, so it is saved as 1. Only a rise after opening may start a
  // take.
  Restore(reopened, plugin.SaveText());
  // Set after the restore, which would otherwise overwrite it.
  reopened.Set(kSendOnOpenSymbol, 1);  // the song saved it off
  reopened.Activate();
  const auto written = reopened.RunCycles(2);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], reply);
}

TEST_F(RecallPluginTest, TakeWithoutAReplySaysNoSynthesizer) {
  RecallInstance plugin(World(), 4096, 48000);
  plugin.Activate();
  plugin.Run(512);
  plugin.Set(kTakeSymbol, 1);
  plugin.Run(512);
  const MidiBytes dump = DumpOf(SongParams(1));
  plugin.QueueMidi(MidiBytes(dump.begin(), dump.begin() + 60));  // cut short
  // At 512 frames a second lasts 93.75 cycles. Together with the cycle that sent the request, this
  // stops one cycle short of the full count, so the wait must still be running.
  plugin.RunCycles(static_cast<int>(48000 * kTakeReplySeconds / 512) - 2, 512);
  EXPECT_EQ(plugin.status(), Status::Sending);
  // Three more cycles pass the limit. The 60 bytes received must not count as a reply.
  plugin.RunCycles(3, 512);
  EXPECT_EQ(plugin.status(), Status::NoSynthesizer);
}

}  // namespace
}  // namespace ws::recall::testing
