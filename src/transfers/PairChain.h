#pragma once
// Reads programs pair by pair: the globals request first when asked for, a pause, then one pair
// request per pair until the last has arrived. A pair that starts one slot early fills only the
// first slot of the pair asked for, which is then asked for again. Get All and the backup of the
// whole memory both read this way.

#include <QTimer>

#include <cstddef>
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
  // Emits progressChanged as pairs arrive, unless `owner` has ended by then.
  PairChain(RunContext& context, const Run& owner, AwaitedRequest& awaited, PairList list);

  // Asks for the globals first when `globals` or when the list still waits for them.
  void Begin(bool globals);
  // The awaited reply arrived; true once the last pair has.
  bool Arrived(Reply reply, int slot);
  void Stop() { pauseTimer_.stop(); }
  const PairList& List() const { return list_; }

 private:
  void AskAtCursor();

  RunContext& c_;
  const Run& owner_;
  AwaitedRequest& awaited_;
  PairList list_;
  QTimer pauseTimer_;
};

}  // namespace ws
