#pragma once
// The application's one settings store: the window's choices that survive a run (switches,
// recent files, MIDI timings), the flavour and the ports (app/Settings.h). Tests point the store at
// a file of their own before a window is made.

#include <QSettings>
#include <QString>

namespace ws::ui {

// The settings store every window reads and writes its choices through.
QSettings& Preferences();
// From now on the choices live in `iniFile` (tests).
void UsePreferencesFile(const QString& iniFile);

}  // namespace ws::ui
