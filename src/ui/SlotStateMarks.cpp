/*
 * Turns a slot's transfer state into what an item view asks for: a round icon for the decoration
 * role and a sentence for the tooltip role. SlotStateData chooses between the two and answers None
 * with an empty value before either is looked up.
 */
#include "ui/SlotStateMarks.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

namespace ws::ui {
namespace {

// The 8-pixel circle starts at 2, which leaves a margin for the outline's width and its smoothed
// edge.
QIcon Mark(QColor colour, bool hollow) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour.darker(130), 1.5));
  painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(colour));
  painter.drawEllipse(QRectF(2, 2, 8, 8));
  return QIcon(pixmap);
}

const QIcon& MarkOf(SlotState state) {
  // Green: the synthesizer holds what the slot holds; amber: it held something else; red: a
  // write that did not land; hollow grey: nothing arrived.
  static const std::array<QIcon, 7> marks = {
      QIcon(),
      Mark(QColor(0x4c, 0xaf, 0x50), false),  // Received
      Mark(QColor(0xff, 0xa0, 0x00), false),  // ReceivedChanged
      Mark(QColor(0x42, 0x85, 0xf4), false),  // Sent
      Mark(QColor(0x1b, 0x7e, 0x2f), false),  // Verified
      Mark(QColor(0xe5, 0x39, 0x35), false),  // Differs
      Mark(QColor(0x90, 0x90, 0x90), true),   // Missing
  };
  return marks[static_cast<std::size_t>(state)];
}

}  // namespace

QString SlotStateText(SlotState state) {
  switch (state) {
    case SlotState::None: break;
    case SlotState::Received: return QStringLiteral("Received from the synthesizer; it matched what the slot held");
    case SlotState::ReceivedChanged:
      return QStringLiteral("Received from the synthesizer; it differed from what the slot held, so the name may no longer fit");
    case SlotState::Sent: return QStringLiteral("Sent to the synthesizer");
    case SlotState::Verified: return QStringLiteral("Sent and read back: the synthesizer holds what was sent");
    case SlotState::Differs: return QStringLiteral("Sent and read back: the synthesizer holds something else");
    case SlotState::Missing: return QStringLiteral("Missing: asked for, but it did not arrive (Get Missing fetches it)");
  }
  // Reached by None, which yields an empty string.
  return {};
}

QVariant SlotStateData(SlotState state, int role) {
  if (state == SlotState::None) return {};
  if (role == Qt::DecorationRole) return MarkOf(state);
  if (role == Qt::ToolTipRole) return SlotStateText(state);
  return {};
}

}  // namespace ws::ui
