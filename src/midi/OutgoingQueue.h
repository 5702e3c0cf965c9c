#pragma once
// The one way out to the synthesizer. Every message (requests, dumps, Set All pairs, test
// notes) waits its turn here and is handed to the port only when the message before it has left
// the cable; after a dump that the synthesizer stores in its memory (a program, a pair, the
// globals) the next SysEx message also waits out the store time, so a single send can never
// arrive while the synthesizer is still storing and be dropped. The store time counts from the
// latest moment the dump can reach the synthesizer: the wire clock plus the port's delivery
// jitter (StoreMargin), since a driver that hands a dump on late and the next message on time
// would otherwise eat into the store time. A port that hears its own messages go out (JACK's
// echo, the in-process synthesizer) replaces that bound with the moment the dump really left,
// which a late cycle moves.
//
// Over such a port a stored dump counts as delivered only once it was heard going out. A dump
// not heard within its cable time and the driver's delivery jitter was dropped on the way (a
// loaded JACK server drops events): it is sent again, twice at most (a dump is idempotent; notes
// are never repeated). One still not heard once the give-up time has passed since it was first
// handed over (a late server is not a lost one) was not delivered: it fails, and every message
// waiting goes with it, since nothing after it can arrive either (a frozen server).
//
// A request asked ahead (before the reply to the one before it has arrived here) waits until the
// synthesizer has finished sending that reply, or with Pace::DuringReply until its last byte
// arrives as that reply ends: reckoned from when the port heard the request before it go out,
// its cable time and the reply's, and handed over as much earlier as the port has been seen to
// take from hand-over to going out. So the latency between us and the cable is not waited out
// pair by pair, and yet the synthesizer never hears a request while it sends, unless asked to.
//
// A port that puts each message at the moment it is due (our JACK output, which writes it at
// that frame of its cycle) is handed every message its placement lead ahead, with the moment:
// then a pause or a request asked ahead costs nothing beyond its own time, however long the
// system's cycles.
//
// It also keeps track of the notes it switched on, so that closing the output can switch every
// one of them off first.

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "midi/EngineClock.h"
#include "midi/MidiService.h"
#include "midi/NoteTracker.h"
#include "sysex/SysEx.h"

namespace ws {

class OutgoingQueue : public QObject {
  Q_OBJECT

 public:
  // `Done` runs once the message was handed to the port, or with the reason it could not be.
  using Done = std::function<void(const Status& handedOver)>;
  // `Delivered` runs once the message went out as far as the port can tell (a stored dump over a
  // port that hears its output: when it was heard), or with the reason it did not.
  using Delivered = std::function<void(const Status& wentOut)>;
  using Ticket = std::uint64_t;
  static constexpr int kRepeats = 2;  // a dump not heard is sent again at most this often
  // When a message may go out: at once, or as a request asked ahead (see above).
  enum class Pace { Free, AfterReply, DuringReply };
  // What a request asked ahead leaves between the end of the reply before it and its arrival.
  static constexpr std::chrono::milliseconds kReplyMargin{2};

  explicit OutgoingQueue(MidiService& midi, QObject* parent = nullptr);

  void SetStoreTime(std::chrono::milliseconds storeTime) { storeTime_ = storeTime; }
  std::chrono::milliseconds StoreTime() const { return storeTime_; }
  // How long a stored dump may go unheard before it counts as not delivered.
  void SetGiveUpAfter(std::chrono::milliseconds time) { giveUpAfter_ = time; }
  // What each pause after a stored dump adds to the store time over the open port.
  std::chrono::microseconds StoreMargin() const { return midi_.DeliveryJitter(); }
  // When the synthesizer has stored the last dump sent (in the past when it has); a bound until
  // the port has said when that dump went out.
  MidiTime StoredUntil() const { return storedUntil_; }

