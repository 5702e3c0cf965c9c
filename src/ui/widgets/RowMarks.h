#pragma once
// How the program list shows what a slot is to the synthesizer (see transfers/SlotMarks.h): a
// small mark in the colours of the theme before the name, and a sentence in its tooltip.

#include <QPalette>
#include <QVariant>

#include "transfers/SlotMarks.h"

namespace ws::ui {

// "Same as the synthesizer (received 14:02)"; the time with the date when it is not today.
QString RowMarkText(const SlotRelation& relation);

// The mark in a few words, as a screen reader says it after the program's name: "on the
// synthesizer: the same", "on the synthesizer: different", "missing".
QString RowMarkWords(const SlotRelation& relation);

// Qt::DecorationRole (the mark, for a list in `palette`) or Qt::ToolTipRole (the sentence).
QVariant RowMarkData(const SlotRelation& relation, int role, const QPalette& palette);

// What the editor's title adds about the Program Buffer and the synthesizer's current sound:
// "same as the synthesizer's current sound", "differs from the synthesizer's current sound";
// empty while the current sound is not known.
QString BufferRelationText(const SlotRelation& relation);

}  // namespace ws::ui
