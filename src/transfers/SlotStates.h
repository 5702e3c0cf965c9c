#pragma once
// What the last transfer did to each of the 400 slots: received (and whether that changed what
// the slot held), sent, verified, differs, missing (asked for by a Get All that stopped before it
// arrived), or queued (still to be written by the Set All under way). Transfers keeps it from the
// facts it sees, for its reports and Get Missing; the program list's marks are computed from
// what is known now (SlotMarks), with only the states of a transfer under way taken from here.

#include <QObject>
#include <QString>

#include <array>
#include <vector>

#include "model/AStation.h"

namespace ws {

enum class SlotState { None, Received, ReceivedChanged, Sent, Verified, Differs, Missing, Queued };

// "received", "received-changed", "sent", "verified", "differs", "missing", "unsent"; "" for None.
QString SlotStateName(SlotState state);

class SlotStates : public QObject {
  Q_OBJECT

 public:
  explicit SlotStates(QObject* parent = nullptr);

  SlotState State(int slot) const;  // None for a slot outside PC memory
  void Set(int slot, SlotState state);
  // A dump arrived for the slot. A reply that matches what the slot held (a late duplicate) does
  // not hide that an earlier reply of the same transfer changed it. `renamed`: the slot's name
  // changed with its sound, counted until the next SetAll.
  void Received(int slot, bool changed, bool renamed = false);
  // Whether a received dump is told apart from what the slot held. Off when PC memory held
  // nothing known (the CLI fetching into a new file): "changed" would then be against nothing.
  void SetComparing(bool comparing) { comparing_ = comparing; }
  void SetAll(SlotState state);

  // The first slots of the pairs that hold a missing program, in order.
  std::vector<int> MissingPairs() const;
  int Count(SlotState state) const;
  int RenamedCount() const;
  // One line: "400 received, 3 differed from the library, 2 names changed with their sounds";
  // "nothing" when no slot has a state.
  QString Summary() const;

 signals:
  void slotChanged(int slot);
  void allChanged();

 private:
  std::array<SlotState, kProgramCount> states_{};
  std::array<bool, kProgramCount> renamed_{};
  bool comparing_ = true;
};

}  // namespace ws
