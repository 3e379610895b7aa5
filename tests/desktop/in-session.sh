#!/usr/bin/env bash
# Runs a command inside xvfb-run with openbox managing the display's windows, as a desktop
# user has it, and ends with the command's status.
# Usage: in-session.sh COMMAND [ARGUMENT...]
set -u
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null' EXIT
# The manager announces itself on the root window once it manages new windows.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
