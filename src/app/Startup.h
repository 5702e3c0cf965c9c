#pragma once
// The program entry: version, flavour, splash while the main window is built, the window's run,
// and the error box for an exception that escapes.

#include <QApplication>
#include <QStringList>

#include <optional>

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
std::optional<int> FlavourOption(const QStringList& arguments, QString& error);

// The option if given, else the stored setting, else the user's answer to the question (stored).
// -1 when the question is closed unanswered.
int ChooseFlavour(std::optional<int> option, AppSettings& settings);

// The whole start-up sequence; returns the exit code.
int RunWaystation(int argc, char** argv);

}  // namespace ws::app
