/*
 * Puts command reports and the state of transfers on one label. Text reaches the label through
 * Show, which cuts it to the room and marks the line as holding a report. ShowTransferState runs
 * at each change of the gate and marks the line as its own again after calling Show.
 */
#include "ui/shell/StatusReports.h"

#include <QLabel>
#include <QTextLayout>

#include <cmath>

#include "sysex/SysEx.h"
#include "transfers/Transfers.h"
#include "ui/common/CommandGate.h"
#include "ui/common/ProblemBox.h"

namespace ws::ui {
namespace {

// The text as it fits a room of `width` by `height`: the last line that fits cut with "…" when
// the rest does not. Lines are counted whole pixels high, as the label lays them out.
QString FitToRoom(const QString& text, const QFont& font, int width, int height) {
  QTextLayout layout(text, font);
  QTextOption wrap;
  wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);  // as the label wraps
  layout.setTextOption(wrap);
  layout.beginLayout();
  int lastStart = 0;
  int used = 0;
  bool fits = true;
  for (int n = 0;; ++n) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    used += static_cast<int>(std::ceil(line.height()));
    // The first line is let through even when it is taller than the room, so there is always a
    // line to cut. With a height of 30 and lines of 14.2, each counts as 15: two fit, the third
    // makes 45 and ends the loop with lastStart at the second.
    if (n > 0 && used > height) {
      fits = false;
      break;
    }
    lastStart = line.textStart();
  }
  layout.endLayout();
  if (fits) return text;
  return text.left(lastStart) + QFontMetrics(font).elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

}  // namespace

StatusReports::StatusReports(QLabel& line, const CommandGate& gate, const Transfers& transfers, QWidget& window)
    : QObject(&window), line_(line), gate_(gate), transfers_(transfers), window_(window) {
  connect(&gate_, &CommandGate::changed, this, &StatusReports::ShowTransferState);
}

void StatusReports::Show(const QString& text) {
  const QString shown = FitToRoom(text, line_.font(), line_.contentsRect().width(), line_.contentsRect().height());
  line_.setText(shown);
  line_.setToolTip(shown == text ? QString() : text);
  showsTransfer_ = false;
}

void StatusReports::ShowError(const QString& text) {
  // The line takes only the text before the first line break; the box has it all.
  Show(text.section(QLatin1Char('\n'), 0, 0));
  ShowProblem(&window_, {.icon = QMessageBox::Critical, .title = QStringLiteral("Error"), .text = text,
                         .name = QStringLiteral("ErrorBox")});
}

void StatusReports::ShowTransferState() {
  QString state = gate_.WhyNot();
  // The gate's reason comes first; a stalled Get All is reported only when nothing holds the
  // commands.
  if (state.isEmpty() && transfers_.GetAllStatus() == GetAllState::Stalled) {
    state = QStringLiteral("Get All stopped at program %1; the programs before it were received. "
                           "Resume asks again from there.")
                .arg(ProgramOfSlot(transfers_.GetAllCursor()));
  }
  // With no state to show, a command's report stays on the line; only a transfer text is cleared.
  if (!state.isEmpty() || showsTransfer_) {
    Show(state);
    // Must follow Show, which resets the flag.
    showsTransfer_ = !state.isEmpty();
  }
}

}  // namespace ws::ui
