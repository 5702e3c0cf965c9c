#pragma once
// The window's theme: the platform's own colours (System), or a light or a dark palette of the
// program's own on its style. Whatever the program paints in a colour of its own takes it from a
// light/dark pair, picked for the palette it paints on, so neither theme leaves text unreadable.

#include <QColor>
#include <QMetaType>
#include <QPalette>
#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace ws::ui {

enum class Theme { System, Light, Dark };

// The settings key of the chosen theme: "system", "light" or "dark".
inline constexpr const char* kThemeKey = "window/theme";

// "System", "Light", "Dark": what the window's choice shows.
QString ThemeCaption(Theme theme);

// A colour of the program's own, one for a light palette and one for a dark one.
struct ColourPair {
  QColor light;
  QColor dark;
};

// A palette whose window is darker than its text.
bool IsDark(const QPalette& palette);
QColor Pick(const ColourPair& pair, const QPalette& palette);

QPalette LightPalette();
QPalette DarkPalette();

// The theme in the settings store; System when none or an unknown one is stored.
Theme StoredTheme();
void StoreTheme(Theme theme);
// Gives the application the theme's palette; every widget repaints in it.
void ApplyTheme(Theme theme);

// Keeps the text of `widget` (WindowText and Text) in the pair's colour for whichever palette
// it is given from now on, greyed halfway while disabled.
void KeepTextColour(QWidget* widget, const ColourPair& pair);

// Runs `then` once the palette of `watched` has changed (another theme) and every widget has
// taken it, for as long as `context` lives; `watched` is a widget whose palette nothing but the
// theme sets, and lives as long.
void AfterThemeChange(QWidget* watched, QObject* context, std::function<void()> then);

}  // namespace ws::ui

Q_DECLARE_METATYPE(ws::ui::ColourPair)
