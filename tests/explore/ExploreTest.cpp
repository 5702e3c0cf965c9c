/*
 * Checks the functions that derive new programs from given ones or from a seed: Mutate,
 * RandomProgram, Blend, Morph and Cross, and the Locks that hold fields still. Inputs are computed
 * from small seed numbers, so a seed printed by a failure brings back the same case. Results are
 * judged in two ways: as decoded values, where a range or a distance matters, and as raw bits
 * through OwnBits, where a field must be carried over exactly. AnyProgram supplies bytes that
 * break the field ranges and StoredProgram bytes that keep them; which one a test takes decides
 * what it may ask of the result.
 */
#include "explore/Explore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/ParameterMap.h"
#include "sysex/Message.h"
#include "sysex/SysEx.h"

namespace ws::explore {
namespace {

using Values = std::array<int, kProgramFieldCount>;

// Also the offset to the second parent in the Blend and Cross tests: a comes from seeds 1 to 1000
// and b from 1001 to 2000, so the two sets of inputs never share a seed.
constexpr int kSeeds = 1000;
// The parameter bytes no field owns.
constexpr std::array<std::size_t, 4> kUnownedBytes = {71, 124, 126, 127};

// The result is indexed by row, like kProgramFields, so values[row] belongs to
// kProgramFields[row].
Values Decoded(const AStation& program) {
  Values values{};
  kProgramFields.Decode(program.params, values);
  return values;
}

// A small generator of our own for the inputs, apart from the one under test.
std::uint64_t Scramble(std::uint64_t x) {
  // This is the SplitMix64 step: an added constant, then xor-shifts with two multiplications
  // between them. Unsigned overflow wraps by definition, so the same x gives the same number on
  // any machine, which the recorded bytes in FixedSeedsGiveTheseBytes need.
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
  // A reserved byte that is not zero, so a result that failed to carry the reserved bytes over
  // would differ from its input.
  p.reserved[3] = 0x5A;
  // The factor 131 is larger than the 128 bytes of a program, so no two seeds share an input to
  // Scramble: seed 1 uses 131 to 258 and seed 2 starts at 262. The mask keeps seven bits, all that
  // a SysEx data byte may hold.
  for (std::size_t i = 0; i < kParamCount; ++i) p.params[i] = static_cast<Byte>(Scramble(seed * 131 + i) & 0x7F);
  return p;
}

// A program the editor could have stored: every field in range, spare bits clear, the bytes no
// field owns as a dump brought them.
AStation StoredProgram(std::uint64_t seed) {
  AStation p = AnyProgram(seed);
  // Encoding writes over p's own bytes, not over a fresh program; that is how the bytes no field
  // owns keep what AnyProgram put there.
  kProgramFields.Encode(Decoded(p), p.params);
  return p;
}

// A program counts as in range when decoding and encoding it again changes nothing. The copy
// starts from the same bytes, so those no field owns cannot cause a difference.
bool AllInRange(const AStation& program) {
  AStation stored = program;
  kProgramFields.Encode(Decoded(program), stored.params);
  return stored.params == program.params;
}

// The field's bits as they stand in its byte, masked but neither shifted nor decoded. Compare them
// only for the same row of two programs; the comparison then holds for values out of range too.
int OwnBits(const AStation& program, std::size_t row) {
  const Field& f = kProgramFields[row];
  return program.params[static_cast<std::size_t>(f.byte)] & FieldMask(f);
}

// Numbers move by steps and can be averaged, while lists, checks and radio pairs can only switch
// from one value to another, so the tests hold the two kinds to different rules.
bool IsNumber(std::size_t row) { return ControlOf(kProgramFields[row].kind) == FieldControl::Number; }

// A few locked groups, different for each seed.
Locks SomeLockedGroups(std::uint64_t seed) {
  Locks locks;
  for (const ParamGroup& g : ProgramParameterGroups()) {
    // The group id is shifted above the bits a seed uses (1000 fits in ten), so each pair of seed
    // and group gets a draw of its own. The remainder by 4 locks about a quarter of the groups,
    // and the same seed locks the same ones again.
    if (Scramble(seed ^ (static_cast<std::uint64_t>(g.id) << 40)) % 4 == 0) locks.LockGroup(g.id);
  }
  return locks;
}

// The first test picks from these by seed % 4, so seed 1 takes 0.1 and seed 4 takes 0.01. Keep the
// number of entries and that modulus in step.
const double kAmounts[] = {0.01, 0.1, 0.5, 1.0};

TEST(Mutate, ResultsStayInRangeKeepLockedBitsAndWhatNoFieldOwns) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    // The input has to be a stored program: a locked field keeps its bits, so a value out of range
    // under a lock would survive and fail AllInRange through no fault of the mutation.
    const AStation input = StoredProgram(seed);
    const Locks locks = SomeLockedGroups(seed);
    const double amount = kAmounts[seed % 4];
    const AStation result = Mutate(input, amount, locks, seed);
    ASSERT_TRUE(AllInRange(result)) << "seed " << seed;
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      // A field that is not stored back has to keep its bits even when nothing locks it.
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
    // Amount 0 may not even tidy the input: a value out of range or a spare bit has to come back
    // as it was, which a plain decode and encode would not give.
    EXPECT_EQ(Mutate(input, 0.0, {}, seed), input) << "seed " << seed;
    Locks locks = SomeLockedGroups(seed);
    // Single fields of packed bytes whose other fields are free: byte 0 (poly mode, unison),
    // byte 88 (the rest of the arpeggiator), byte 79 (the other LFO flags).
    for (std::string_view control : {"cbFilterType", "cbArpOn", "cbLFO2KeySync"}) {
      locks.LockField(kProgramFields.At(control));
    }
    // Amount 1 lets the free neighbours in a packed byte move as far as they can, the hardest case
    // for the locked bits beside them.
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
        // These fields are never written, so counting them would add rows that cannot change and
        // pull both rates down.
        if (!f.storedBack) continue;
        switch (ControlOf(f.kind)) {
          case FieldControl::Number:
            // The bound is the amount's share of the field's range, rounded: for 0 to 127 it is 13
            // at amount 0.1 (12.7) and 1 at 0.01 (1.27). A range below 50 gives 0 at 0.01, so such
            // a number must stay where it is.
            ASSERT_LE(std::abs(after[row] - before[row]), std::lround(amount * (f.maximum - f.minimum)))
                << f.control << " at amount " << amount;
            break;
          case FieldControl::List:
            ++lists;
            // The comparison adds 1 for a changed row and 0 for an unchanged one.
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
    // The share of changed lists has to equal the amount itself, so a jump must land on another
    // item. Were the present item drawn again at times, a list of four would change in only 0.75
    // of the cases at amount 1.
    EXPECT_NEAR(static_cast<double>(listJumps) / lists, amount, 0.02) << "amount " << amount;
    // A switch changes half as often as a list: at amount 1 it flips in half of the cases, at 0.5
    // in a quarter.
    EXPECT_NEAR(static_cast<double>(flips) / switches, amount / 2, 0.02) << "amount " << amount;
  }
}

TEST(Mutate, AmountOneReachesEveryValueOfANumber) {
  const std::size_t cents = static_cast<std::size_t>(kProgramFields.Find("udOsc1Cents"));
  std::vector<bool> seen(101);
  const AStation input = StoredProgram(7);
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    // Cents run from -50 to 50, so adding 50 turns them into the indexes 0 to 100 of the 101
    // flags. A thousand seeds give about ten results per value, and as the seeds are fixed the
    // outcome does not vary between runs.
    seen[static_cast<std::size_t>(Decoded(Mutate(input, 1.0, {}, seed))[cents] + 50)] = true;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 101);
}