  Ticket Send(Bytes message, Done done = {}, Delivered delivered = {}, Pace pace = Pace::Free);
  // A short message played now (a note from a keyboard): it goes before every waiting SysEx
  // message, after the short messages already waiting, so it waits at most for the message on
  // the cable (and the pause after a stored dump). `done` as for Send.
  Ticket SendAhead(Bytes message, Done done = {});
  // Drops a waiting message; neither callback runs. False when it has left already; a dump not
  // yet heard is then no longer sent again, and its Delivered never runs.
  bool Cancel(Ticket ticket);
  // Gives a waiting message new bytes; it keeps its place and its Done. False when it has left.
  bool Replace(Ticket ticket, Bytes message);
  // Drops every waiting message and gives up the dump not yet heard; each callback runs with
  // `reason`.
  void DropAll(const QString& reason);
  // Nothing waits, and the last stored dump has been heard or given up.
  bool IsEmpty() const { return waiting_.empty() && !unheard_; }
  // Dumps sent again since the queue was made, because they were not heard going out.
  std::uint64_t Repeated() const { return repeated_; }
  std::size_t Waiting() const { return waiting_.size(); }

  // When the synthesizer will have sent the whole reply to the last request handed over, as far
  // as the port has heard that request go out; nullopt while it has not (or sent no request).
  std::optional<MidiTime> RepliedUntil();
  // Whether the port hears its messages go out (JACK's echo, the in-process synthesizer): only
  // then can a request be asked ahead.
  bool HearsOutput() const { return midi_.HearsOutput(); }

  // Switches off every note this queue switched on, at once, ahead of anything waiting: lets go
  // of a held sustain pedal first and sends "all notes off" on each channel it played on.
  void ReleaseNotes();
  std::size_t SoundingNotes() const { return notes_.KeysDown().size(); }

 signals:
  // Nothing waits any more, the last message has been handed over and the last stored dump heard
  // or given up.
  void drained();

 private:
  struct Item {
    Ticket ticket;
    Bytes bytes;
    Done done;
    Delivered delivered;
    Pace pace;
  };
  // The last stored dump, until the port says when it reached the synthesizer.
  struct UnheardDump {
    Ticket ticket;
    Bytes bytes;
    Delivered delivered;
    MidiTime firstSentAt;
    MidiTime sentAt;      // the latest hand-over
    MidiTime leavesFrom;  // the earliest it can have gone out since
    int repeats = 0;
  };
  // The last request handed over, until the port says when it went out.
  struct SentRequest {
    Bytes bytes;
    MidiTime sentAt;
    MidiTime leavesFrom;
    std::size_t replyBytes;
    std::optional<MidiTime> repliedUntil;
  };
  void Pump();
  // When a request asked ahead at the head may be handed over; nullopt while the request before
  // it has not been heard yet (then `lookAgain` says when to look).
  std::optional<MidiTime> AheadReadyAt(const Item& item, MidiTime& lookAgain);
  // A message the port heard going out at `reached`, handed over when it could leave from
  // `leavesFrom`.
  void HeardAfter(MidiTime reached, MidiTime leavesFrom);
  // From hand-over to going out beyond the port's earliest departure: the least seen over the
  // last messages heard, zero while fewer than `heardAtLeast` were.
  MidiClock::duration DepartureDelay(std::size_t heardAtLeast) const;
  // Hands a stored dump over again, or counts the store time from when it was heard; nullopt
  // once it is settled (heard or given up), else when to look again.
  std::optional<MidiTime> Settle();
  // The pause after a dump that went out at `reached`.
  void StoreFrom(MidiTime reached, std::size_t bytes);
  void GiveUpDump(const Status& reason);

  MidiService& midi_;
  std::chrono::milliseconds storeTime_{80};
  std::chrono::milliseconds giveUpAfter_{2000};
  std::deque<Item> waiting_;
  Ticket nextTicket_ = 1;
  MidiTime storedUntil_{};  // a SysEx message waits until the synthesizer has stored the last dump
  std::optional<UnheardDump> unheard_;
  std::optional<SentRequest> lastRequest_;
  MidiTime sendsUntil_{};  // when the synthesizer has sent the replies reckoned so far
  // From hand-over to going out, the least seen over the last messages heard.
  std::deque<MidiClock::duration> departureDelays_;
  std::uint64_t repeated_ = 0;
  EngineClock& clock_;
  EngineTimer timer_;
  bool pumping_ = false;
  NoteTracker notes_;  // what went out
};

}  // namespace ws
