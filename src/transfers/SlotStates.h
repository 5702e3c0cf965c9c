#pragma once
// What the last transfer did to each of the 400 slots: received (and whether that changed what
// the slot held), sent, verified, differs, or missing (asked for by a Get All that stopped
// before it arrived). Transfers keeps it from the facts it sees; the program list and the CLI
// show it.

#include <QObject>
#include <QString>

#include <array>
#include <vector>

#include "model/AStation.h"

namespace ws {

enum class SlotState { None, Received, ReceivedChanged, Sent, Verified, Differs, Missing };

// "received", "received-changed", "sent", "verified", "differs", "missing"; "" for None.
QString SlotStateName(SlotState state);

class SlotStates : public QObject {
  Q_OBJECT

 public:
  explicit SlotStates(QObject* parent = nullptr);

  SlotState State(int slot) const;  // None for a slot outside PC memory
  void Set(int slot, SlotState state);
  // A dump arrived for the slot. A reply that matches what the slot held (a late duplicate) does
  // not hide that an earlier reply of the same transfer changed it.
  void Received(int slot, bool changed);
  // Whether a received dump is told apart from what the slot held. Off when PC memory held
  // nothing known (the CLI fetching into a new file): "changed" would then be against nothing.
  void SetComparing(bool comparing) { comparing_ = comparing; }
  void SetAll(SlotState state);

  // The first slots of the pairs that hold a missing program, in order.
  std::vector<int> MissingPairs() const;
  int Count(SlotState state) const;
  // One line: "400 received, 3 differed from the library"; "nothing" when no slot has a state.
  QString Summary() const;

 signals:
  void slotChanged(int slot);
  void allChanged();

 private:
  std::array<SlotState, kProgramCount> states_{};
  bool comparing_ = true;
};

}  // namespace ws
