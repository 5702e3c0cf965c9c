#pragma once
// Live: the editor's program sent as the current sound while the user changes it, at the pace of
// the cable. One dump is on the cable and at most one waits in the outgoing queue; each newer
// offer takes the waiting one's place, so a fast drag never builds a backlog and the synthesizer
// ends on the last state. While a bulk transfer runs nothing is sent and only the newest offer is
// kept, to go out when the transfer ends. A closed output drops what waits.

#include <QObject>

#include <optional>

#include "midi/OutgoingQueue.h"
#include "model/AStation.h"

namespace ws {

class Session;

class LiveSender : public QObject {
  Q_OBJECT

 public:
  explicit LiveSender(Session& session, QObject* parent = nullptr);
  ~LiveSender() override;

  // Sends `record` as the current sound, now or once the dump before it has left the cable;
  // ignored while no output is open.
  void Offer(const AStation& record);
  // A dump waits in the queue, or an offer waits for a bulk transfer to end.
  bool Pending() const { return ticket_ != 0 || held_.has_value(); }

 private:
  void Send(const AStation& record);
  void TransferStateChanged();
  void PortsChanged();

  Session& session_;
  OutgoingQueue::Ticket ticket_ = 0;  // the dump waiting in the queue; 0: none waits
  AStation queued_{};                 // the program that dump carries
  std::optional<AStation> held_;      // the newest offer made while a bulk transfer runs
  std::uint64_t finished_ = 0;        // dumps handed to the port or dropped so far
};

}  // namespace ws
