/*
 * Polls the X server every 100 ms until it accepts a connection or the patience runs out, and does
 * so only when Qt is set to use its xcb platform.
 */
#include "app/DisplayWait.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QtGlobal>

#include <thread>

namespace ws::app {
namespace {

// The first platform option decides, then QT_QPA_PLATFORM, then the display variables.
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
  // xcb_connect does not return null: a failed connection is an object too and must be
  // disconnected.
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
    if (std::chrono::steady_clock::now() >= end) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace ws::app
