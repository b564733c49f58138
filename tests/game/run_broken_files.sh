#!/usr/bin/env bash
# The game started as a new player would, from a copy of the resource folder
# with one file missing, cut short or replaced by random bytes (a table of
# cases). A file it cannot do without ends the start with status 1 and one
# line on standard error naming the file; a sound it cannot read is one line,
# and the game plays on until Escape ends it with status 0.
# Usage: run_broken_files.sh PROGRAM RESOURCES
set -u
program=$1
resources=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  sed 's/^/  err: /' "$work/run/err.txt" 2>/dev/null | head -5
  failures=$((failures + 1))
}
source "$(dirname "$0")/../app/programtools.sh"

# A fresh run folder holding a copy of the resources; sound goes to a wave
# file, as on a machine with a device.
prepare() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp -r "$resources" "$work/run/resources"
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$work/run/mix.wav" >"$work/run/alsoft.conf"
}

# The program in the run folder; its standard error goes to err.txt.
launch() {
  (cd "$work/run" && exec env ALSOFT_CONF="$work/run/alsoft.conf" \
     ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "$program" >/dev/null 2>"$work/run/err.txt") &
  pid=$!
}

# Ends a program that plays on with Escape, once its window shows (60 s).
escape() {
  local window=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$pid" --class MopraScreen 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
  [ -n "$window" ] || return
  sleep 1
  xdotool windowfocus --sync "$window" key Escape
}

# case STATUS LINE CHANGE: the change (a shell command run in the run
# folder) must end the program with STATUS and exactly one line on standard
# error, which must hold LINE.
case_of() {
  local want=$1 line=$2 change=$3
  prepare
  (cd "$work/run" && eval "$change")
  launch
  [ "$want" -eq 0 ] && escape
  finish
  local lines
  lines=$(wc -l <"$work/run/err.txt")
  if [ "$status" -ne "$want" ]; then
    fail "$change: status $status, not $want"
  elif [ "$lines" -ne 1 ] || ! grep -qF -- "$line" "$work/run/err.txt"; then
    fail "$change: $lines lines on standard error, wanted one holding '$line'"
  else
    echo "ok: $change: status $status, $(cat "$work/run/err.txt")"
  fi
}

g=resources/graphics
case_of 1 "$g/nivra.html: not found" "rm $g/nivra.html"
case_of 1 "$g/nivra.html: " "head -c 300 $resources/graphics/nivra.html >$g/nivra.html"
case_of 1 "$g/nivra.html: " "head -c 2000 /dev/urandom >$g/nivra.html"
case_of 1 "$g/ui.html: not found" "rm $g/ui.html"
case_of 1 "resources/fonts/arial.ttf: not found" "rm resources/fonts/arial.ttf"
case_of 1 "$g/tile_nivra.png: " "head -c 5000 /dev/urandom >$g/tile_nivra.png"
case_of 1 "$g/tile_nivra.png: " "head -c 40000 $resources/graphics/tile_nivra.png >$g/tile_nivra.png"
case_of 1 "$g/nivra_model.fbx: " "head -c 50000 /dev/urandom >$g/nivra_model.fbx"
case_of 1 "resources/mopra.ini: " "rm resources/mopra.ini"
case_of 1 "$work/run/resources (the game starts in the folder that holds resources/)" "rm -rf resources"
case_of 0 "resources/sounds/minigun.mp3: " "head -c 10000 /dev/urandom >resources/sounds/minigun.mp3"

echo "broken files: $failures failed"
[ "$failures" -eq 0 ]