// With the same seed, a lock may hold its own fields but not shift the others. If draws are taken
// from one stream in row order, a locked row has to use up its draws as well; skipping them would
// hand later rows different numbers.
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

// Two lower-case digits for each byte, high half first, so 0x5b becomes "5b" and a program gives
// 256 characters. The recorded strings below have the same form.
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
  // The input is part of what was recorded: a change to Scramble, AnyProgram, StoredProgram or the
  // field table alters these strings as surely as a change to Mutate.
  const AStation input = StoredProgram(42);
  struct Case {
    std::uint64_t seed;
    double amount;
    const char* params;
  };
  const Case cases[] = {
      {1, 0.3,
       "265b646f414818482b1e786b595935420e34023231065248435c182c036b0e1c"
       "6563333b485b6b56110519350b1f5b4c5d2d312f395b07154c612c6f0f4b4156"
       "723d2b0f476866744b013e25227b330e6b2e6158380d51030078582104095113"
       "65313a0c6a1f35130b500c03347f0a1e4c20656452396b1b14011a2001377a3f"},
      {2, 0.7,
       "196c443b3c546f3e1100276a34276c4b527420240449553f3a602d5d1b2f6843"
       "39656e420e5f2b47635d034603372e6b656059395136363e284d023c55787c61"
       "28234459004b187442127549171a270127375c53680d37042e7b2b0c381d3d21"
       "2e721d2e7a3a20004e4f0415736c120d302257224d2b4b1920040b0001047a3f"},
      {0xFEEDFACECAFEBEEFULL, 1.0,
       "277e5d1535774141297c7c3a6703603a3d1b7c7f04774239452e1a470d795a5a"
       "50550a74175b7544700531177356262c6d465265084b1c3c221a400a083b5804"
       "5248673f643461741903754414510312227a7e4347081700560179332653090c"
       "3a792d7266527c091d1c0863423f4b482f13281565040a1654031520010f7a3f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Mutate(input, c.amount, {}, c.seed)), c.params) << "seed " << c.seed;
  }
  // A stream of variations starts where its seed does, and goes on to others.
  Draws draws(1);
  EXPECT_EQ(Hex(Mutate(input, 0.3, {}, draws)), cases[0].params);
  // Both calls share draws, and the first has moved it on, which is why equal arguments must give
  // another result here.
  EXPECT_NE(Hex(Mutate(input, 0.3, {}, draws)), cases[0].params);
  EXPECT_EQ(Hex(RandomProgram(3)),
            "254b2c2e4622024a280224657d3f303560202c2e5345033f4e715f0b72377c6f"
            "4f027e300f4e647e2a366e446d413f507c4f0b43275d6f6571290e2116515232"
            "4a774c3e410e44003a110c621b171435152807053b0574012341273f6c05100e"
            "141d6f0e01715d133f7e061e1f622d4a230f005d031b08190403174000470000");
}

