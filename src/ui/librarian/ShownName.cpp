/*
 * Resolves a program to a text and a flag saying whether its own name or its sound supplied that
 * text, and gives labels, fonts, colours and tooltips one shared way to show the difference.
 */
#include "ui/librarian/ShownName.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include "explore/Describe.h"

namespace ws::ui {

ShownName NameToShow(const AStation& program) {
  // Describe runs only when this comes back empty.
  const std::string own = ProgramName(program);
  if (!own.empty()) return {QString::fromStdString(own), false};
  return {QString::fromStdString(explore::Describe(program).name), true};
}

QString NameOrSuggestion(const AStation& program) {
  const ShownName shown = NameToShow(program);
  return shown.suggested ? QStringLiteral("%1 (suggested name)").arg(shown.text) : shown.text;
}

void MarkSuggested(QFont& font) { font.setItalic(true); }

QColor SuggestedColour(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

QString SuggestedDescription(const QString& suggestion) {
  return QStringLiteral("Suggested name, not stored: %1. \"Name from sound\" keeps it.").arg(suggestion);
}

}  // namespace ws::ui
