#pragma once
// Under X11 the platform plugin gives up for good (the program aborts) when its first
// connection to the display fails. A loaded X server can refuse one now and then, and a
// session's X server may still be coming up; the start waits for the display instead. X11:
// linux/DisplayWait.cpp; Windows has no display to wait for (windows/DisplayWait.cpp).

#include <chrono>

namespace ws {

// True when the program will talk to an X display (DISPLAY set, no Wayland session, no other
// platform asked for in the environment or by -platform) and it accepted no connection within
// `patience`; false otherwise.
bool DisplayStaysAway(int argc, char** argv, std::chrono::milliseconds patience);

// While it lives, a refused display connection during the application's construction (the
// platform plugin reports it and then aborts) starts the program again from the top, at most
// three times, with the arguments it was given; after that the abort goes ahead.
class RestartOnRefusedDisplay {
 public:
  RestartOnRefusedDisplay(int argc, char** argv);
  ~RestartOnRefusedDisplay();
  RestartOnRefusedDisplay(const RestartOnRefusedDisplay&) = delete;
  RestartOnRefusedDisplay& operator=(const RestartOnRefusedDisplay&) = delete;
};

}  // namespace ws
