#pragma once
// How the program list shows a slot's state from the last transfer: a small coloured mark in
// the first column and a sentence in its tooltip.

#include <QPalette>
#include <QVariant>

#include "transfers/SlotStates.h"

namespace ws::ui {

// A sentence for the tooltip: "Received from the synthesizer; it matched what the slot held".
QString SlotStateText(SlotState state);

// Qt::DecorationRole (the mark, for a list in `palette`) or Qt::ToolTipRole (the sentence); an
// empty value for None.
QVariant SlotStateData(SlotState state, int role, const QPalette& palette);

}  // namespace ws::ui
