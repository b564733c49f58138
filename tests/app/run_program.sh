#!/usr/bin/env bash
# Starts the program as a user would, in a folder of its own with a copy of
# the resource settings, and ends it: with Escape, with the window's close
# box, and with missing, unreadable and garbled settings files. Checks the
# exit status and the log lines of each run.
# Usage: run_program.sh PROGRAM XCLOSEWINDOW RESOURCES
set -u
program=$1
closer=$2
resources=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  [ -f "$work/run/resources/log.log" ] && sed 's/^/  log: /' "$work/run/resources/log.log"
  failures=$((failures + 1))
}

# A fresh working folder; $1 is what becomes resources/mopra.ini.
prepare() {
  rm -rf "$work/run"
  mkdir -p "$work/run/resources"
  case $1 in
    copy) cp "$resources/mopra.ini" "$work/run/resources/mopra.ini" ;;
    missing) ;;
    folder) mkdir "$work/run/resources/mopra.ini" ;;
    garbled) printf '[SCREEN\nisfull\n=\xff\xfe==\n[SOUND]]\ngeneralvolume=abc\n\x00\x01[QUALITY]\n' \
               >"$work/run/resources/mopra.ini" ;;
  esac
}

start() {
  (cd "$work/run" && exec "$program") &
  pid=$!
}

# finish: waits for the program to end and sets status.
source "$(dirname "$0")/programtools.sh"
open_other_window

# The program's window id, once its frame loop runs (at most 30 s): the
# context is made on a temporary window that is destroyed first. Other tests'
# windows of the same class are hidden or belong to other processes.
find_window() {
  window=""
  for _ in $(seq 300); do
    grep -q "Start run" "$work/run/resources/log.log" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  for _ in $(seq 300); do
    window=$(program_window)
    [ -n "$window" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The log holds the given lines in this order (other lines may come between).
expect_lines() {
  local log=$work/run/resources/log.log
  [ -f "$log" ] || { fail "no log file"; return; }
  local line=1 wanted
  for wanted in "$@"; do
    local found
    found=$(tail -n +"$line" "$log" | grep -n -F -- "$wanted" | head -1 | cut -d: -f1)
    if [ -z "$found" ]; then
      fail "log line missing or out of order: '$wanted'"
      return
    fi
    line=$((line + found))
  done
}

startup=("Initializing log" "WINDOWED ScreenX 640 ScreenY 480" "Create main renderer..."
         "Main renderer created" "Graphics initialized" "Start run")

# Escape ends the run: exit kind 2.
prepare copy
start
if find_window; then
  geometry=$(xdotool getwindowgeometry "$window" | grep Geometry)
  [[ $geometry == *640x480* ]] || fail "window geometry: $geometry"
  sleep 0.5
  xdotool windowfocus --sync "$window" key Escape
fi
finish
[ "$status" -eq 0 ] || fail "Escape: exit status $status"
expect_lines "${startup[@]}" "End run" "Main end" "Closing the application ..." "Completed application." \
  "Application Closed after finishing execution"

# The close box ends the run: exit kind 3.
prepare copy
start
if find_window; then
  sleep 0.5
  "$closer" "$window" || fail "the close request was not sent"
fi
finish
[ "$status" -eq 0 ] || fail "close: exit status $status"
expect_lines "${startup[@]}" "End run" "Main end" "Closing the application ..." "Application closed by user." \
  "Application Closed by User Request"

# A missing or unreadable settings file: the start fails cleanly.
for kind in missing folder; do
  prepare $kind
  start
  finish
  [ "$status" -eq 1 ] || fail "$kind settings: exit status $status"
  expect_lines "Unable to open config file: mopra.ini" "Application Init failed!"
done

# A garbled settings file is read as far as it goes; the program starts.
prepare garbled
start
if find_window; then
  "$closer" "$window" || fail "the close request was not sent"
fi
finish
[ "$status" -eq 0 ] || fail "garbled settings: exit status $status"
expect_lines "Graphics initialized" "Application Closed by User Request"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "program runs: 5 passed, 0 failed"
