#pragma once
// Applies every dump that arrives from the synthesizer to the library (names follow the sounds,
// see NamesFollowSounds.h): a current sound into the
// Program Buffer (and the selected slot), a program into its slot and the Program Buffer, a pair
// into two slots, the globals into the globals record. It announces each arrival; the arbiter of
// the transfers sees each dump first and decides whether it reaches the library at all. It never
// sends anything itself. UI thread only.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <span>

#include "model/AStation.h"
#include "model/Flavour.h"

namespace ws {

class Library;
struct SysExMessage;

// Whoever waits for the synthesizer's dumps (the transfers) sees each one once, as it arrives.
class DumpArbiter {
 public:
  // `apply` puts the dump into the library and announces it; the arbiter calls it unless a run
  // takes the dump away (a read back, a backup), so the library stays as it is.
  virtual void MessageSeen(const SysExMessage& dump, const std::function<void()>& apply) = 0;

 protected:
  ~DumpArbiter() = default;
};

class Dispatcher : public QObject {
  Q_OBJECT

 public:
  explicit Dispatcher(Library& library, QObject* parent = nullptr);

  void SetFlavour(Flavour flavour) { flavour_ = flavour; }
  // f() gives the slot of the selected list row, or -1; a current sound is also copied there.
  void SetSelectedSlotProvider(std::function<int()> provider) { selectedSlot_ = std::move(provider); }

  // Sees every dump first (none: every dump is applied); reset before the arbiter goes.
  void SetArbiter(DumpArbiter* arbiter) { arbiter_ = arbiter; }

  // One whole received message, F0 .. F7. A message that is not a dump of this flavour's device
  // changes nothing.
  void Dispatch(std::span<const Byte> message);
  // Dumps of the other model's device heard so far: a synthesizer that answers as the other
  // model leaves every request of ours unanswered.
  std::uint64_t OtherModelDumps() const { return otherModelDumps_; }

 signals:
  void currentSoundArrived();
  // A program landed in a slot (alone or as half of a pair), before programArrived/pairArrived;
  // `changed`: its parameters differ from what the slot held; `renamed`: so the slot's name and
  // category changed with them (see NamesFollowSounds.h).
  void slotReceived(int slot, bool changed, bool renamed);
  void programArrived(int slot);
  void pairArrived(int firstSlot);
  void globalsArrived();
  // A message of this device that was refused, with the reason (for a diagnostic line).
  void messageRefused(const QString& reason);

 private:
  void Apply(const SysExMessage& dump);
  void Store(int slot, const Byte* params);

  Library& library_;
  Flavour flavour_;
  std::function<int()> selectedSlot_;
  DumpArbiter* arbiter_ = nullptr;
  std::uint64_t otherModelDumps_ = 0;
};

}  // namespace ws
