#pragma once
// One request that waits for its reply: sent through the outgoing queue, sent again after
// retryInterval of silence (at most kRepeats times), given up after replyTimeout of silence in
// all. A read is harmless to repeat; a write never is, so only requests wait here.

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "midi/OutgoingQueue.h"
#include "model/AStation.h"

namespace ws {

class MidiService;
struct SysExMessage;

struct TransferTimings {
  std::chrono::milliseconds replyTimeout{2000};  // silence after the last repeat that gives up
  std::chrono::milliseconds retryInterval{500};  // silence after which a request is repeated
  std::chrono::milliseconds storeTime{80};       // the synthesizer stores a dump in this time
  std::chrono::milliseconds getAllPause{100};    // between the globals and the first pair request
  // The longest a MIDI system may take to notice that the synthesizer went (JACK's client
  // timeout, often set to seconds): what went out that long before the notice may have reached
  // nobody. Too long costs only pairs that Set Changed writes again.
  std::chrono::milliseconds lossNotice{10000};
  // Reads of many programs ask for the next ones while the synthesizer still sends (MIDI is
  // full duplex); whether a synthesizer takes a request while it sends is unknown.
  bool askWhileSending = false;
};

// How often an unanswered request is sent again.
inline constexpr int kRepeats = 2;

// What a request is answered by.
enum class Reply { CurrentSound, Program, Pair, Globals };

// What a dump answers: the reply it is and the (first) slot it fills, -1 for none.
struct Answer {
  Reply reply{};
  int slot = -1;
};
// None for a message that is no dump.
std::optional<Answer> AnswerOf(const SysExMessage& m);

struct AskedFor {
  Reply reply{};
  int slot = -1;  // Program, Pair: the (first) slot
  QString what;   // "Get Program nr" and the like, for the report of an unanswered request
};

class AwaitedRequest {
 public:
  // `gaveUp` hears of a request that could not be sent (`unanswered` false) or met only silence;
  // the wait has ended by then.
  using GaveUp = std::function<void(const AskedFor& asked, const QString& reason, bool unanswered)>;

  AwaitedRequest(MidiService& midi, OutgoingQueue& queue, const TransferTimings& timings, GaveUp gaveUp);
  ~AwaitedRequest();
  AwaitedRequest(const AwaitedRequest&) = delete;
  AwaitedRequest& operator=(const AwaitedRequest&) = delete;

  // Sends `request` and waits for its reply, sending it again paced as `pace`; whatever was
  // awaited before is not any more.
  void Ask(Bytes request, AskedFor asked, OutgoingQueue::Pace pace = OutgoingQueue::Pace::Free);
  void Stop();
  bool Waiting() const { return asked_.has_value(); }
  const AskedFor& Asked() const { return *asked_; }
  // Whether a `reply` that landed in `slot` answers what was asked.
  bool Awaits(Reply reply, int slot) const;
  // Ends the wait when `reply` answers it.
  bool Take(Reply reply, int slot);

 private:
  void Send();
  MidiTime SilenceSince() const;
  std::chrono::milliseconds ReplyWait() const;
  void ArmReplyWatch();
  void CheckReply();
  void GiveUp(const QString& reason, bool unanswered);

  MidiService& midi_;
  OutgoingQueue& queue_;
  const TransferTimings& timings_;
  GaveUp gaveUp_;
  std::optional<AskedFor> asked_;
  Bytes request_;
  OutgoingQueue::Pace pace_ = OutgoingQueue::Pace::Free;
  int asks_ = 0;
  OutgoingQueue::Ticket ticket_ = 0;
  MidiTime leftAt_{};  // when the request last sent has left the cable
  EngineTimer replyTimer_;
};

}  // namespace ws
