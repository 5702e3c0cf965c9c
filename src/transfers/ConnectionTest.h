#pragma once
// Test Connection: asks the synthesizer for its global settings, as this program's device and
// then as the other one (each answers only its own), and reports what came back: the round trip,
// silence for the reply timeout, or the globals of the other device (this program serves the
// wrong synthesizer). The globals the library holds stay as they were. Refused while a bulk transfer runs: its replies must not be mistaken for the answer.

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

#include "midi/EngineClock.h"
#include "midi/MidiService.h"
#include "model/Globals.h"
#include "model/Status.h"

namespace ws {

class Session;

struct ConnectionTestResult {
  enum class Outcome { Answered, OtherFlavour, NoReply, Failed };
  Outcome outcome{};
  std::chrono::milliseconds roundTrip{0};  // Answered, OtherFlavour: request sent to reply complete
  QString text;                            // one line for the user
};

class ConnectionTest : public QObject {
  Q_OBJECT

 public:
  explicit ConnectionTest(Session& session, QObject* parent = nullptr);

  // Sends the request and waits `replyTimeout` for the reply; `finished` follows. A refusal (a
  // transfer runs, no port, a test runs) comes back at once.
  Status Start(std::chrono::milliseconds replyTimeout);
  bool Running() const { return sentAt_.has_value() || waitingToSend_; }

 signals:
  void finished(const ws::ConnectionTestResult& result);

 private:
  void Received(const QByteArray& message);
  void Finish(ConnectionTestResult result);

  Session& session_;
  EngineTimer timeout_;
  std::chrono::milliseconds replyTimeout_{0};
  bool waitingToSend_ = false;
  std::optional<MidiTime> sentAt_;  // set while a reply is awaited
  GlobalsRecord globalsBefore_{};
};

}  // namespace ws
