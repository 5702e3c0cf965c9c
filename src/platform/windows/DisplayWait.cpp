// Windows draws through its own window system, which is there whenever a program can start:
// nothing to wait for, and nothing refuses the first connection.

#include "platform/DisplayWait.h"

namespace ws {

bool DisplayStaysAway(int, char**, std::chrono::milliseconds) { return false; }

RestartOnRefusedDisplay::RestartOnRefusedDisplay(int, char**) {}
RestartOnRefusedDisplay::~RestartOnRefusedDisplay() = default;

}  // namespace ws