TEST(RandomProgram, EveryFieldInRangeAndEveryItemDrawn) {
  std::vector<std::vector<bool>> seen(kProgramFields.size());
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    // One flag for each value from minimum to maximum, both included: a switch from 0 to 1 gets
    // two. A value finds its flag by subtracting the minimum.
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
    // Number rows are not marked in the loop above, so their flags are all still false and say
    // nothing; a field that is not stored back cannot be expected to take each of its values.
    if (IsNumber(row) || !kProgramFields[row].storedBack) continue;
    EXPECT_EQ(std::count(seen[row].begin(), seen[row].end(), false), 0) << kProgramFields[row].control;
  }
}

TEST(Blend, EndsGiveEachProgramByteForByte) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    // Raw programs on purpose: decoding and encoding would change their spare bits and values out
    // of range, so at either end the bytes have to be taken over, not worked out.
    const AStation a = AnyProgram(seed), b = AnyProgram(seed + kSeeds);
    EXPECT_EQ(Blend(a, b, 0.0, {}), a);
    const AStation atB = Blend(a, b, 1.0, {});
    EXPECT_EQ(atB.params, b.params) << "seed " << seed;
    // Only the parameters travel towards b; the name and category stay those of a even at the far
    // end.
    EXPECT_EQ(atB.name, a.name);
    EXPECT_EQ(atB.category, a.category);
  }
}

