#include "explore/Evolution.h"

namespace ws::explore {

Generation Breed(const std::vector<AStation>& parents, double amount, const Locks& locks, std::uint64_t seed) {
  Generation made;
  made.parents = parents;
  made.amount = amount;
  made.seed = seed;
  Draws draws(seed);
  const std::size_t count = parents.size();
  for (std::size_t i = 0; i < kChildrenPerGeneration; ++i) {
    // With more than one parent, mutations (even children) and crossings (odd ones) each take
    // the parents in turn.
    const std::size_t first = count > 1 ? (i / 2) % count : 0;
    if (count > 1 && i % 2 == 1) {
      // A crossing of two different parents; parents share their locked fields, being bred from
      // one sound under the same locks, so a crossing keeps them too.
      const std::size_t other =
          (first + 1 + static_cast<std::size_t>(Draws::Below(static_cast<std::uint32_t>(draws.Next()),
                                                              static_cast<int>(count - 1)))) % count;
      const AStation crossed = Cross(parents[first], parents[other], draws.Next());
      made.children[i] = Mutate(crossed, amount, locks, draws);
      made.parentsOf[i] = {first, other};
    } else {
      made.children[i] = Mutate(parents[first], amount, locks, draws);
      made.parentsOf[i] = {first};
    }
  }
  return made;
}

Evolution::Evolution(const AStation& start, double amount, const Locks& locks, std::uint64_t seed) {
  generations_.push_back(Breed({start}, amount, locks, seed));
}

void Evolution::Next(double amount, const Locks& locks, std::uint64_t seed) {
  const Generation& now = generations_.back();
  std::vector<AStation> parents;
  for (std::size_t i = 0; i < kChildrenPerGeneration; ++i) {
    if (now.kept.test(i)) parents.push_back(now.children[i]);
  }
  if (parents.empty()) parents = now.parents;
  generations_.push_back(Breed(parents, amount, locks, seed));
}

namespace {

// Adds the children of generations before `generation` that `program`, a parent of it, descends
// from, then (for a child of an earlier generation) `program` itself. `added` marks the
// (generation, child) pairs already in `out`.
void AddAncestry(const std::vector<Generation>& generations, std::size_t generation, const AStation& program,
                 std::vector<Bred>& out, std::vector<std::bitset<kChildrenPerGeneration>>& added);

void AddChild(const std::vector<Generation>& generations, std::size_t generation, std::size_t child,
              std::vector<Bred>& out, std::vector<std::bitset<kChildrenPerGeneration>>& added) {
  if (added[generation].test(child)) return;
  added[generation].set(child);
  const Generation& bred = generations[generation];
  Bred entry{bred.children[child], {}, bred.amount, bred.seed};
  for (std::size_t parent : bred.parentsOf[child]) {
    AddAncestry(generations, generation, bred.parents[parent], out, added);
    entry.parents.push_back(bred.parents[parent]);
  }
  out.push_back(std::move(entry));
}

void AddAncestry(const std::vector<Generation>& generations, std::size_t generation, const AStation& program,
                 std::vector<Bred>& out, std::vector<std::bitset<kChildrenPerGeneration>>& added) {
  // A parent of the first generation is the start; a later generation's parents are children
  // kept in the one before, or that one's own parents again when it kept none.
  while (generation > 0) {
    const Generation& before = generations[generation - 1];
    for (std::size_t child = 0; child < kChildrenPerGeneration; ++child) {
      if (before.children[child] == program) return AddChild(generations, generation - 1, child, out, added);
    }
    --generation;
  }
}

}  // namespace

std::vector<Bred> Evolution::Lineage(std::size_t child) const {
  std::vector<Bred> out;
  std::vector<std::bitset<kChildrenPerGeneration>> added(generations_.size());
  AddChild(generations_, generations_.size() - 1, child, out, added);
  return out;
}

bool Evolution::Back() {
  if (generations_.size() < 2) return false;
  generations_.pop_back();
  return true;
}

}  // namespace ws::explore
