#pragma once
// What the sound database's suites share: programs told apart by a number, the fixture's
// database in a fresh folder, and what a store that could not open must (not) do.

#include <QString>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "sounds/SoundStore.h"
#include "support/TempDir.h"

namespace ws::test {


// A program whose parameters are told apart by n; voice mode and waves from the arguments.
inline AStation MakeProgram(int n, const std::string& name, std::int32_t category = 0, Byte voice = 2,
                     Byte waves = 0) {
  AStation p;
  p.params[1] = static_cast<Byte>(n & 0x7f);
  p.params[2] = static_cast<Byte>((n >> 7) & 0x7f);
  p.params[4] = static_cast<Byte>((n >> 14) & 0x7f);
  p.params[0] = static_cast<Byte>(voice << 3);
  p.params[5] = waves;
  SetProgramName(p, name);
  p.category = category;
  return p;
}

inline QString Q(const char* text) { return QString::fromUtf8(text); }

// The names of the sounds found, in the order found.
inline std::vector<QString> Names(const std::vector<SoundSummary>& found) {
  std::vector<QString> out;
  for (const SoundSummary& s : found) out.push_back(s.name);
  return out;
}

class SoundStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  QString DbPath() const { return QString::fromStdString((dir / "sounds.sqlite").string()); }
};

// A store that could not open: it says why, does nothing and finds nothing, and never throws.
inline void ExpectInert(SoundStore& store, const std::string& reasonPart) {
  EXPECT_FALSE(store.IsOpen());
  EXPECT_NE(store.status().error.find(reasonPart), std::string::npos) << store.status().error;
  EXPECT_EQ(store.status().error.find('\n'), std::string::npos);
  const AStation pad = MakeProgram(1, "Pad");
  EXPECT_EQ(store.Record(std::span(&pad, 1), Q("Get All")).programs, 0);
  EXPECT_TRUE(store.Find({}).empty());
  EXPECT_FALSE(store.IdOf(pad));
  EXPECT_FALSE(store.SetFavourite(1, true));
  EXPECT_EQ(store.Stats().sounds, 0);
  const std::vector<AStation> twice = {pad, pad};
  EXPECT_EQ(store.Duplicates(twice).size(), 1u);
}

}  // namespace ws::test
