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

# The program in the run folder, with the environment assignments given;
# its standard error goes to err.txt.
launch() {
  (cd "$work/run" && exec env ALSOFT_CONF="$work/run/alsoft.conf" \
     ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 "$@" "$program" >/dev/null 2>"$work/run/err.txt") &
  pid=$!
}

# Ends a program that plays on with Escape, once its window shows (60 s);
# title is the window's title, as a window list shows it.
escape() {
  local window=""
  title=""
  for _ in $(seq 600); do
    window=$(xdotool search --onlyvisible --pid "$pid" --class MopraScreen 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
  [ -n "$window" ] || return
  title=$(xdotool getwindowname "$window")
  sleep 1
  xdotool windowfocus --sync "$window" key Escape
}

# case STATUS LINE CHANGE [ENV...]: the change (a shell command run in the
# run folder) must end the program, started with the environment
# assignments given, with STATUS and exactly one line on standard error,
# which must hold LINE. A program that plays on shows the engine's title.
case_of() {
  local want=$1 line=$2 change=$3
  shift 3
  prepare
  (cd "$work/run" && eval "$change")
  launch "$@"
  title=""
  [ "$want" -eq 0 ] && escape
  finish
  local lines
  lines=$(wc -l <"$work/run/err.txt")
  if [ "$status" -ne "$want" ]; then
    fail "$change $*: status $status, not $want"
  elif [ "$lines" -ne 1 ] || ! grep -qF -- "$line" "$work/run/err.txt"; then
    fail "$change $*: $lines lines on standard error, wanted one holding '$line'"
  elif [ "$want" -eq 0 ] && [ "$title" != "Mopra Engine" ]; then
    fail "$change $*: the window is titled '$title'"
  else
    echo "ok: $change $*: status $status, $(cat "$work/run/err.txt")"
  fi
}

# damage_png FILE OFFSET COUNT [crc]: COUNT bytes of the picture's first
# image data chunk inverted from OFFSET on; with "crc" the chunk's CRC is
# made right again, so that only the compressed pixels are wrong.
damage_png() {
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys, zlib
path, offset, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytearray(open(path, "rb").read())
at = data.find(b"IDAT")
length = struct.unpack(">I", data[at - 4:at])[0]
for i in range(at + 4 + offset, at + 4 + offset + count):
    data[i] ^= 0xFF
if len(sys.argv) > 4:
    data[at + 4 + length:at + 8 + length] = struct.pack(">I", zlib.crc32(data[at:at + 4 + length]))
open(path, "wb").write(data)
PY
}
# set_key KEY VALUE: the key's line of the settings file.
set_key() {
  sed -i "s/^$1=.*/$1=$2/" resources/mopra.ini
}
# Empty ALSA settings: the library finds no device, on any machine.
: >"$work/asound.conf"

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
# Pictures are decoded whole; the suit heads are models the game needs.
case_of 1 "$g/cards_sprites.png: " "damage_png $g/cards_sprites.png 2000 400"
case_of 1 "$g/tile_nivra.png: " "damage_png $g/tile_nivra.png 300 64 crc"
case_of 1 "$g/heart_head.fbx: " "head -c 20000 /dev/urandom >$g/heart_head.fbx"
# A model cut inside its last section: the block it leaves open says so.
case_of 1 "$g/justcard.fbx: the file ends inside \"Takes:\"" "head -c -3 $resources/graphics/justcard.fbx >$g/justcard.fbx"
case_of 1 "$g/nivra_run.fbx: the file ends inside \"Connections:\"" \
  "head -c \$((\$(wc -c <$resources/graphics/nivra_run.fbx) * 95 / 100)) $resources/graphics/nivra_run.fbx >$g/nivra_run.fbx"
# What a page names is there; a page written with HTML's open tags names
# the element left open.
case_of 1 "$g/gone.png: not found (nivra.html names it)" \
  "sed -i 's#<body>#<body><img src=\"gone.png\"/>#' $g/nivra.html"
case_of 1 "$g/gone.png: not found (ui.html names it)" \
  "sed -i 's#^\\.bar {#.bar { background-image: url(gone.png);#' $g/ui.html"
case_of 1 "$g/gone.css: not found (victory.html names it)" \
  "sed -i 's#<head>#<head><link rel=\"stylesheet\" href=\"gone.css\"/>#' $g/victory.html"
case_of 1 "<img> of line 16 is not closed" \
  "sed -i 's#<body>#<body><img src=\"mopra_logo.png\">#' $g/nivra.html"
# Window settings the screen cannot show: one line, the default is used; a
# window that cannot be made: one line, status 1.
case_of 0 "resources/mopra.ini: resolutionx=-640 is not a width" "set_key resolutionx -640"
case_of 0 "resources/mopra.ini: resolutiony=0 is not a height" "set_key resolutiony 0"
case_of 0 "resources/mopra.ini: resolutionx=100000 is not a width" "set_key resolutionx 100000"
case_of 0 "resources/mopra.ini: positionx=-100000 is not a place" "set_key positionx -100000"
case_of 1 "the window of 640 x 480 at (0, 0) could not be made" "true" DISPLAY=:93
# No sound device: one line of the game's, none of ALSA's.
case_of 0 "no sound device could be opened" "true" ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH="$work/asound.conf"

echo "broken files: $failures failed"
[ "$failures" -eq 0 ]
