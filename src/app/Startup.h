#pragma once
// The program entry: the command line, version, flavour, splash while the main window is built,
// the window's run, and the error box for an exception that escapes.

#include <QApplication>
#include <QStringList>

#include <optional>

#include "model/Flavour.h"

namespace ws::app {

class AppSettings;

// Shows an escaping exception in the standard error box instead of ending the program.
class WaystationApplication : public QApplication {
 public:
  WaystationApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

void ShowException(const QString& message);

// `--flavour a|k` (or `--flavour=a`): the flavour for this run; nothing when absent. Sets `error`
// for a value that is neither.
std::optional<Flavour> FlavourOption(const QStringList& arguments, QString& error);

// The window's command line, after the toolkit has taken its own options out.
struct StartupOptions {
  std::optional<Flavour> flavour;
  QString file;   // FILE: a library (.asa), program (.vxp) or SysEx file (.syx) to open
  QString error;  // one line; empty when the command line is fine
};
StartupOptions ParseStartupOptions(const QStringList& arguments);

// `--help` or `--version` anywhere before a lone `--`: the text to print and exit with, which
// needs no display. Empty when neither is asked for.
QString HelpOrVersionText(const QStringList& arguments);

// The name the desktop knows the program by: its desktop entry, icon and metainfo file.
inline constexpr const char* kDesktopId = "org.waystation.Waystation";
// Tells the desktop which entry the windows belong to.
void SetDesktopEntry();
// Gives the windows the program's icon in every size the menus use. Reading its eight pictures
// takes as long as painting the main window: the window is painted first and takes the icon a
// moment later (a question asked before it takes it at once).
void SetProgramIcon();

// The option if given, else the stored setting, else the user's answer to the question (stored).
// Nothing when the question is closed unanswered.
std::optional<Flavour> ChooseFlavour(std::optional<Flavour> option, AppSettings& settings);

// The whole start-up sequence; returns the exit code.
int RunWaystation(int argc, char** argv);

}  // namespace ws::app
