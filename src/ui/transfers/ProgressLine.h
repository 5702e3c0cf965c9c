#pragma once
// Puts ProgressWords on the window's progress bar: the phase and its n of m, how far, the time
// left; the bar shows no text while nothing runs. A Set All's backup and verify are phases of it
// as the Set All was started (BackedUpSetAll); a single write's verify or backup shows none.
// The bar's one writer: how far a run is, or the program a single Get brought.

#include <QObject>

#include "ui/transfers/ProgressWords.h"

class QProgressBar;

namespace ws {
class BackedUpSetAll;
class Dispatcher;
class Transfers;
}  // namespace ws

namespace ws::ui {

class ProgressLine : public QObject {
  Q_OBJECT

 public:
  ProgressLine(QProgressBar& bar, Transfers& transfers, Dispatcher& dispatcher, const BackedUpSetAll& setAll,
               QObject* parent = nullptr);

 private:
  void Follow();
  void Show(int done);

  QProgressBar& bar_;
  Transfers& transfers_;
  const BackedUpSetAll& setAll_;
  ProgressWords words_;
};

}  // namespace ws::ui
