#pragma once
// Choices of the window that survive a run (switches, recent files, MIDI timings). They live in
// the application's settings file, next to the flavour and the ports; tests point the store at a
// file of their own before a window is made.

#include <QSettings>
#include <QString>

namespace ws::ui {

// The settings store every window reads and writes its choices through.
QSettings& Preferences();
// From now on the choices live in `iniFile` (tests).
void UsePreferencesFile(const QString& iniFile);

}  // namespace ws::ui
