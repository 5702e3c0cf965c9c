#pragma once
// The status line under the progress bar: how a command ended, or why commands wait. A report
// too long for the line's room is cut with "…" and whole in its tooltip. While a transfer runs the
// line says what it holds, and how a Get All stopped once it has; when neither holds any more it
// clears, unless it reports something else since.

#include <QObject>

#include "ui/common/StatusLine.h"

class QLabel;
class QWidget;

namespace ws {
class Transfers;
}

namespace ws::ui {

class CommandGate;

class StatusReports : public QObject, public StatusLine {
  Q_OBJECT

 public:
  // Error boxes open over `window`.
  StatusReports(QLabel& line, const CommandGate& gate, const Transfers& transfers, QWidget& window);

  void Show(const QString& text) override;
  void ShowError(const QString& text) override;

 private:
  void ShowTransferState();

  QLabel& line_;
  const CommandGate& gate_;
  const Transfers& transfers_;
  QWidget& window_;
  bool showsTransfer_ = false;  // the line shows the transfer state, not a report
};

}  // namespace ws::ui
