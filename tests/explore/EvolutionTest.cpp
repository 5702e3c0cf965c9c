#include "explore/Evolution.h"

#include <gtest/gtest.h>

#include "model/AStation.h"
#include "model/ParameterMap.h"

namespace ws::explore {
namespace {

// A program whose every field is in range: a random one, named.
AStation Start() {
  AStation start = RandomProgram(3);
  SetProgramName(start, "Start");
  return start;
}

bool SameFields(const AStation& a, const AStation& b, const std::vector<std::size_t>& rows) {
  std::array<int, kProgramFieldCount> x{}, y{};
  kProgramFields.Decode(a.params, x);
  kProgramFields.Decode(b.params, y);
  for (std::size_t row : rows) {
    if (x[row] != y[row]) return false;
  }
  return true;
}

TEST(Evolution, BackShowsTheGenerationBeforeAsItWas) {
  Locks none;
  Evolution evolution(Start(), 0.3, none, 7);
  EXPECT_FALSE(evolution.Back());
  evolution.SetKept(2, true);
  evolution.SetKept(5, true);
  const Generation first = evolution.Current();
  evolution.Next(0.3, none, 8);
  EXPECT_EQ(evolution.Number(), 2);
  ASSERT_EQ(evolution.Current().parents.size(), 2u);
  EXPECT_EQ(evolution.Current().parents[0], first.children[2]);
  EXPECT_EQ(evolution.Current().parents[1], first.children[5]);
  EXPECT_TRUE(evolution.Back());
  EXPECT_EQ(evolution.Current().children, first.children);
  EXPECT_EQ(evolution.Current().kept, first.kept);
}

TEST(Evolution, NoChildKeptBreedsTheSameParentsAgain) {
  Locks none;
  Evolution evolution(Start(), 0.3, none, 1);
  const Generation first = evolution.Current();
  evolution.Next(0.3, none, 2);
  EXPECT_EQ(evolution.Current().parents, first.parents);
  EXPECT_NE(evolution.Current().children, first.children);
}

// Every child differs from its parents, keeps the locked group, and the same seed breeds the
// same children; with two parents the crossings take groups of both.
TEST(Evolution, ChildrenAreVariationsUnderTheLocks) {
  Locks locks;
  locks.LockGroup(GroupId::Filter);
  const std::vector<std::size_t> filter = FieldsOfGroup(GroupId::Filter);
  const Generation one = Breed({Start()}, 0.5, locks, 11);
  EXPECT_EQ(Breed({Start()}, 0.5, locks, 11).children, one.children);
  for (const AStation& child : one.children) {
    EXPECT_NE(child, Start());
    EXPECT_TRUE(SameFields(child, Start(), filter));
  }
  const AStation a = Mutate(Start(), 1.0, Locks{}, 21);
  const AStation b = Mutate(Start(), 1.0, Locks{}, 22);
  const Generation two = Breed({a, b}, 0.0, Locks{}, 5);
  EXPECT_EQ(two.children[0], a);  // amount 0: a mutation is its parent
  EXPECT_EQ(two.children[2], b);
  EXPECT_EQ(two.children[4], a);
  for (std::size_t crossing : {1, 3, 5, 7}) {
    EXPECT_NE(two.children[crossing].params, a.params);
    EXPECT_NE(two.children[crossing].params, b.params);
  }
}

}  // namespace
}  // namespace ws::explore
