/*
 * Hands the command line to RunWaystation and returns its exit code.
 */
#include "app/Startup.h"

int main(int argc, char** argv) { return ws::app::RunWaystation(argc, argv); }
