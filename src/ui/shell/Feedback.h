#pragma once
// What the window tells without being asked: the buttons' tips, the status line's reports of
// what arrived outside a bulk transfer, how a transfer ended and which port was lost. Focus never
// rests on Close unless the user put it there.

#include <QElapsedTimer>
#include <QObject>

#include "transfers/Transfers.h"

class QWidget;

namespace ws {
class Session;
}

namespace ws::ui {

class CommandGate;
class StatusLine;
class TransferCommands;
struct FormWidgets;

class Feedback : public QObject {
  Q_OBJECT

 public:
  // The window must delete it before its widgets: focus moves while they go.
  Feedback(const FormWidgets& widgets, Session& session, const CommandGate& gate, StatusLine& status,
           const TransferCommands& transfers, QWidget& window);

 private:
  void SetTips();
  void ReportArrivals();
  void ReportTransfers();

  const FormWidgets& w_;
  Session& session_;
  const CommandGate& gate_;
  StatusLine& status_;
  const TransferCommands& transfers_;
  QWidget& window_;
  QElapsedTimer bulkClock_;  // since the running bulk transfer started
  BulkTransfer timedTransfer_ = BulkTransfer::None;
  std::uint64_t repeatedBefore_ = 0;  // dumps the queue had sent again when it started
  QString notice_;  // what the run under way said about how it goes
  // A Get All resumed after it stopped is still one Get All: the time of its parts before the
  // running one, and whether one of them brought the global settings.
  qint64 getAllEarlierMs_ = 0;
  bool getAllGlobals_ = false;
};

}  // namespace ws::ui
