#include "explore/Explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/ParameterMap.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws::explore {
namespace {

using Values = std::array<int, kProgramFieldCount>;

constexpr int kSeeds = 1000;
// The parameter bytes no field owns.
constexpr std::array<std::size_t, 4> kUnownedBytes = {71, 124, 126, 127};

Values Decoded(const AStation& program) {
  Values values{};
  kProgramFields.Decode(program.params, values);
  return values;
}

// A small generator of our own for the inputs, apart from the one under test.
std::uint64_t Scramble(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Any 128 data bytes, as a dump may carry them: spare bits set, fields out of their ranges.
AStation AnyProgram(std::uint64_t seed) {
  AStation p;
  SetProgramName(p, "Any " + std::to_string(seed));
  p.category = static_cast<std::int32_t>(seed % 18);
  p.reserved[3] = 0x5A;
  for (std::size_t i = 0; i < kParamCount; ++i) p.params[i] = static_cast<Byte>(Scramble(seed * 131 + i) & 0x7F);
  return p;
}

// A program the editor could have stored: every field in range, spare bits clear, the bytes no
// field owns as a dump brought them.
AStation StoredProgram(std::uint64_t seed) {
  AStation p = AnyProgram(seed);
  kProgramFields.Encode(Decoded(p), p.params);
  return p;
}

bool AllInRange(const AStation& program) {
  AStation stored = program;
  kProgramFields.Encode(Decoded(program), stored.params);
  return stored.params == program.params;
}

int OwnBits(const AStation& program, std::size_t row) {
  const Field& f = kProgramFields[row];
  return program.params[static_cast<std::size_t>(f.byte)] & FieldMask(f);
}

bool IsNumber(std::size_t row) { return ControlOf(kProgramFields[row].kind) == FieldControl::Number; }

// A few locked groups, different for each seed.
Locks SomeLockedGroups(std::uint64_t seed) {
  Locks locks;
  for (const ParamGroup& g : ProgramParameterGroups()) {
    if (Scramble(seed ^ (static_cast<std::uint64_t>(g.id) << 40)) % 4 == 0) locks.LockGroup(g.id);
  }
  return locks;
}

const double kAmounts[] = {0.01, 0.1, 0.5, 1.0};

TEST(Mutate, ResultsStayInRangeKeepLockedBitsAndWhatNoFieldOwns) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation input = StoredProgram(seed);
    const Locks locks = SomeLockedGroups(seed);
    const double amount = kAmounts[seed % 4];
    const AStation result = Mutate(input, amount, locks, seed);
    ASSERT_TRUE(AllInRange(result)) << "seed " << seed;
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (locks.IsLocked(row) || !kProgramFields[row].storedBack) {
        ASSERT_EQ(OwnBits(result, row), OwnBits(input, row)) << kProgramFields[row].control << ", seed " << seed;
      }
    }
    for (std::size_t b : kUnownedBytes) ASSERT_EQ(result.params[b], input.params[b]);
    ASSERT_EQ(result.name, input.name);
    ASSERT_EQ(result.reserved, input.reserved);
    ASSERT_EQ(result.category, input.category);
    // Both synthesizers take the result as it is: a dump carries it unchanged.
    for (Flavour flavour : {Flavour::AStation, Flavour::KStation}) {
      const Bytes dump = ProgramDumpMessage(result, 100, flavour);
      const auto parsed = ParseMessage(dump, flavour);
      ASSERT_TRUE(parsed) << parsed.error();
      ASSERT_TRUE(std::equal(result.params.begin(), result.params.end(), parsed->Params()));
    }
  }
}

// Whatever the bytes (spare bits set, fields beyond their ranges), a locked field keeps its own
// bits inside a packed byte whose other fields move, and amount 0 changes nothing at all.
TEST(Mutate, LockedBitsAndAmountZeroHoldForAnyBytes) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation input = AnyProgram(seed);
    EXPECT_EQ(Mutate(input, 0.0, {}, seed), input) << "seed " << seed;
    const Locks locks = SomeLockedGroups(seed);
    const AStation result = Mutate(input, 1.0, locks, seed);
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (locks.IsLocked(row)) {
        ASSERT_EQ(OwnBits(result, row), OwnBits(input, row)) << "seed " << seed;
      }
    }
  }
}

TEST(Mutate, AmountBoundsEachStepAndSetsHowOftenListsAndSwitchesChange) {
  for (double amount : kAmounts) {
    int listJumps = 0, lists = 0, flips = 0, switches = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
      const AStation input = StoredProgram(seed);
      const Values before = Decoded(input);
      const Values after = Decoded(Mutate(input, amount, {}, seed));
      for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
        const ParamField& f = kProgramFields[row];
        if (!f.storedBack) continue;
        switch (ControlOf(f.kind)) {
          case FieldControl::Number:
            ASSERT_LE(std::abs(after[row] - before[row]), std::lround(amount * (f.maximum - f.minimum)))
                << f.control << " at amount " << amount;
            break;
          case FieldControl::List:
            ++lists;
            listJumps += after[row] != before[row];
            break;
          case FieldControl::Check:
          case FieldControl::RadioPair:
            ++switches;
            flips += after[row] != before[row];
            break;
        }
      }
    }
    EXPECT_NEAR(static_cast<double>(listJumps) / lists, amount, 0.02) << "amount " << amount;
    EXPECT_NEAR(static_cast<double>(flips) / switches, amount / 2, 0.02) << "amount " << amount;
  }
}

