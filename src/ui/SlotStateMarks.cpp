#include "ui/SlotStateMarks.h"

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <array>

#include "ui/Theme.h"

namespace ws::ui {
namespace {

// The outline sets the mark off from the row: darker than its colour on a light list, lighter on
// a dark one.
QIcon Mark(QColor colour, bool hollow, bool dark) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(dark ? colour.lighter(125) : colour.darker(130), 1.5));
  painter.setBrush(hollow ? QBrush(Qt::NoBrush) : QBrush(colour));
  painter.drawEllipse(QRectF(2, 2, 8, 8));
  return QIcon(pixmap);
}

// Green: the synthesizer holds what the slot holds; amber: it held something else; blue: sent;
// red: a write that did not land; hollow grey: nothing arrived.
const std::array<ColourPair, 7> kMarkColours = {{
    {},
    {QColor(0x4c, 0xaf, 0x50), QColor(0x8b, 0xd4, 0x8e)},  // Received
    {QColor(0xff, 0xa0, 0x00), QColor(0xff, 0xbf, 0x4d)},  // ReceivedChanged
    {QColor(0x42, 0x85, 0xf4), QColor(0x7c, 0xae, 0xff)},  // Sent
    {QColor(0x1b, 0x7e, 0x2f), QColor(0x3c, 0xc8, 0x5c)},  // Verified
    {QColor(0xe5, 0x39, 0x35), QColor(0xff, 0x70, 0x6b)},  // Differs
    {QColor(0x90, 0x90, 0x90), QColor(0xb0, 0xb0, 0xb0)},  // Missing
}};

const QIcon& MarkOf(SlotState state, bool dark) {
  static const auto marks = [] {
    std::array<std::array<QIcon, 7>, 2> made;
    for (std::size_t i = 1; i < kMarkColours.size(); ++i) {
      const bool hollow = static_cast<SlotState>(i) == SlotState::Missing;
      made[0][i] = Mark(kMarkColours[i].light, hollow, false);
      made[1][i] = Mark(kMarkColours[i].dark, hollow, true);
    }
    return made;
  }();
  return marks[dark ? 1 : 0][static_cast<std::size_t>(state)];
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

QVariant SlotStateData(SlotState state, int role, const QPalette& palette) {
  if (state == SlotState::None) return {};
  if (role == Qt::DecorationRole) return MarkOf(state, IsDark(palette));
  if (role == Qt::ToolTipRole) return SlotStateText(state);
  return {};
}

}  // namespace ws::ui
