#pragma once
// The name the window shows for a program: its own, or, while it has none, the name its sound
// suggests (explore/Describe), marked as a suggestion and never stored until the user takes it.

#include <QString>

#include "model/AStation.h"

class QFont;
class QPalette;
class QColor;

namespace ws::ui {

struct ShownName {
  QString text;
  bool suggested = false;  // the program has no name: `text` is what its sound suggests
};

ShownName NameToShow(const AStation& program);
// The name, or the suggestion with what it is said ("Slow Pulse Pad (suggested name)"), for
// labels and titles that cannot be styled.
QString NameOrSuggestion(const AStation& program);

// How a suggestion looks wherever a name is shown: in italics and in the placeholder colour.
void MarkSuggested(QFont& font);
QColor SuggestedColour(const QPalette& palette);
// What a screen reader and a tooltip say of a suggestion.
QString SuggestedDescription(const QString& suggestion);

}  // namespace ws::ui
