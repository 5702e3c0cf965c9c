#pragma once
// What each slot of PC memory is to the synthesizer, computed whenever it is asked from what the
// slot holds now, what the synthesizer is known to hold (SynthMemory) and what a transfer under
// way is doing (SlotStates): never a mark left over from an earlier transfer. The program list
// shows it; the window's title says the same of the Program Buffer and the current sound.

#include <QObject>

#include "library/SynthMemory.h"
#include "transfers/SlotStates.h"

namespace ws {

class Library;

enum class SlotMark {
  Unknown,  // the synthesizer's program is not known
  Same,     // the synthesizer holds the slot's parameters
  Differs,  // it holds other parameters
  Reading,  // a read under way has asked for it and it has not arrived yet
  Writing,  // a write under way has still to send it
  Missing,  // a read asked for it and it did not arrive (Get Missing fetches it)
};

struct SlotRelation {
  SlotMark mark = SlotMark::Unknown;
  KnownBy how = KnownBy::Unknown;  // how the synthesizer's program is known
  qint64 at = 0;                   // since when, seconds since 1970
  friend bool operator==(const SlotRelation&, const SlotRelation&) = default;
};

// The rule, for one slot: a transfer's transient state first, then the comparison.
SlotRelation RelationOf(const AStation& slot, const KnownProgram& known, SlotState state, bool running);

class SlotMarks : public QObject {
  Q_OBJECT

 public:
  SlotMarks(const Library& library, const SynthMemory& synth, const SlotStates& states, QObject* parent = nullptr);

  // A transfer runs: its Missing and Queued slots are on their way (Reading, Writing).
  void SetRunning(bool running);

  SlotRelation Of(int slot) const;
  // The Program Buffer against the synthesizer's current sound.
  SlotRelation OfBuffer() const;
  int Count(SlotMark mark) const;

 signals:
  void slotChanged(int slot);
  void allChanged();
  void bufferChanged();

 private:
  const Library& library_;
  const SynthMemory& synth_;
  const SlotStates& states_;
  bool running_ = false;
};

}  // namespace ws
