/*
 * Keeps one transfer state per slot and, apart from it, a flag for names that changed with their
 * sound. Single changes go through Set, which signals only a real change; SetAll starts afresh,
 * clearing the flags and signalling once for all slots. The counts, the missing pairs and the
 * summary are worked out from the two arrays on each call.
 */
#include "transfers/SlotStates.h"

#include <QStringList>

#include <algorithm>

namespace ws {

QString SlotStateName(SlotState state) {
  switch (state) {
    case SlotState::None: break;
    case SlotState::Received: return QStringLiteral("received");
    case SlotState::ReceivedChanged: return QStringLiteral("received-changed");
    case SlotState::Sent: return QStringLiteral("sent");
    case SlotState::Verified: return QStringLiteral("verified");
    case SlotState::Differs: return QStringLiteral("differs");
    case SlotState::Missing: return QStringLiteral("missing");
    case SlotState::Queued: return QStringLiteral("unsent");
  }
  return {};
}

SlotStates::SlotStates(QObject* parent) : QObject(parent) {}

SlotState SlotStates::State(int slot) const {
  return slot >= 0 && slot < kProgramCount ? states_[static_cast<std::size_t>(slot)] : SlotState::None;
}

void SlotStates::Set(int slot, SlotState state) {
  if (slot < 0 || slot >= kProgramCount) return;
  SlotState& s = states_[static_cast<std::size_t>(slot)];
  if (s == state) return;
  s = state;
  emit slotChanged(slot);
}

void SlotStates::Received(int slot, bool changed, bool renamed) {
  if (renamed && IsValidSlot(slot)) renamed_[static_cast<std::size_t>(slot)] = true;
  // With comparing off a dump counts as unchanged, yet the name flag above is still set.
  changed = changed && comparing_;
  // A dump with changed true and then one with false leaves ReceivedChanged, which stays until Set
  // or SetAll puts another state there.
  if (!changed && State(slot) == SlotState::ReceivedChanged) return;
  Set(slot, changed ? SlotState::ReceivedChanged : SlotState::Received);
}

void SlotStates::SetAll(SlotState state) {
  states_.fill(state);
  renamed_.fill(false);
  emit allChanged();
}

std::vector<int> SlotStates::MissingPairs() const {
  std::vector<int> pairs;
  // Pairs start at even slots: 6 missing, 7 missing or both give one entry, 6.
  for (int slot = 0; slot < kProgramCount; slot += 2) {
    if (State(slot) == SlotState::Missing || State(slot + 1) == SlotState::Missing) pairs.push_back(slot);
  }
  return pairs;
}

int SlotStates::Count(SlotState state) const {
  return static_cast<int>(std::count(states_.begin(), states_.end(), state));
}

int SlotStates::RenamedCount() const {
  return static_cast<int>(std::count(renamed_.begin(), renamed_.end(), true));
}

QString SlotStates::Summary() const {
  const int changed = Count(SlotState::ReceivedChanged);
  const int received = Count(SlotState::Received) + changed;
  const int verified = Count(SlotState::Verified);
  const int differs = Count(SlotState::Differs);
  // Verified and Differs slots count as sent too: 5 Sent, 2 Verified and 1 Differs read as "8
  // sent, 2 verified, 1 differ from what was sent".
  const int sent = Count(SlotState::Sent) + verified + differs;
  const int missing = Count(SlotState::Missing);
  QStringList parts;
  if (received > 0) parts << QStringLiteral("%1 received").arg(received);
  if (changed > 0) parts << QStringLiteral("%1 differed from the library").arg(changed);
  // Taken from the flags, so a slot counts here whatever its state has become since.
  if (const int renamed = RenamedCount(); renamed > 0) {
    parts << (renamed == 1 ? QStringLiteral("1 name changed with its sound")
                           : QStringLiteral("%1 names changed with their sounds").arg(renamed));
  }
  if (sent > 0) parts << QStringLiteral("%1 sent").arg(sent);
  if (verified > 0) parts << QStringLiteral("%1 verified").arg(verified);
  if (differs > 0) parts << QStringLiteral("%1 differ from what was sent").arg(differs);
  if (missing > 0) parts << QStringLiteral("%1 missing").arg(missing);
  return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
}

}  // namespace ws