TEST(Blend, NumbersLieBetweenTheTwoAndTheRestComesFromTheNearer) {
  // The points 0.49 and 0.5 pin down the changeover: below 0.5 the nearer program is a, and from
  // 0.5 on it is b.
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
        // A locked field stays with a wherever t stands, also past the middle where other fields
        // already follow b.
        ASSERT_EQ(OwnBits(result, row), OwnBits(a, row));
      } else if (IsNumber(row)) {
        // Rounded to the nearest, halves away from zero: 10 and 20 at t = 0.25 give 12.5, so 13.
        ASSERT_EQ(vr[row], std::lround((1 - t) * va[row] + t * vb[row])) << kProgramFields[row].control;
      } else {
        ASSERT_EQ(OwnBits(result, row), OwnBits(nearer, row)) << kProgramFields[row].control << " at " << t;
      }
    }
    // The bytes no field owns follow the nearer program, whatever is locked. Cross differs here:
    // its child keeps those of a.
    for (std::size_t byte : kUnownedBytes) ASSERT_EQ(result.params[byte], nearer.params[byte]);
  }
}

TEST(Morph, CornersAreExactAndTheMiddleIsTheMean) {
  for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const std::array<AStation, 4> c = {AnyProgram(seed), AnyProgram(seed + 1), AnyProgram(seed + 2),
                                       AnyProgram(seed + 3)};
    // Entry k is the position of program c[k]: the second program lies at the end of the first
    // axis, the third at the end of the second axis, and the fourth at the end of both.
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
        // The four values must be averaged before any rounding. For 0, 1, 0, 0 the mean 0.25 gives
        // 0, while rounding each pair first would give 1 and 0, and then 1. The divisor is 4.0
        // because an integer division would drop the fraction before lround sees it.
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
        // Only fields that carry this very group id are compared, so an inner group is judged by
        // itself and may come from the other parent than the group around it.
        if (kProgramFields[row].groupId != g.id || !kProgramFields[row].storedBack) continue;
        allA = allA && OwnBits(child, row) == OwnBits(a, row);
        allB = allB && OwnBits(child, row) == OwnBits(b, row);
      }
      ASSERT_TRUE(allA || allB) << g.caption << ", seed " << seed;
      ++groups;
      // Where the parents agree in a whole group both flags stay true and its origin cannot be
      // told. Such a group still adds to groups but not to fromB, which pushes the share slightly
      // below one half; the tolerance has to cover that.
      fromB += allB && !allA;
    }
  }
  EXPECT_NEAR(static_cast<double>(fromB) / groups, 0.5, 0.03);
}

TEST(Locks, GroupsAreNamedByTheirCaptionsInAnyCase) {
  EXPECT_EQ(GroupNamed("OSC 1"), GroupId::Osc1);
  EXPECT_EQ(GroupNamed("amplitude envelope"), GroupId::AmpEnvelope);
  EXPECT_EQ(GroupNamed("FM (OSC 2-3)"), GroupId::Fm);
  // The whole caption must match, spaces included: ignoring case does not make "Osc1" the same as
  // "OSC 1".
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
    // FieldsOfGroup already takes in the inner groups, so counting those again would give their
    // fields two owners.
    if (g.parent) continue;
    for (std::size_t row : FieldsOfGroup(g.id)) ++owners[row];
  }
  // Exactly one owner per row passes: a field left out has 0 and a field in two outer groups has
  // 2, and either makes the count fall short.
  EXPECT_EQ(std::count(owners.begin(), owners.end(), 1), static_cast<long>(kProgramFields.size()));
}

}  // namespace
}  // namespace ws::explore
