#pragma once
// Evolve: a sound bred by picking, generation after generation. Each generation holds its parents
// and eight children: with one parent, eight mutations of it; with more, crossings of two parents
// (mutated at the amount too) alternate with mutations of each. The children kept become the
// next generation's parents; keeping none breeds the same parents again. Every generation is
// kept, so going back shows one exactly as it was, the children kept in it marked again.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "explore/Explore.h"
#include "explore/Locks.h"
#include "model/AStation.h"

namespace ws::explore {

inline constexpr std::size_t kChildrenPerGeneration = 8;

struct Generation {
  std::vector<AStation> parents;
  std::array<AStation, kChildrenPerGeneration> children{};
  std::bitset<kChildrenPerGeneration> kept;
  // Each child's parents, as places in `parents`: one for a mutation, two for a crossing.
  std::array<std::vector<std::size_t>, kChildrenPerGeneration> parentsOf{};
  double amount = 0;
  std::uint64_t seed = 0;
};

// A child and what it was bred from.
struct Bred {
  AStation child;
  std::vector<AStation> parents;
  double amount = 0;
  std::uint64_t seed = 0;
};

// The children of `parents` (at least one) at `amount` (0..1), the same for the same seed.
Generation Breed(const std::vector<AStation>& parents, double amount, const Locks& locks, std::uint64_t seed);

class Evolution {
 public:
  // The first generation: eight children of `start`.
  Evolution(const AStation& start, double amount, const Locks& locks, std::uint64_t seed);

  const Generation& Current() const { return generations_.back(); }
  int Number() const { return static_cast<int>(generations_.size()); }  // 1 for the first
  void SetKept(std::size_t child, bool kept) { generations_.back().kept.set(child, kept); }
  // The children kept (or, none kept, the same parents) breed the next generation.
  void Next(double amount, const Locks& locks, std::uint64_t seed);
  // The generation before, as it was; false at the first.
  bool Back();
  // A child of the current generation and every child of an earlier generation it descends
  // from, each after its parents: the start has no entry of its own.
  std::vector<Bred> Lineage(std::size_t child) const;

 private:
  std::vector<Generation> generations_;
};

}  // namespace ws::explore
