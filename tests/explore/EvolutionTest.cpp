#include "explore/Evolution.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Each child names the parents it was bred from: at amount 0 a mutation is its named parent and a
// crossing takes every field from one of its two.
TEST(Evolution, EachChildNamesItsParents) {
  const std::vector<AStation> parents = {Mutate(Start(), 1.0, Locks{}, 21), Mutate(Start(), 1.0, Locks{}, 22),
                                         Mutate(Start(), 1.0, Locks{}, 23)};
  const Generation bred = Breed(parents, 0.0, Locks{}, 5);
  for (std::size_t i = 0; i < kChildrenPerGeneration; ++i) {
    const std::vector<std::size_t>& of = bred.parentsOf[i];
    if (i % 2 == 0) {
      ASSERT_EQ(of.size(), 1u) << i;
      EXPECT_EQ(bred.children[i], parents[of[0]]) << i;
      continue;
    }
    ASSERT_EQ(of.size(), 2u) << i;
    EXPECT_NE(of[0], of[1]);
    for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
      EXPECT_TRUE(SameFields(bred.children[i], parents[of[0]], {row}) ||
                  SameFields(bred.children[i], parents[of[1]], {row}))
          << "child " << i << ", field row " << row;
    }
  }
  EXPECT_EQ(Breed({Start()}, 0.4, Locks{}, 9).parentsOf[3], std::vector<std::size_t>{0});
}

// A child's lineage holds every earlier child it descends from, each once and after its own
// parents, through a generation that kept none, and ends with the child; the start has no entry.
TEST(Evolution, LineageGoesBackToTheStart) {
  Evolution evolution(Start(), 0.3, Locks{}, 7);
  const Generation one = evolution.Current();
  evolution.SetKept(1, true);
  evolution.SetKept(4, true);
  evolution.Next(0.25, Locks{}, 8);
  const Generation two = evolution.Current();
  evolution.SetKept(3, true);  // a crossing of both kept
  evolution.SetKept(6, true);  // a mutation of one
  evolution.Next(0.2, Locks{}, 9);
  evolution.Next(0.2, Locks{}, 10);  // none kept: the same parents again
  const Generation four = evolution.Current();

  const std::vector<Bred> lineage = evolution.Lineage(1);
  ASSERT_FALSE(lineage.empty());
  EXPECT_EQ(lineage.back().child, four.children[1]);
  EXPECT_EQ(lineage.back().seed, 10u);
  EXPECT_EQ(lineage.back().amount, 0.2);
  std::vector<AStation> seen;
  for (const Bred& bred : lineage) {
    for (const AStation& parent : bred.parents) {
      EXPECT_TRUE(parent == Start() || std::find(seen.begin(), seen.end(), parent) != seen.end())
          << "a parent comes before its child";
    }
    EXPECT_EQ(std::find(seen.begin(), seen.end(), bred.child), seen.end()) << "each child once";
    seen.push_back(bred.child);
  }
  std::vector<AStation> expected = {one.children[1], one.children[4], two.children[3], two.children[6],
                                    four.children[1]};
  std::sort(seen.begin(), seen.end(), [](const AStation& a, const AStation& b) { return a.params < b.params; });
  std::sort(expected.begin(), expected.end(), [](const AStation& a, const AStation& b) { return a.params < b.params; });
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace ws::explore
