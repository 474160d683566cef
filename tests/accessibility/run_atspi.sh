#!/bin/sh
# Runs an AT-SPI2 client script against a program as a screen reader meets it: a fresh Xvfb,
# DISPLAY exported before the private session bus starts (the bus launcher then publishes the
# accessibility bus on the root window), and the script under dbus-run-session with the system
# Python, where python3-pyatspi lives. Usage: run_atspi.sh SCRIPT PROGRAM [ARGUMENT...]; the
# script is given the program and its arguments.
set -eu
script=$1
shift
work=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1))
    if [ "$i" -gt 100 ]; then
        echo "run_atspi: Xvfb did not start" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY
# Assistive technology is asked for by the status the script sets, not by the environment.
unset VELBRANT_ACCESSIBILITY AT_SPI_BUS_ADDRESS
dbus-run-session -- /usr/bin/python3 "$script" "$@"
