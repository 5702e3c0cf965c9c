#pragma once
// New sounds from old ones: mutate, blend, morph and cross programs field by field through the
// program field table, never byte by byte, so packed bytes stay whole and every field the
// explorer writes lies within its range.
//
// The rules every operation keeps:
//  - a field it leaves (locked, or at the value it had) keeps exactly its own bits, also inside a
//    packed byte it shares with a field that changes;
//  - a field it moves is stored within its range, into its own bits only;
//  - bytes and bits no field owns (bytes 71, 124, 126, 127, the spare bits of packed bytes) come
//    from the program the result starts from: the input, or the nearest corner of a blend; so
//    does a field shown but never stored back (the portamento mode, the device's own setting);
//  - locked fields are those of the first program;
//  - the name, the reserved area and the category are those of the first program (the input, or
//    A): the result is a variation of the sound being edited, and the window names it.
// The A-Station and the K-Station share the record and its field table, so nothing here takes a
// flavour: the flavour only decides the device byte a program is sent or filed with.

#include <cstdint>
#include <random>

#include "explore/Locks.h"
#include "model/AStation.h"

namespace ws::explore {

// Random numbers that are the same on every machine: mt19937_64's output is fixed by the
// standard, the standard library's distributions are not, so the mapping to ranges is ours.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Next() { return engine_(); }

  // From 32 bits of a draw: 0 <= result < count by multiply-shift, and 0 <= result < 1.
  static int Below(std::uint32_t half, int count);
  static double Unit(std::uint32_t half);

 private:
  std::mt19937_64 engine_;
};

// Each unlocked number moves by a random step of up to `amount` (0..1) times its range, within
// its range; a list jumps to another item with probability `amount`; an on/off field flips with
// probability `amount` / 2. Amount 0 returns the program byte for byte. The same seed gives
// the same program on every machine, and locking a field changes no other field's result.
AStation Mutate(const AStation& program, double amount, const Locks& locks, std::uint64_t seed);
// The same, drawing on `draws`: many variations from one seed (a generation of an evolution)
// spare the generator's set-up, which costs more than a mutation.
AStation Mutate(const AStation& program, double amount, const Locks& locks, Draws& draws);

// Every field at random over its whole range (the rest of the record zero, as a new program).
AStation RandomProgram(std::uint64_t seed);

// Numbers interpolated from A (t 0) to B (t 1) and rounded; lists and on/off fields are A's below
// 0.5 and B's from 0.5 on. t 0 gives A's parameters and t 1 B's, byte for byte.
AStation Blend(const AStation& a, const AStation& b, double t, const Locks& locks);

// Bilinear over four corners: A at (0, 0), B at (1, 0), C at (0, 1), D at (1, 1). Lists and
// on/off fields are the nearest corner's (x and y from 0.5 on count as 1); each corner gives that
// corner's parameters byte for byte.
AStation Morph(const AStation& a, const AStation& b, const AStation& c, const AStation& d,
               double x, double y, const Locks& locks);

// Each group box of the editor taken whole from A or from B, by the seed.
AStation Cross(const AStation& a, const AStation& b, std::uint64_t seed);

}  // namespace ws::explore
