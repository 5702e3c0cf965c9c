/*
 * Asks for the global settings once per device flavour through the outgoing queue and turns what
 * happens next into one result. Start keeps the library's globals and queues both requests; the
 * first one's hand-over starts the clock and the timeout. After that a globals dump, the timeout
 * or a failed hand-over leads to Finish, which clears the waiting state and emits the result.
 */
#include "transfers/ConnectionTest.h"

#include "model/Flavour.h"
#include "sysex/Message.h"
#include "transfers/Session.h"

namespace ws {

namespace {

QString DeviceName(Flavour flavour) {
  return flavour == Flavour::KStation ? QStringLiteral("K-Station") : QStringLiteral("A-Station");
}

}  // namespace

ConnectionTest::ConnectionTest(Session& session, QObject* parent)
    : QObject(parent), session_(session), timeout_(session.Midi().Clock(), [this] {
        // The limit goes into the text in seconds: 1500 ms reads as "1.5 s".
        Finish({ConnectionTestResult::Outcome::NoReply, {},
                QStringLiteral("No reply within %1 s. Check the cables, the chosen ports and the synthesizer's device id.")
                    .arg(QString::number(static_cast<double>(replyTimeout_.count()) / 1000.0))});
      }) {
  // After the dispatcher: a reply of this device has been applied to the library by then.
  connect(&session_.Midi(), &MidiService::sysExReceived, this, &ConnectionTest::Received);
}

Status ConnectionTest::Start(std::chrono::milliseconds replyTimeout) {
  if (Running()) return Status::Fail("Test Connection is running");
  const QString busy = session_.Transfers().BusyReason();
  if (!busy.isEmpty()) return Status::Fail("Test Connection has to wait: " + busy.toStdString());
  if (!session_.Midi().IsOutputOpen() || !session_.Midi().IsInputOpen()) {
    return Status::Fail("Test Connection needs an open MIDI input and output");
  }
  replyTimeout_ = replyTimeout;
  globalsBefore_ = session_.Library().Globals();
  // Set before Send, because the queue may run the callback inside that call and the callback
  // clears it.
  waitingToSend_ = true;
  session_.Queue().Send(GlobalsRequestMessage(session_.ServedFlavour()), [this](const Status& handedOver) {
    waitingToSend_ = false;
    if (!handedOver) {
      Finish({ConnectionTestResult::Outcome::Failed, {}, Reason(handedOver)});
      return;
    }
    // Counted from the hand-over, so time spent waiting in the queue neither lengthens the round
    // trip nor uses up the timeout.
    sentAt_ = session_.Midi().Clock().Now();
    timeout_.StartIn(replyTimeout_);
  });
  const Flavour other = session_.ServedFlavour() == Flavour::KStation ? Flavour::AStation : Flavour::KStation;
  session_.Queue().Send(GlobalsRequestMessage(other));
  return Status::Ok();
}

void ConnectionTest::Received(const QByteArray& bytes) {
  // Dumps that come before the hand-over or after the result belong to no test.
  if (!sentAt_) return;
  const Result<SysExMessage> m =
      ParseMessage(std::span(reinterpret_cast<const Byte*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
  if (!m || m->kind != MessageKind::GlobalsDump) return;
  // Cut down to whole milliseconds: 41.8 ms is reported as 41.
  const auto roundTrip = std::chrono::duration_cast<std::chrono::milliseconds>(session_.Midi().Clock().Now() - *sentAt_);
  const Flavour flavour = m->flavour;
  if (flavour == session_.ServedFlavour()) {
    // Put back before Finish, so a receiver of the result already sees the old globals.
    if (session_.Library().Globals() != globalsBefore_) session_.Library().SetGlobals(globalsBefore_);
    Finish({ConnectionTestResult::Outcome::Answered, roundTrip,
            QStringLiteral("The %1 answered in %2 ms.").arg(DeviceName(flavour)).arg(roundTrip.count())});
  } else {
    Finish({ConnectionTestResult::Outcome::OtherFlavour, roundTrip,
            QStringLiteral("A %1 answered in %2 ms, but this program serves the %3: start it for the %1.")
                .arg(DeviceName(flavour), QString::number(roundTrip.count()), DeviceName(session_.ServedFlavour()))});
  }
}

void ConnectionTest::Finish(ConnectionTestResult result) {
  // Everything is reset before the signal, so a receiver may start the next test from it.
  timeout_.Stop();
  sentAt_.reset();
  waitingToSend_ = false;
  emit finished(result);
}

}  // namespace ws
