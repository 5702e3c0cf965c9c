#pragma once
// Reads programs pair by pair: the globals request first when asked for, a pause, then one pair
// request per pair until the last has arrived. A pair that starts one slot early fills only the
// first slot of the pair asked for, which is then asked for again. Get All, the backup of the
// whole memory and the verify after a Set All read this way.
//
// At first each pair is asked for once the one before has arrived. Over a port that hears its
// output, when replies come noticeably later than the synthesizer can have sent them (a MIDI
// system with long cycles, an interface's own buffering), or when the settings say to ask while
// the synthesizer sends, the chain asks up to kMostAhead pairs ahead instead: the outgoing queue
// hands each over so that it reaches the synthesizer as the reply before it ends, and the
// latency is paid once rather than once a pair. The synthesizer answers in order, so a reply to
// a request handed over after one still awaited means that one or its reply was lost: it is
// asked again at once. After kMissesBeforeOneAtATime of those the rest is asked one pair at a
// time, and the chain says so.

#include <QString>

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "transfers/Run.h"

namespace ws {

// Where a Get All stands: what a stopped one resumes from.
struct PairList {
  std::vector<int> pairs;  // the first slots of the pairs to ask for
  std::size_t next = 0;    // index into pairs
  bool globals = false;    // the global settings are asked for first, until they arrive
  int Cursor() const { return next < pairs.size() ? pairs[next] : 0; }
  static PairList Whole();  // all 200 pairs
};

class PairChain {
 public:
  static constexpr std::size_t kMostAhead = 3;
  static constexpr int kMissesBeforeOneAtATime = 3;
  // Replies this much later than the synthesizer can have sent them make asking ahead worth it.
  static constexpr std::chrono::milliseconds kLatencyWorthAskingAhead{5};

  enum class Arrival { NotAsked, More, Last };

  // `what` names the read ("Get All") in what it says; `stopped` tells whether the run that owns
  // it stopped (a receiver of progressChanged may stop it); `gaveUp` hears of a request given
  // up, after the chain has stopped. `exact`: only a pair that starts at the slot asked for
  // answers (a verify compares the very pair).
  PairChain(RunContext& context, QString what, PairList list, std::function<bool()> stopped,
            AwaitedRequest::GaveUp gaveUp, bool exact = false);

  // Asks for the globals first when `globals` or when the list still waits for them.
  void Begin(bool globals);
  bool Awaits(Reply reply, int slot) const;
  // A reply landed in `slot`: NotAsked when nothing awaited it, Last once the last pair came.
  Arrival Arrived(Reply reply, int slot);
  void Stop();
  // The first slot of the first pair that has not arrived (0 when none).
  int Cursor() const;
  // Where to resume: from the first pair that has not arrived, and whether the globals wait.
  PairList Remaining() const;

 private:
  struct Awaited {
    AwaitedRequest* request;
    std::size_t index;  // into the list's pairs; unused for the globals
  };
  enum class Mode { OneAtATime, Ahead, FellBack };

  // Asks for the next pairs, as many as the mode allows.
  void AskMore();
  void Ask(std::size_t index);
  void AskAgain(Awaited awaited);
  AwaitedRequest* IdleRequest();
  // How a request asked now is paced: free when nothing is awaited, else as asked ahead.
  OutgoingQueue::Pace PaceNow() const;
  bool Answers(const Awaited& awaited, Reply reply, int slot) const;
  // After a reply to the only request awaited: whether to ask ahead from now on.
  void ChooseMode();
  void GiveUp(const AskedFor& asked, const QString& reason, bool unanswered);

  RunContext& c_;
  QString what_;
  PairList list_;  // `next`: the next pair not yet asked for
  std::vector<bool> arrived_;
  std::size_t arrivedCount_ = 0;
  std::function<bool()> stopped_;
  AwaitedRequest::GaveUp gaveUp_;
  bool exact_;
  Mode mode_ = Mode::OneAtATime;
  int misses_ = 0;
  std::array<std::unique_ptr<AwaitedRequest>, kMostAhead> requests_;
  std::deque<Awaited> awaited_;  // in the order handed over
  EngineTimer pauseTimer_;
};

}  // namespace ws
