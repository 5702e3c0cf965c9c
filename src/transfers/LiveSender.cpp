#include "transfers/LiveSender.h"

#include "sysex/SysEx.h"
#include "transfers/Session.h"

namespace ws {

LiveSender::LiveSender(Session& session, QObject* parent) : QObject(parent), session_(session) {
  connect(&session_.Transfers(), &Transfers::stateChanged, this, &LiveSender::TransferStateChanged);
  connect(&session_, &Session::midiControlsChanged, this, &LiveSender::PortsChanged);
}

LiveSender::~LiveSender() {
  // Its Done must not reach a sender that is gone.
  if (ticket_ != 0) session_.Queue().Cancel(ticket_);
}

void LiveSender::Offer(const AStation& record) {
  if (!session_.Midi().IsOutputOpen()) return;
  if (session_.Transfers().Running() != BulkTransfer::None) {
    held_ = record;
    return;
  }
  Send(record);
}

void LiveSender::Send(const AStation& record) {
  OutgoingQueue& queue = session_.Queue();
  Bytes dump = CurrentSoundDumpMessage(record, session_.ServedFlavour());
  queued_ = record;
  if (ticket_ != 0 && queue.Replace(ticket_, dump)) return;
  const std::uint64_t before = finished_;
  const OutgoingQueue::Ticket ticket = queue.Send(std::move(dump), [this](const Status& handedOver) {
    ++finished_;
    ticket_ = 0;
    // A port that failed is reported where the ports are watched; what waited goes with it.
    if (!handedOver) {
      held_.reset();
      return;
    }
    session_.Transfers().Synth().WrittenCurrentSound(queued_.params.data());
  });
  // A cable that is free takes the dump inside Send: nothing waits then.
  if (finished_ == before) ticket_ = ticket;
}

void LiveSender::TransferStateChanged() {
  if (session_.Transfers().Running() != BulkTransfer::None) {
    // The waiting dump steps aside; the newest state goes out after the transfer.
    if (ticket_ != 0 && session_.Queue().Cancel(ticket_)) {
      if (!held_) held_ = queued_;
      ticket_ = 0;
    }
    return;
  }
  if (held_) {
    const AStation newest = *held_;
    held_.reset();
    Offer(newest);
  }
}

void LiveSender::PortsChanged() {
  if (session_.Midi().IsOutputOpen()) return;
  held_.reset();
  if (ticket_ != 0) session_.Queue().Cancel(ticket_);
  ticket_ = 0;
}

}  // namespace ws
