/*
 * Checks the distance between two programs and the search for the nearest ones that rests on it.
 * Distance is tested by its general properties and then by the order of its weights, each measured
 * by moving a single field with With. Nearest is compared with a full sort by the same Distance,
 * so index, order and exact distance all have to agree.
 */
#include "explore/Similarity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include "explore/Explore.h"

namespace ws::explore {
namespace {

// Changes one field in a copy and leaves program alone. The value is the decoded one, as the field
// table gives it, not the raw bits.
AStation With(const AStation& program, std::string_view control, int shown) {
  std::array<int, kProgramFieldCount> values{};
  kProgramFields.Decode(program.params, values);
  values[kProgramFields.At(control)] = shown;
  AStation changed = program;
  kProgramFields.Encode(values, changed.params);
  return changed;
}

TEST(Distance, IsZeroForTheSameSoundSymmetricAndAtMostOne) {
  for (std::uint64_t seed = 1; seed <= 1000; ++seed) {
    const AStation a = RandomProgram(seed), b = RandomProgram(seed + 1000);
    EXPECT_EQ(Distance(a, a), 0.0);
    const double d = Distance(a, b);
    EXPECT_EQ(d, Distance(b, a));
    EXPECT_GT(d, 0.0);
    EXPECT_LE(d, 1.0);
  }
}

// One parameter moved across its whole range (or to another item): what is heard most counts most.
TEST(Distance, WaveformsFilterAndEnvelopesWeighMoreThanEffects) {
  AStation base = With(AStation{}, "udFltFreq", 0);
  base = With(base, "udAmpEnvAttack", 0);
  base = With(base, "udReverbLevel", 0);
  base = With(base, "cbOSC1WF", 0);
  const double waveform = Distance(base, With(base, "cbOSC1WF", 2));
  const double filter = Distance(base, With(base, "udFltFreq", 127));
  const double envelope = Distance(base, With(base, "udAmpEnvAttack", 127));
  const double reverb = Distance(base, With(base, "udReverbLevel", 127));
  EXPECT_GT(waveform, filter);
  EXPECT_GT(filter, envelope);
  EXPECT_GT(envelope, reverb);
  EXPECT_GT(reverb, 0.0);
  // The distance grows in proportion to the step: 64 of 127 is 0.504 of the way, within the
  // allowed hundredth of the exact half.
  EXPECT_NEAR(Distance(base, With(base, "udReverbLevel", 64)), reverb / 2, reverb / 100);
  // The portamento mode is the synthesizer's own setting, not the sound's.
  AStation linear = base;
  linear.params[5] |= 0x40;
  EXPECT_EQ(Distance(base, linear), 0.0);
}

TEST(Nearest, GivesTheNearestInOrderWithTiesByIndex) {
  std::vector<SoundPrint> prints;
  for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
    prints.push_back(PrintOf(Mutate(RandomProgram(1), 0.2, {}, seed)));
  }
  prints.push_back(prints[17]);  // a tie, found after the one it repeats
  const SoundPrint query = PrintOf(RandomProgram(1));

  std::vector<std::size_t> order(prints.size());
  std::iota(order.begin(), order.end(), 0);
  // A stable sort keeps equal distances in index order, so print 17 comes before its copy at index
  // 2000.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return Distance(query, prints[x]) < Distance(query, prints[y]);
  });
  // The last count asks for more than there is and has to give all the prints.
  for (std::size_t count : {std::size_t{1}, std::size_t{20}, prints.size(), prints.size() + 5}) {
    const std::vector<Neighbour> nearest = Nearest(query, prints, count);
    ASSERT_EQ(nearest.size(), std::min(count, prints.size()));
    for (std::size_t i = 0; i < nearest.size(); ++i) {
      ASSERT_EQ(nearest[i].index, order[i]) << "place " << i << " of " << count;
      ASSERT_EQ(nearest[i].distance, Distance(query, prints[order[i]]));
    }
  }
  EXPECT_TRUE(Nearest(query, prints, 0).empty());
  EXPECT_TRUE(Nearest(query, {}, 20).empty());
}

}  // namespace
}  // namespace ws::explore
