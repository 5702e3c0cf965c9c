#pragma once
// Every exchange the user starts: single requests and sends, Get All and Set All, test notes.
// Everything leaves through the outgoing queue. Get All and Set All are exclusive: while one
// runs, the other and every single request or send are refused with a reason, and the window
// disables the commands that would send or change PC memory or the Program Buffer.
//
// Get All: the globals request, a pause, then one pair request per pair dump until slot 399 is
// filled. Silence for stallTimeout while a pair is awaited stops it; Cancel, a lost port or a
// Disconnect stop it too. A stopped Get All keeps what arrived and Resume asks again from the
// first missing pair.
// Set All: sends a snapshot of the 400 records taken when it starts, so nothing done to PC
// memory while it runs can mix two libraries on the synthesizer.

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

#include "library/Library.h"
#include "midi/OutgoingQueue.h"
#include "model/Status.h"

namespace ws {

class Dispatcher;
class MidiService;

struct TransferTimings {
  std::chrono::milliseconds stallTimeout{2000};  // silence that stops a Get All
  std::chrono::milliseconds storeTime{80};       // the synthesizer stores a dump in this time
  std::chrono::milliseconds getAllPause{100};    // between the globals and the first pair request
};

enum class GetAllState { Idle, Running, Stalled };  // Stalled: stopped with programs missing
enum class BulkTransfer { None, GetAll, SetAll };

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
  Status SendCurrentSound(const AStation& record);
  Status SendProgram(int programNumber, const AStation& record);
  Status SendGlobals(const GlobalsRecord& globals);

  Status StartGetAll();
  Status ResumeGetAll();
  Status StartSetAll();
  // Stops whichever bulk transfer runs; a Get All stays resumable.
  void Cancel();
  // The port went or is about to go: stops both. A Set All always reports where it stopped,
  // with `reason`; a Get All only when the user did not ask for it (a lost port).
  void Interrupt(const QString& reason, bool userAsked);

  BulkTransfer Running() const;
  GetAllState GetAllStatus() const { return getAllState_; }
  int GetAllCursor() const { return getAllCursor_; }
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
  void setAllFinished(bool completed);
  // A bulk transfer started, ended or stopped.
  void stateChanged();

 private:
  Status Refusal(const char* what, bool needsInput) const;
  void SendRequest(Bytes message);
  void RequestPairAtCursor();
  void OnPairArrived(int firstSlot);
  void StopGetAll(GetAllState state);
  void ArmStallWatch();
  void CheckStall();
  void SendNextSetAllPair();
  void FinishSetAll(bool completed);

  MidiService& midi_;
  OutgoingQueue& queue_;
  Library& library_;
  int flavour_;
  TransferTimings timings_;

  GetAllState getAllState_ = GetAllState::Idle;
  int getAllCursor_ = 0;
  OutgoingQueue::Ticket getAllRequest_ = 0;
  QTimer getAllPauseTimer_;
  QTimer stallTimer_;

  std::unique_ptr<ProgramMemory> setAllSnapshot_;  // set while Set All runs
  int setAllNext_ = 0;                             // index 0..199 of the next pair
  OutgoingQueue::Ticket setAllPair_ = 0;
  QTimer setAllEndTimer_;

  std::vector<QTimer*> noteTimers_;  // children, each deleted once it has played its note
};

}  // namespace ws
