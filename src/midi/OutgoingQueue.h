#pragma once
// The one way out to the synthesizer. Every message (requests, dumps, Set All pairs, test
// notes) waits its turn here and is handed to the port only when the message before it has left
// the cable; after a dump that the synthesizer stores in its memory (a program, a pair, the
// globals) the next SysEx message also waits out the store time, so a single send can never
// arrive while the synthesizer is still storing and be dropped. The store time counts from the
// latest moment the dump can reach the synthesizer: the wire clock plus the port's delivery
// jitter (StoreMargin), since a driver that hands a dump on late and the next message on time
// would otherwise eat into the store time. A port that hears its own messages go out (JACK)
// replaces that bound with the moment the dump really left, which a late cycle moves.
//
// It also keeps track of the notes it switched on, so that closing the output can switch every
// one of them off first.

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "midi/MidiService.h"
#include "sysex/SysEx.h"

namespace ws {

// Arms a single-shot timer to fire no earlier than `at`; a time already past fires at once.
void StartTimerAt(QTimer& timer, MidiTime at);

class OutgoingQueue : public QObject {
  Q_OBJECT

 public:
  // Runs once the message was handed to the port, or with the reason it could not be.
  using Done = std::function<void(const Status& handedOver)>;
  using Ticket = std::uint64_t;

  explicit OutgoingQueue(MidiService& midi, QObject* parent = nullptr);

  void SetStoreTime(std::chrono::milliseconds storeTime) { storeTime_ = storeTime; }
  std::chrono::milliseconds StoreTime() const { return storeTime_; }
  // What each pause after a stored dump adds to the store time over the open port.
  std::chrono::microseconds StoreMargin() const { return midi_.DeliveryJitter(); }
  // When the synthesizer has stored the last dump sent (in the past when it has); a bound until
  // the port has said when that dump went out.
  MidiTime StoredUntil() const { return storedUntil_; }

  Ticket Send(Bytes message, Done done = {});
  // Drops a waiting message; its Done never runs. False when it has left already.
  bool Cancel(Ticket ticket);
  // Gives a waiting message new bytes; it keeps its place and its Done. False when it has left.
  bool Replace(Ticket ticket, Bytes message);
  // Drops every waiting message; each Done runs with `reason`.
  void DropAll(const QString& reason);
  bool IsEmpty() const { return waiting_.empty(); }
  std::size_t Waiting() const { return waiting_.size(); }

  // Switches off every note this queue switched on, at once, ahead of anything waiting.
  void ReleaseNotes();
  std::size_t SoundingNotes() const { return sounding_.size(); }

 signals:
  // Nothing waits any more and the last message has been handed over.
  void drained();

 private:
  struct Item {
    Ticket ticket;
    Bytes bytes;
    Done done;
  };
  // The last stored dump, until the port says when it reached the synthesizer.
  struct UnconfirmedDump {
    Bytes bytes;
    MidiTime handedAt;
  };
  void Pump();
  // Counts the store time from when the last dump reached the synthesizer; false while the port
  // cannot tell yet.
  bool ConfirmStoreStart();
  void TrackNote(const Bytes& bytes);

  MidiService& midi_;
  std::chrono::milliseconds storeTime_{80};
  std::deque<Item> waiting_;
  Ticket nextTicket_ = 1;
  MidiTime storedUntil_{};  // a SysEx message waits until the synthesizer has stored the last dump
  std::optional<UnconfirmedDump> unconfirmed_;
  QTimer timer_;
  bool pumping_ = false;
  std::set<std::pair<Byte, Byte>> sounding_;  // (channel, note)
};

}  // namespace ws
