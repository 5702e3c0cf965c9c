#pragma once
// Every exchange the user starts: single requests and sends, Get All and Set All, test notes.
// Everything leaves through the outgoing queue. Get All and Set All are exclusive: while one
// runs, the other and every single request or send are refused with a reason, and the window
// disables the commands that would send or change PC memory or the Program Buffer.
//
// Every request (current sound, program, pair, globals) that meets retryInterval of silence is
// sent again, at most kRepeats times; silence for stallTimeout after the last one gives up. A
// read is harmless to repeat; a write never is, so dumps are sent once.
// Get All: the globals request, a pause, then one pair request per pair dump until slot 399 is
// filled. A request that stays unanswered stops it; Cancel, a lost port or a Disconnect stop it
// too. A stopped Get All keeps what arrived and Resume asks again from the first missing pair;
// Get Missing asks for just the pairs that hold a missing program (see SlotStates).
// Every transfer records what it did to each slot in SlotStates.
// Set All: sends a snapshot of the 400 records taken when it starts, so nothing done to PC
// memory while it runs can mix two libraries on the synthesizer.
// Verify (after Set All, Set Program nr or Set Curr Sound, when asked for): reads back what was
// written, compares it byte for byte with what was sent and leaves the library as it was.
// Backup (before a Set All, of one program before Set Program nr, of the globals before Set
// Globals): a Get All, a program or a globals request into a library of its own, so PC memory,
// the Program Buffer and what the window records stay as they are; any stop ends it and it
// cannot resume.

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/Library.h"
#include "midi/OutgoingQueue.h"
#include "model/Status.h"
#include "transfers/SlotStates.h"

namespace ws {

class Dispatcher;
struct SysExMessage;
class MidiService;

struct TransferTimings {
  std::chrono::milliseconds stallTimeout{2000};  // silence after the last repeat that gives up
  std::chrono::milliseconds retryInterval{500};  // silence after which a request is repeated
  std::chrono::milliseconds storeTime{80};       // the synthesizer stores a dump in this time
  std::chrono::milliseconds getAllPause{100};    // between the globals and the first pair request
};

enum class GetAllState { Idle, Running, Stalled };  // Stalled: stopped with programs missing
enum class BulkTransfer { None, GetAll, SetAll, Verify, Backup };  // Verify: after a single write

// How often an unanswered request is sent again.
inline constexpr int kRepeats = 2;

class Transfers : public QObject {
  Q_OBJECT

 public:
  Transfers(MidiService& midi, OutgoingQueue& queue, Library& library, Dispatcher& dispatcher,
            QObject* parent = nullptr);
  ~Transfers() override;

  void SetFlavour(int flavour) { flavour_ = flavour; }
  int Flavour() const { return flavour_; }
  void SetTimings(const TransferTimings& timings);
  const TransferTimings& Timings() const { return timings_; }

  // Single requests and sends; the record or globals are taken as they are now. A refusal (a
  // bulk transfer runs, no port) comes back at once; a failed send later, as errorOccurred.
  Status RequestCurrentSound();
  Status RequestProgram(int programNumber);  // 100..499
  Status RequestGlobals();
  // With `verify`, the write is read back and verifyFinished reports the outcome.
  Status SendCurrentSound(const AStation& record, bool verify = false);
  Status SendProgram(int programNumber, const AStation& record, bool verify = false);
  Status SendGlobals(const GlobalsRecord& globals);

  Status StartGetAll();
  Status ResumeGetAll();
  // A Get All of only the pairs that hold a missing program, without the globals.
  Status StartGetMissing();
  Status StartSetAll(bool verify = false);
  // Reads the synthesizer's globals and 400 programs (or only program 100..499 `programNumber`)
  // into `into`, which must outlive the backup; backupFinished reports the end.
  Status StartBackup(Library& into, int programNumber = -1);
  // The synthesizer's global settings alone, into `into`'s globals (before a Set Globals).
  Status StartGlobalsBackup(Library& into);
  // Stops whichever bulk transfer runs; a Get All stays resumable.
  void Cancel();
  // The port went or is about to go: stops both. A Set All always reports where it stopped,
  // with `reason`; a Get All only when the user did not ask for it (a lost port). True when it
  // reported something.
  bool Interrupt(const QString& reason, bool userAsked);

