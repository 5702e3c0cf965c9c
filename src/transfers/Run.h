#pragma once
// One bulk transfer under way (Get All, Set All, a verify, a backup), with its own state. Transfers
// starts it and lets no other run beside it; the run reports through RunReports (which Transfers
// turns into its signals), or to whoever started it, and hands itself back when it ends.

#include <QObject>
#include <QString>

#include <functional>

#include "model/AStation.h"
#include "transfers/AwaitedRequest.h"

namespace ws {

class Library;
class MidiService;
class OutgoingQueue;
class SlotStates;
class SynthMemory;
struct SysExMessage;

enum class BulkTransfer { None, GetAll, SetAll, Verify, Backup };  // Verify: after a single write

class Run;

// How far a run has come, in words: its name ("Set All"), what it does ("writing") and what it
// has done so far, and so what the synthesizer and PC memory hold if it stops now ("programs
// 100–297 are written, 298–499 not yet"). For the question before stopping it and the report after.
struct RunProgress {
  QString name;
  QString doing;
  QString done;
};

// What a run tells everyone who watches the transfers. Transfers implements it and alone emits
// its signals of the same names; see there for what each means.
class RunReports {
 public:
  virtual void StateChanged() = 0;
  virtual void ProgressChanged(int value) = 0;  // 0..400, whatever the run's total
  virtual void ErrorOccurred(const QString& text) = 0;
  virtual void GetAllStalled(const QString& text) = 0;
  virtual void GetAllFinished() = 0;
  virtual void SetAllFinished(bool completed) = 0;
  virtual void VerifyFinished(bool matches, const QString& report) = 0;
  virtual void Noticed(const QString& text) = 0;
  virtual void Stopped(const QString& report) = 0;

 protected:
  ~RunReports() = default;
};

// What every run works with.
struct RunContext {
  MidiService& midi;
  OutgoingQueue& queue;
  Library& library;
  SlotStates& states;
  SynthMemory& synth;  // what the synthesizer is known to hold
  const TransferTimings& timings;
  const Flavour& flavour;
  RunReports& reports;
  std::function<void(Run&)> ending;  // the run no longer counts as running
};

// A QObject so that, once ended, it can be deleted after its last call has returned.
class Run : public QObject {
  Q_OBJECT

 public:
  explicit Run(RunContext& context) : c_(context) {}

  virtual BulkTransfer Kind() const = 0;
  virtual void Start() = 0;
  // Sees every dump before the dispatcher applies it; true takes it away.
  virtual bool Divert(const SysExMessage&) { return false; }
  // A dump the dispatcher applied.
  virtual void OnReply(Reply, int /*slot*/) {}
  // The user stops it.
  virtual void Cancel() = 0;
  // The port went or is about to go; true when the run reported it.
  virtual bool Interrupt(const QString& reason, bool userAsked) = 0;
  // Reads every program of the synthesizer, so PC memory loaded meanwhile keeps its slot states.
  virtual bool ReadsAllPrograms() const { return false; }
  virtual bool Verifying() const { return false; }
  // The first slot of the pair asked for next (0 when none).
  virtual int Cursor() const { return 0; }
  virtual RunProgress Underway() const = 0;
  // How many programs it reads or writes. Progress is reported on the scale of all 400 whatever
  // it is (0..400); this turns it into programs.
  virtual int Total() const { return kProgramCount; }

  bool Ended() const { return ended_; }

 protected:
  // Called once, before the run reports how it ended.
  void End() {
    ended_ = true;
    c_.ending(*this);
  }

  RunContext& c_;

 private:
  bool ended_ = false;
};

}  // namespace ws