TEST(Mutate, AmountOneReachesEveryValueOfANumber) {
  const std::size_t cents = static_cast<std::size_t>(kProgramFields.Find("udOsc1Cents"));
  std::vector<bool> seen(101);
  const AStation input = StoredProgram(7);
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    seen[static_cast<std::size_t>(Decoded(Mutate(input, 1.0, {}, seed))[cents] + 50)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 101);
}

TEST(Mutate, ALockChangesNoOtherFieldsResult) {
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const AStation input = StoredProgram(seed);
    const Locks locks = SomeLockedGroups(seed);
    const Values free = Decoded(Mutate(input, 0.5, {}, seed));
    const Values locked = Decoded(Mutate(input, 0.5, locks, seed));
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (!locks.IsLocked(row)) {
        ASSERT_EQ(locked[row], free[row]) << kProgramFields[row].control;
      }
    }
  }
}

std::string Hex(const AStation& program) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (Byte b : program.params) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The bytes three seeds give, worked out once: a change of the generator, of our mapping of its
// draws or of the order of the draws shows here, on any machine and standard library.
TEST(Mutate, FixedSeedsGiveTheseBytes) {
  const AStation input = StoredProgram(42);
  struct Case {
    std::uint64_t seed;
    double amount;
    const char* params;
  };
  const Case cases[] = {
      {1, 0.3,
       "1d794f653c586845362366665c5a384c153a2f47150032454561364318692a33"
       "5d732724565272654e0b024d210e6749565a031a10652543614d4c6524434c2e"
       "721430134e573c7452075e0a22651b116b59427a300c700427406b3101183e13"
       "6e683b126b4a4a1329540c1215540f2d5c222e547d41742242040a20010a7a3f"},
      {2, 0.7,
       "3e16237c375a053d1f2d42504d7f603b0f5c2d06155d5b3d646412135b7b4129"
       "792d681918173e41480645342b583b6e216a1b365245356753626c5b34562859"
       "4d265627176072745320464022393d382d1a7d205a073e044649666d30232c0f"
       "3a696633464c061341650c5f1b752513610100155b3b7416390a3920016b7a3f"},
      {0xFEEDFACECAFEBEEFULL, 1.0,
       "2f0c131c445e0d3b5f0b473a3e1d593551744d50761f644a4f530c4b684e4c21"
       "1b6d272d0b197b0006544275004f64163317022a197a0e387b7a073160755247"
       "4116763416612574701707720530220a211d084f29000604600f0c580416220f"
       "22121e1e3b43540e222e066169686005290d2d4d48633e185b05254001517a3f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Mutate(input, c.amount, {}, c.seed)), c.params) << "seed " << c.seed;
  }
  EXPECT_EQ(Hex(RandomProgram(3)),
            "254b2c2e4622024a280224657d3f303560202c2e5345033f4e715f0b72377c6f"
            "4f027e300f4e647e2a366e446d413f507c4f0b43275d6f6571290e2116515232"
            "4a774c3e410e44003a110c621b171435152807053b0574012341273f6c05100e"
            "141d6f0e01715d133f7e061e1f622d4a230f005d031b08190403174000470000");
}

TEST(RandomProgram, EveryFieldInRangeAndEveryItemDrawn) {
  std::vector<std::vector<bool>> seen(kProgramFields.size());
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    seen[row].resize(static_cast<std::size_t>(kProgramFields[row].maximum - kProgramFields[row].minimum + 1));
  }
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation program = RandomProgram(seed);
    ASSERT_TRUE(AllInRange(program)) << "seed " << seed;
    const Values values = Decoded(program);
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (!IsNumber(row)) seen[row][static_cast<std::size_t>(values[row] - kProgramFields[row].minimum)] = true;
    }
  }
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    if (IsNumber(row) || !kProgramFields[row].storedBack) continue;
    EXPECT_EQ(std::count(seen[row].begin(), seen[row].end(), false), 0) << kProgramFields[row].control;
  }
}

TEST(Blend, EndsGiveEachProgramByteForByte) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation a = AnyProgram(seed), b = AnyProgram(seed + kSeeds);
    EXPECT_EQ(Blend(a, b, 0.0, {}), a);
    const AStation atB = Blend(a, b, 1.0, {});
    EXPECT_EQ(atB.params, b.params) << "seed " << seed;
    EXPECT_EQ(atB.name, a.name);
    EXPECT_EQ(atB.category, a.category);
  }
}

