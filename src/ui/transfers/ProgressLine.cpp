#include "ui/transfers/ProgressLine.h"

#include <QProgressBar>

#include <algorithm>

#include "midi/Dispatcher.h"
#include "transfers/BackedUpSetAll.h"
#include "transfers/Transfers.h"

namespace ws::ui {

ProgressLine::ProgressLine(QProgressBar& bar, Transfers& transfers, Dispatcher& dispatcher, const BackedUpSetAll& setAll,
                           QObject* parent)
    : QObject(parent), bar_(bar), transfers_(transfers), setAll_(setAll) {
  connect(&transfers_, &Transfers::progressChanged, &bar_, &QProgressBar::setValue);
  connect(&dispatcher, &Dispatcher::programArrived, &bar_, &QProgressBar::setValue);
  connect(&transfers_, &Transfers::stateChanged, this, &ProgressLine::Follow);
  // A Set All's verify begins without a change of state: its first progress tells.
  connect(&transfers_, &Transfers::progressChanged, this, [this](int done) {
    Follow();
    if (words_.Phase() != TransferPhase::None) Show(done);
  });
}

void ProgressLine::Follow() {
  const SetAllSteps steps{setAll_.BacksUp(), setAll_.Verifies(), setAll_.ReadsFirst(), setAll_.ChangedOnly()};
  TransferPhase phase = TransferPhase::None;
  switch (transfers_.Running()) {
    case BulkTransfer::GetAll: phase = TransferPhase::GetAll; break;
    case BulkTransfer::Backup: phase = setAll_.BackingUp() ? TransferPhase::Backup : TransferPhase::None; break;
    case BulkTransfer::SetAll: phase = transfers_.Verifying() ? TransferPhase::Verify : TransferPhase::Write; break;
    case BulkTransfer::Verify:
    case BulkTransfer::None: break;
  }
  if (phase == words_.Phase()) return;
  words_.Begin(phase, steps);
  bar_.setTextVisible(phase != TransferPhase::None);
  // A phase starts from nothing, whatever the bar showed of the one before.
  if (phase != TransferPhase::None) Show(0);
}

void ProgressLine::Show(int done) {
  // The bar runs to 400; the words count the programs the run handles (Set Changed: a few).
  const int total = transfers_.ProgressTotal();
  bar_.setFormat(words_.Text(done * total / std::max(1, bar_.maximum()), total, transfers_.Clock().Now()));
}

}  // namespace ws::ui
