#include "explore/Evolution.h"

namespace ws::explore {

Generation Breed(const std::vector<AStation>& parents, double amount, const Locks& locks, std::uint64_t seed) {
  Generation made;
  made.parents = parents;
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
    } else {
      made.children[i] = Mutate(parents[first], amount, locks, draws);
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

bool Evolution::Back() {
  if (generations_.size() < 2) return false;
  generations_.pop_back();
  return true;
}

}  // namespace ws::explore