TEST(Blend, NumbersLieBetweenTheTwoAndTheRestComesFromTheNearer) {
  const double points[] = {0.25, 0.49, 0.5, 0.8};
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation a = StoredProgram(seed), b = StoredProgram(seed + kSeeds);
    const double t = points[seed % 4];
    const Locks locks = SomeLockedGroups(seed);
    const AStation result = Blend(a, b, t, locks);
    ASSERT_TRUE(AllInRange(result));
    const Values va = Decoded(a), vb = Decoded(b), vr = Decoded(result);
    const AStation& nearer = t < 0.5 ? a : b;
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (locks.IsLocked(row)) {
        ASSERT_EQ(OwnBits(result, row), OwnBits(a, row));
      } else if (IsNumber(row)) {
        ASSERT_EQ(vr[row], std::lround((1 - t) * va[row] + t * vb[row])) << kProgramFields[row].control;
      } else {
        ASSERT_EQ(OwnBits(result, row), OwnBits(nearer, row)) << kProgramFields[row].control << " at " << t;
      }
    }
    for (std::size_t byte : kUnownedBytes) ASSERT_EQ(result.params[byte], nearer.params[byte]);
  }
}

TEST(Morph, CornersAreExactAndTheMiddleIsTheMean) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const std::array<AStation, 4> c = {AnyProgram(seed), AnyProgram(seed + 1), AnyProgram(seed + 2),
                                       AnyProgram(seed + 3)};
    const double corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (std::size_t k = 0; k < 4; ++k) {
      const AStation result = Morph(c[0], c[1], c[2], c[3], corners[k][0], corners[k][1], {});
      ASSERT_EQ(result.params, c[k].params) << "corner " << k << ", seed " << seed;
      ASSERT_EQ(result.name, c[0].name);
    }
    const std::array<AStation, 4> s = {StoredProgram(seed), StoredProgram(seed + 1), StoredProgram(seed + 2),
                                       StoredProgram(seed + 3)};
    const AStation middle = Morph(s[0], s[1], s[2], s[3], 0.5, 0.5, {});
    ASSERT_TRUE(AllInRange(middle));
    const Values v0 = Decoded(s[0]), v1 = Decoded(s[1]), v2 = Decoded(s[2]), v3 = Decoded(s[3]);
    const Values vm = Decoded(middle);
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      if (!IsNumber(row)) {
        ASSERT_EQ(vm[row], v3[row]);  // (0.5, 0.5) is D's side on both axes
      } else {
        ASSERT_EQ(vm[row], std::lround((v0[row] + v1[row] + v2[row] + v3[row]) / 4.0));
      }
    }
  }
}

TEST(Cross, EachGroupComesWholeFromOneParent) {
  int fromB = 0, groups = 0;
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const AStation a = AnyProgram(seed), b = AnyProgram(seed + kSeeds);
    const AStation child = Cross(a, b, seed);
    EXPECT_EQ(child.name, a.name);
    for (std::size_t byte : kUnownedBytes) ASSERT_EQ(child.params[byte], a.params[byte]);
    for (const ParamGroup& g : ProgramParameterGroups()) {
      bool allA = true, allB = true;
      for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
        if (kProgramFields[row].groupId != g.id || !kProgramFields[row].storedBack) continue;
        allA = allA && OwnBits(child, row) == OwnBits(a, row);
        allB = allB && OwnBits(child, row) == OwnBits(b, row);
      }
      ASSERT_TRUE(allA || allB) << g.caption << ", seed " << seed;
      ++groups;
      fromB += allB && !allA;
    }
  }
  EXPECT_NEAR(static_cast<double>(fromB) / groups, 0.5, 0.03);
}

TEST(Locks, GroupsAreNamedByTheirCaptionsInAnyCase) {
  EXPECT_EQ(GroupNamed("OSC 1"), GroupId::Osc1);
  EXPECT_EQ(GroupNamed("amplitude envelope"), GroupId::AmpEnvelope);
  EXPECT_EQ(GroupNamed("FM (OSC 2-3)"), GroupId::Fm);
  EXPECT_EQ(GroupNamed("Osc1"), std::nullopt);
  EXPECT_EQ(GroupNamed(""), std::nullopt);
}

TEST(Locks, AGroupTakesItsInnerGroupsAndTheGroupsCoverEveryField) {
  Locks main;
  main.LockGroup(GroupId::Main);
  EXPECT_TRUE(main.IsLocked(static_cast<std::size_t>(kProgramFields.Find("udPortaTime"))));
  EXPECT_TRUE(main.IsLocked(static_cast<std::size_t>(kProgramFields.Find("cbPolyMode"))));
  EXPECT_FALSE(main.IsLocked(static_cast<std::size_t>(kProgramFields.Find("cbOSC1WF"))));

  std::vector<int> owners(kProgramFields.size());
  for (const ParamGroup& g : ProgramParameterGroups()) {
    if (g.parent) continue;
    for (std::size_t row : FieldsOfGroup(g.id)) ++owners[row];
  }
  EXPECT_EQ(std::count(owners.begin(), owners.end(), 1), static_cast<long>(kProgramFields.size()));
}

}  // namespace
}  // namespace ws::explore
