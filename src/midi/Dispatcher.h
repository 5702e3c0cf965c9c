#pragma once
// Applies every dump that arrives from the synthesizer to the library (names follow the sounds,
// see NamesFollowSounds.h): a current sound into the
// Program Buffer (and the selected slot), a program into its slot and the Program Buffer, a pair
// into two slots, the globals into the globals record. It announces each arrival, so a transfer
// waiting for a reply can go on; it never sends anything itself. UI thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <span>

#include "model/AStation.h"
#include "model/Flavour.h"

namespace ws {

class Library;
struct SysExMessage;

class Dispatcher : public QObject {
  Q_OBJECT

 public:
  explicit Dispatcher(Library& library, QObject* parent = nullptr);

  void SetFlavour(Flavour flavour) { flavour_ = flavour; }
  // f() gives the slot of the selected list row, or -1; a current sound is also copied there.
  void SetSelectedSlotProvider(std::function<int()> provider) { selectedSlot_ = std::move(provider); }

  // f(message) sees every dump first; when it returns true the dump is taken away (a verify's
  // read back) and the library stays as it is.
  void SetDivert(std::function<bool(const SysExMessage&)> divert) { divert_ = std::move(divert); }

  // One whole received message, F0 .. F7. A message that is not a dump of this flavour's device
  // changes nothing.
  void Dispatch(std::span<const Byte> message);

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
  void Store(int slot, const Byte* params);

  Library& library_;
  Flavour flavour_;
  std::function<int()> selectedSlot_;
  std::function<bool(const SysExMessage&)> divert_;
};

}  // namespace ws
