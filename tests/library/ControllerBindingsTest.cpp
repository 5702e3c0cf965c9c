/*
 * Checks how controller bindings go to a file and come back, and how they are read from the text
 * kept in the settings. The two readers treat bad input differently: LoadFrom refuses the whole
 * file with one error, while ReadKept keeps each good binding and lists the others with a reason.
 * The file tests work in a temporary folder of their own.
 */
#include "library/ControllerBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace ws {
namespace {

TEST(ControllerBindingsFile, SavedBindingsLoadBackAsTheyWere) {
  test::TempDir dir;
  ControllerBindings bindings;
  // The two bindings sit at the ends of the ranges: channels 0 and 15, which the file counts as
  // 1..16, and the first and last controller that can be bound.
  bindings.Bind(0, 0, QStringLiteral("udFilterFreq"));
  bindings.Bind(15, kLastBindableController, QStringLiteral("udVoiceLevel"));
  test::WriteAll(dir / "knobs.json", "an older file");  // replaced whole

  ASSERT_TRUE(bindings.SaveTo(dir / "knobs.json"));
  const Result<ControllerBindings> loaded = ControllerBindings::LoadFrom(dir / "knobs.json");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->All(), bindings.All());

  // The parent folder does not exist, so the save has to fail, and its error has to name the file.
  const Status refused = bindings.SaveTo(dir / "no folder" / "knobs.json");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("knobs.json"), std::string::npos) << refused.error;
}

TEST(ControllerBindingsFile, ALoadRefusesWhatIsNoListOfBindingsAndSaysWhy) {
  test::TempDir dir;
  // Well-formed, but beyond the size any list of bindings has: refused for its size alone.
  test::WriteAll(dir / "large.json", "{\"controllers\":[]}" + std::string((1 << 20) + 1, ' '));
  test::WriteAll(dir / "damaged.json", "{\"controllers\":[{\"control\":");
  test::WriteAll(dir / "channel.json", "{\"controllers\":[{\"control\":\"udVoiceLevel\",\"channel\":17,\"controller\":7}]}");
  std::filesystem::create_directory(dir / "folder.json");
  struct Case {
    const char* file;
    const char* reason;
  };
  // For the last two files the reason is just the file name, so the wording of the system's error
  // is left open.
  for (const Case& c : {Case{"large.json", "not a controllers file: too large"},
                        Case{"damaged.json", "not a controllers file"},
                        Case{"channel.json", "a channel 1..16"},
                        Case{"missing.json", "missing.json"},
                        Case{"folder.json", "folder.json"}}) {
    SCOPED_TRACE(c.file);
    const Result<ControllerBindings> loaded = ControllerBindings::LoadFrom(dir / c.file);
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
    EXPECT_NE(loaded.error().find(c.file), std::string::npos) << loaded.error();
    // The error has to stay on a single line.
    EXPECT_EQ(loaded.error().find('\n'), std::string::npos) << loaded.error();
  }
}

// What the settings keep is read as far as it can be, and every binding left out is named.
TEST(ControllerBindingsKept, ReadWhatCanBeReadAndNameWhatCannot) {
  struct Case {
    const char* what;
    const char* json;
    std::size_t kept;
    // Compared as a whole, so the order of the entries in the text and the wording of each reason
    // both count.
    std::vector<std::string> dropped;
  };
  const Case cases[] = {
      {"nothing kept", "", 0, {}},
      {"all good", R"({"controllers":[{"control":"udVoiceLevel","channel":1,"controller":7}]})", 1, {}},
      {"some bad",
       R"({"controllers":[{"control":"udVoiceLevel","channel":1,"controller":7},)"
       R"({"control":"udFltFreq","channel":0,"controller":74},)"
       R"({"control":"udFltFreq","channel":1,"controller":120},)"
       R"({"channel":1,"controller":5},)"
       R"({"control":"udGone","channel":2,"controller":9}]})",
       1,
       {"udFltFreq (the channel is not 1..16)", "udFltFreq (the controller is not 0..119)", "a binding (no control)",
        "udGone (no such control)"}},
      {"damaged", R"({"controllers":[{"control":)", 0, {"all of them, unreadable (unterminated object)"}},
      {"no list", R"({"knobs":[]})", 0, {"all of them, not a list of bindings"}},
  };
  // In "some bad", five entries give one binding and four reasons: channel 0 lies just below
  // 1..16, controller 120 just above 0..119, one entry has no control to be named by, and udGone
  // is no known control. Text that cannot be read at all gives a single reason for everything, but
  // empty text gives none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControllerBindings::Kept read = ControllerBindings::ReadKept(QByteArray(c.json));
    EXPECT_EQ(read.bindings.All().size(), c.kept);
    EXPECT_EQ(read.dropped, c.dropped);
  }
}

}  // namespace
}  // namespace ws
