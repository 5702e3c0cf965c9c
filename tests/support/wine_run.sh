#!/bin/sh
# Runs a test program of the Windows build under Wine: wine_run.sh WINE PROGRAM ARGS... Wine hands
# no QT_* variable on to the program, so the platform the test asks for goes as its argument.
wine=$1
program=$2
shift 2
if [ -n "${QT_QPA_PLATFORM:-}" ]; then set -- -platform "$QT_QPA_PLATFORM" "$@"; fi
exec "$wine" "$program" "$@"