  BulkTransfer Running() const;
  GetAllState GetAllStatus() const { return getAllState_; }
  // The first slot of the pair a Get All asks for next (0 when none).
  int GetAllCursor() const;
  // What the last transfers did to each slot.
  SlotStates& States() { return slotStates_; }
  const SlotStates& States() const { return slotStates_; }
  // A verify reads back what was written.
  bool Verifying() const { return verifyDiffers_.has_value(); }
  // Why commands are locked while a bulk transfer runs; empty when none runs.
  QString BusyReason() const;

  // "T1".."T4" (button 1..4) on MIDI channel 0..15.
  void PlayTestNotes(int button, int channel);
  // Drops the notes not yet played and switches off those that sound.
  void StopTestNotes();

 signals:
  void progressChanged(int value);
  void errorOccurred(const QString& text);
  void getAllStalled(const QString& text);
  void getAllFinished();
  // After the writes (and the verify, when asked for) or where it stopped.
  void setAllFinished(bool completed);
  // A verify read everything back (after setAllFinished for a Set All): `matches`, or `report`
  // names what differs.
  void verifyFinished(bool matches, const QString& report);
  // A backup has all 400 programs and the globals (`completed`), or stopped: `reason` says why.
  void backupFinished(bool completed, const QString& reason);
  // A bulk transfer started, ended or stopped.
  void stateChanged();

 private:
  // What an awaited request is answered by.
  enum class Reply { CurrentSound, Program, Pair, Globals };
  struct AwaitedReply {
    Bytes request;
    Reply reply{};
    int slot = -1;  // Program, Pair: the (first) slot
    int asks = 0;
    QString what;  // "Get Program nr" and the like, for the report of an unanswered request
  };

  Status Refusal(const char* what, bool needsInput) const;
  // `sent` runs once the message has been handed to the port.
  void SendRequest(Bytes message, std::function<void()> sent = {});
  // Ends the awaited request that could not be sent (`unanswered` false) or met only silence.
  void GiveUp(const QString& reason, bool unanswered);
  void Ask(Bytes request, Reply reply, int slot, QString what);
  void SendAwaited();
  MidiTime SilenceSince() const;
  std::chrono::milliseconds ReplyWait() const;
  void ArmReplyWatch();
  void CheckReply();
  void StopAwaiting();
  bool Awaits(Reply reply, int slot) const;
  void OnReply(Reply reply, int slot);
  bool DivertReadBack(const SysExMessage& m);
  void RequestPairAtCursor();
  void RunGetAll(std::vector<int> pairs, bool globals);
  void StopGetAll(GetAllState state);
  void SendNextSetAllPair();
  void StartSetAllVerify();
  void RequestVerifyPair();
  void FinishSetAll(bool completed);
  bool TakeBackupDump(const SysExMessage& m);
  void EndBackup(bool completed, const QString& reason);

  MidiService& midi_;
  OutgoingQueue& queue_;
  Library& library_;
  int flavour_;
  TransferTimings timings_;

  GetAllState getAllState_ = GetAllState::Idle;
  std::vector<int> getAllPairs_;  // the first slots of the pairs this Get All asks for
  std::size_t getAllNext_ = 0;    // index into getAllPairs_
  QTimer getAllPauseTimer_;

  std::optional<AwaitedReply> awaited_;
  OutgoingQueue::Ticket awaitedTicket_ = 0;
  QTimer replyTimer_;

  // A verify runs: the program numbers that differ so far; -1 stands for the current sound.
  std::optional<std::vector<int>> verifyDiffers_;
  AStation verifySent_;  // a single write being verified
  int verifyCursor_ = 0;  // Set All verify: index 0..199 of the pair read back

  std::unique_ptr<ProgramMemory> setAllSnapshot_;  // set while Set All runs
  bool setAllVerify_ = false;
  int setAllNext_ = 0;                             // index 0..199 of the next pair
  OutgoingQueue::Ticket setAllPair_ = 0;
  QTimer setAllEndTimer_;

  Library* backupInto_ = nullptr;  // set while a backup runs

  SlotStates slotStates_;
  std::vector<QTimer*> noteTimers_;  // children, each deleted once it has played its note
};

}  // namespace ws
