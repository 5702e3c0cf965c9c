/*
 * Polls the X server until it takes a connection, and if Qt is still refused one later, replaces
 * the process with a new run of the same executable. The message handler and the guard object that
 * installs it share the file's globals: the saved arguments, the previous handler and the refusal
 * flag. Only the attempt count outlives a restart, in the environment.
 */
#include "platform/DisplayWait.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ws {
namespace {

// The first platform option on the command line decides, then QT_QPA_PLATFORM, then the session's
// variables; an option with no value after it counts as not X11.
bool UsesX11(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray argument(argv[i]);
    if (argument == "-platform" || argument == "--platform") return i + 1 < argc && QByteArray(argv[i + 1]).startsWith("xcb");
  }
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) return platform.startsWith("xcb");
  return !qgetenv("DISPLAY").isEmpty() && qgetenv("WAYLAND_DISPLAY").isEmpty();
}

bool DisplayAnswers() {
  // xcb_connect returns an object even on failure, which must be disconnected too.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

}  // namespace

bool DisplayStaysAway(int argc, char** argv, std::chrono::milliseconds patience) {
  if (!UsesX11(argc, argv) || qgetenv("DISPLAY").isEmpty()) return false;
  const auto end = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (DisplayAnswers()) return false;
    // Checked after a try, so even zero patience makes one attempt.
    if (std::chrono::steady_clock::now() >= end) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

namespace {

constexpr const char* kAttemptVariable = "WAYSTATION_DISPLAY_ATTEMPT";
constexpr int kMaxAttempts = 3;

// Copies: the application takes its own options out of argv while it is being made.
std::vector<std::string>& StartArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}
QtMessageHandler previousHandler = nullptr;
bool displayRefused = false;

void RestartFromTheTop() {
  // Unset reads as 0, so counts 0, 1 and 2 restart and 3 returns to the abort.
  const int attempt = qEnvironmentVariableIntValue(kAttemptVariable);
  if (attempt >= kMaxAttempts) return;
  qputenv(kAttemptVariable, QByteArray::number(attempt + 1));
  std::vector<char*> argv;
  for (std::string& a : StartArguments()) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  execv("/proc/self/exe", argv.data());  // returns only when it failed: the abort goes ahead
}

void Forward(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousHandler) {
    previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

void WatchForRefusal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.contains(QLatin1String("could not connect to display"))) displayRefused = true;
  if (type == QtFatalMsg && displayRefused) {
    // Passed on as a warning first, since a previous handler may end the program on a fatal
    // message before the restart; if execv fails, the text goes out again as fatal.
    Forward(QtWarningMsg, context, text);
    RestartFromTheTop();
  }
  Forward(type, context, text);
}

}  // namespace

RestartOnRefusedDisplay::RestartOnRefusedDisplay(int argc, char** argv) {
  StartArguments().assign(argv, argv + argc);
  displayRefused = false;
  // Installed last, so the handler finds the arguments saved and the flag cleared.
  previousHandler = qInstallMessageHandler(&WatchForRefusal);
}

RestartOnRefusedDisplay::~RestartOnRefusedDisplay() {
  qInstallMessageHandler(previousHandler);
  qunsetenv(kAttemptVariable);  // a later start of another program begins counting afresh
}

}  // namespace ws
