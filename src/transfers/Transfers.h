#pragma once
// Arbitrates every exchange the user starts: single requests and sends, test notes, and at most
// one run (Get All, Set All, a verify, a backup; see the runs' own headers). While a run goes,
// every other run and every single request or send is refused with a reason, and the window
// disables the commands that would send or change PC memory or the Program Buffer. Everything
// leaves through the outgoing queue; a single request waits for its reply as an AwaitedRequest.
// A Get All that stopped stays here to resume. Every transfer records what it did to each slot in
// SlotStates, and what it learns of the synthesizer's memory in SynthMemory: every dump that
// arrives, every dump heard going out, every read back that matched.

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/Library.h"
#include "midi/Dispatcher.h"
#include "midi/EngineClock.h"
#include "midi/OutgoingQueue.h"
#include "model/Status.h"
#include "transfers/AwaitedRequest.h"
#include "transfers/BackupRun.h"
#include "transfers/PairChain.h"
#include "transfers/Run.h"
#include "library/SynthMemory.h"
#include "transfers/SlotMarks.h"
#include "transfers/SlotStates.h"

namespace ws {

struct SysExMessage;
class MidiService;

enum class GetAllState { Idle, Running, Stalled };  // Stalled: stopped with programs missing

// The runs report through RunReports, which this turns into its signals: no other class emits them.
// The dispatcher hands it every dump as it arrives (see DumpArbiter).
class Transfers : public QObject, private RunReports, private DumpArbiter {
  Q_OBJECT

 public:
  Transfers(MidiService& midi, OutgoingQueue& queue, Library& library, Dispatcher& dispatcher,
            QObject* parent = nullptr);
  ~Transfers() override;

  void SetFlavour(Flavour flavour) { flavour_ = flavour; }
  Flavour ServedFlavour() const { return flavour_; }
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
  // `pairs`: only these pairs (first slots, ascending), as Set Changed writes; all when empty.
  // `reported` runs once it has said how it ended (see SetAllRun).
  Status StartSetAll(bool verify = false, std::vector<int> pairs = {}, std::function<void()> reported = {});
  // Reads what the synthesizer holds (see BackupRun) into `into`, which must outlive the backup;
  // `done` alone hears how it ended. `programNumber` 100..499 for BackupOf::Program.
  Status StartBackup(Library& into, BackupOf of, int programNumber, BackupRun::Done done);
  // Stops whichever run goes; a Get All stays resumable, a Set All says what it wrote (stopped).
  void Cancel();
  // The port went or is about to go: stops the run. A Set All always reports where it stopped,
  // with `reason`; a Get All only when the user did not ask for it (a lost port). True when it
  // reported something.
  bool Interrupt(const QString& reason, bool userAsked);

  // The synthesizer's port was lost: what was written to it since it was last known to be alive
  // (the last dump it sent, or the loss's notice less the time the MIDI system may take to give
  // it) becomes unknown in the record, so that Set Changed writes it again.
  void SynthLost();

  BulkTransfer Running() const { return run_ ? run_->Kind() : BulkTransfer::None; }
  // How many programs the run under way reads or writes; progressChanged counts 0..400 of them.
  int ProgressTotal() const { return run_ ? run_->Total() : kProgramCount; }
  GetAllState GetAllStatus() const;
  // The first slot of the pair a Get All asks for next (0 when none).
  int GetAllCursor() const;
  // The engine's time, which the transfers' pace is seen in.
  EngineClock& Clock() const { return midi_.Clock(); }
  // What the last transfers did to each slot.
  SlotStates& States() { return slotStates_; }
  const SlotStates& States() const { return slotStates_; }
  // What the synthesizer is known to hold; Session opens the record of the synthesizer connected.
  SynthMemory& Synth() { return synth_; }
  const SynthMemory& Synth() const { return synth_; }
  // Each slot against the synthesizer, computed (see SlotMarks).
  const SlotMarks& Marks() const { return marks_; }
  // A verify reads back what was written.
  bool Verifying() const { return run_ && run_->Verifying(); }
  // Why commands are locked while a run goes; empty when none does.
  QString BusyReason() const;
  // How far the run under way has come (see RunProgress); empty names when none runs.
  RunProgress Underway() const { return run_ ? run_->Underway() : RunProgress{}; }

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
  // A run started, ended or stopped.
  void stateChanged();
  // Something a run changed in how it goes, worth a line: a read that asks one pair at a time
  // from now on.
  void noticed(const QString& text);
  // A write the user cancelled says what it had written by then.
  void stopped(const QString& report);

 private:
  void StateChanged() override { emit stateChanged(); }
  void ProgressChanged(int value) override { emit progressChanged(value); }
  void ErrorOccurred(const QString& text) override { emit errorOccurred(text); }
  void GetAllStalled(const QString& text) override;
  void GetAllFinished() override { emit getAllFinished(); }
  void SetAllFinished(bool completed) override { emit setAllFinished(completed); }
  void VerifyFinished(bool matches, const QString& report) override { emit verifyFinished(matches, report); }
  void Noticed(const QString& text) override { emit noticed(text); }
  void Stopped(const QString& report) override { emit stopped(report); }

  Status Refusal(const char* what, bool needsInput) const;
  // `sent` runs once the dump went out (see OutgoingQueue::Delivered); a failure is reported
  // under the command's name `what`.
  // `sent` once the dump went out; `unsure` when it was given up (unheard, or dropped with the
  // port), which leaves unknown what the synthesizer holds.
  void SendDump(const QString& what, Bytes message, std::function<void()> sent, std::function<void()> unsure);
  void Begin(std::unique_ptr<Run> run);
  void Retire(Run& run);
  // A Get All that stopped cannot resume once another starts from scratch.
  void ForgetStalled();
  // Offers the dump to the run, which may take it; else has it applied, then hands the reply to
  // the run or the single request.
  void MessageSeen(const SysExMessage& m, const std::function<void()>& apply) override;
  // Every dump from the synthesizer, whoever takes it, tells what it holds.
  void Heard(const SysExMessage& m);

  MidiService& midi_;
  OutgoingQueue& queue_;
  Library& library_;
  Dispatcher& dispatcher_;
  Flavour flavour_;
  TransferTimings timings_;
  SlotStates slotStates_;
  SynthMemory synth_;
  SlotMarks marks_;
  RunContext context_;

  AwaitedRequest single_;  // a single request
  std::unique_ptr<Run> run_;
  std::optional<PairList> stalled_;  // where a stopped Get All resumes
  std::uint64_t otherModelDumpsBefore_ = 0;  // as the run under way began
  // The test notes still to play, in the order they are due.
  struct DueNote {
    MidiTime at;
    Bytes message;
  };
  void PlayDueNotes();
  std::deque<DueNote> testNotes_;
  EngineTimer noteTimer_;
};

}  // namespace ws
