#!/usr/bin/env bash
# The game started as a new player would, from a copy of the resource folder
# with one file missing, cut short or replaced by random bytes (a table of
# cases). A file it cannot do without ends the start with status 1 and one
# line on standard error naming the file; a sound it cannot read is one line,
# and the game plays on until Escape ends it with status 0.
# Usage: run_broken_files.sh PROGRAM RESOURCES
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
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
open_other_window
# A start that loads the models of the sanitized build can take minutes on
# a loaded machine: the end is waited for, bounded generously.
finish_seconds=300

# The user the program runs as: empty for the one running this script, or
# the command that starts it as another (see as_reader). The folders, one
# within the other, that the program starts in below the run folder, or
# empty (entered one at a time: their path may be longer than the system
# takes at once).
runner=()
xauth=""
below=""

# A fresh run folder holding a copy of the resources; sound goes to a wave
# file, as on a machine with a device. A program run as another user owns
# the run folder.
prepare() {
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp -r "$resources" "$work/run/resources"
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$work/run/mix.wav" >"$work/run/alsoft.conf"
  [ ${#runner[@]} -eq 0 ] || chown -R 65534:65534 "$work/run"
}

# The program in the run folder (or the folder below it), with the
# environment assignments given; its standard error goes to err.txt.
launch() {
  (cd "$work/run" && for step in ${below//\// }; do cd "$step" || exit; done && exec env ALSOFT_CONF="$work/run/alsoft.conf" \
     ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LSAN_OPTIONS=suppressions="$here/lsan.supp":print_suppressions=0 ${xauth:+XAUTHORITY=$xauth} "$@" "${runner[@]}" \
     "$program" >/dev/null 2>"$work/run/err.txt") &
  pid=$!
}

# as_reader: the launches that follow run as a user whom a folder at mode
# 000 keeps out. Root reads every folder, so as root the program runs as
# nobody (setpriv), with a copy of the display's key it can read. False
# when that cannot be arranged.
as_reader() {
  [ "$(id -u)" -eq 0 ] || return 0
  local drop=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  "${drop[@]}" test -x "$program" 2>/dev/null || return 1
  chmod 755 "$work"
  if [ -n "${XAUTHORITY:-}" ] && [ -r "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$work/xauthority"
    chmod 644 "$work/xauthority"
    xauth="$work/xauthority"
  fi
  runner=("${drop[@]}")
}

# Ends a program that plays on with Escape, once its window shows (at most
# 300 s); title is the window's title, as a window list shows it.
escape() {
  local window="" t0=$SECONDS
  title=""
  while [ $((SECONDS - t0)) -lt 300 ]; do
    window=$(program_window)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || return
    sleep 0.1
  done
  [ -n "$window" ] || return
  title=$(xdotool getwindowname "$window")
  shown=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p;s/^HEIGHT=//p' | paste -sd x)
  sleep "$escape_after"
  xdotool windowfocus --sync "$window" key Escape 2>/dev/null
}
# Seconds from the window's showing to Escape; with early_escape set, Escape
# is pressed so soon in a run that must end with status 1 too, and the run
# must still end with its status and line.
escape_after=1
early_escape=""

# case STATUS LINE CHANGE [ENV...]: the change (a shell command run in the
# run folder) must end the program, started with the environment
# assignments given, with STATUS and exactly one line on standard error,
# which must hold LINE (no line at all when LINE is empty). A program that
# plays on shows the engine's title.
case_of() {
  local want=$1 line=$2 change=$3
  shift 3
  prepare
  (cd "$work/run" && eval "$change")
  launch "$@"
  title=""
  shown=""
  if [ "$want" -eq 0 ]; then
    escape
  elif [ -n "$early_escape" ]; then
    escape_after=0 escape
  fi
  finish
  local lines wanted=1
  lines=$(wc -l <"$work/run/err.txt")
  [ -n "$line" ] || wanted=0
  if [ "$status" -ne "$want" ]; then
    fail "$change $*: status $status, not $want"
  elif [ "$lines" -ne "$wanted" ] || { [ -n "$line" ] && ! grep -qF -- "$line" "$work/run/err.txt"; }; then
    fail "$change $*: $lines lines on standard error, wanted $wanted holding '$line'"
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
# A header that declares 60000 x 60000 pixels.
case_of 1 "$g/tile_nivra.png: image too large" \
  "printf '\\211PNG\\r\\n\\032\\n\\0\\0\\0\\015IHDR\\0\\0\\352\\140\\0\\0\\352\\140\\010\\002\\0\\0\\0\\0\\0\\0\\0' >$g/tile_nivra.png"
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

# The style sheets pages name are read and what they name checked.
link_sheet() {
  sed -i "s#<head>#<head><link rel=\"stylesheet\" href=\"$1\"/>#" $g/victory.html
}
case_of 1 "$g/gone.css: is a folder (victory.html names it)" "mkdir $g/gone.css && link_sheet gone.css"
case_of 1 "$g/noise.css: not a style sheet (byte " \
  "head -c 3000 /dev/urandom >$g/noise.css && link_sheet noise.css"
case_of 1 "$g/gone.png: not found (extra.css names it)" \
  "printf 'div { background-image: url(gone.png); }\\n' >$g/extra.css && link_sheet extra.css"
case_of 1 "$g/gone.css: not found (nivra.html names it)" "sed -i 's#<style>#<style>@import url(gone.css);#' $g/nivra.html"
# A page may start with UTF-8's byte-order mark.
case_of 0 "" "printf '\\357\\273\\277' | cat - $resources/graphics/nivra.html >$g/nivra.html"
# Folders the user cannot read are said so, with the system's reason; the
# sounds' folder is one line and the game plays without them. A run folder
# whose path is too long for the system is one line.
if as_reader; then
  case_of 1 "resources: cannot be read (Permission denied)" "chmod 000 resources"
  case_of 1 "resources/fonts: cannot be read (Permission denied)" "chmod 000 resources/fonts"
  case_of 0 "resources/sounds: cannot be read (Permission denied); playing without its sounds" \
    "chmod 000 resources/sounds"
  runner=()
  xauth=""
else
  echo "skip: the unreadable-folder rows: as root, no user could be arranged whom mode 000 keeps out" \
    "(setpriv to nobody failed, or nobody cannot run $program)"
fi
step=$(printf 'd%.0s' $(seq 200))
below=$(printf "$step/%.0s" $(seq 30))
case_of 1 "characters) is longer than the system allows (File name too long)" \
  "for step in \${below//\\// }; do mkdir \$step && cd \$step; done"
below=""
# Settings are read as INI files are read on Windows: names without regard
# to case, blanks round names and values left out; a value the game cannot
# take is one line naming the file and the key, and its default is used.
ini=resources/mopra.ini
case_of 0 "" "sed -i 's/^resolutionx=.*/resolutionx = 800 /' $ini"
case_of 0 "" "sed -i 's/^\\[SCREEN\\]/[screen]/; s/^isactive=yes/isactive=Yes/' $ini"
case_of 0 "$ini: resolutionx=99999999999 is not a whole number" "set_key resolutionx 99999999999"
case_of 0 "$ini: resolutionx= is not a whole number" "set_key resolutionx ''"
case_of 0 "$ini: generalvolume=loud is not a whole number" \
  "sed -i 's/^\\[SOUND\\]/;\\x00\\n[SOUND]/; s/^generalvolume=.*/generalvolume=loud/' $ini"
case_of 0 "$ini: resolutiony=1 is not a height the screen can show (240 to " "set_key resolutiony 1"
# Settings saved as UTF-16 (Notepad's "Unicode"), read by their mark in
# either byte order: the window is as wide as they say.
utf16() {
  sed -i 's/^resolutionx=.*/resolutionx=800/' $ini
  { printf "$1"; iconv -f UTF-8 -t "$2" $ini; } >$ini.16 && mv $ini.16 $ini
}
for order in '\\377\\376 UTF-16LE' '\\376\\377 UTF-16BE'; do
  case_of 0 "" "utf16 $order"
  [ "$shown" = 800x480 ] || fail "utf16 $order: a window of $shown, not 800x480"
done
# Settings that cannot be read say why, in the system's words.
case_of 1 "$ini: is a folder" "rm $ini && mkdir $ini"
if as_reader; then
  case_of 1 "$ini: cannot be read (Permission denied)" "chmod 000 $ini"
  runner=()
  xauth=""
fi
# A description cut short is refused; a model cut inside its objects names
# the section it ends in; a model that is a folder says so.
case_of 1 "$g/nivra.mopra: invalid json: the text ends before its object is closed" \
  "head -c 146 $resources/graphics/nivra.mopra >$g/nivra.mopra"
case_of 1 "$g/axe.fbx: the file ends inside \"Objects:\" (cut short)" \
  "head -c \$((\$(wc -c <$resources/graphics/axe.fbx) * 60 / 100)) $resources/graphics/axe.fbx >$g/axe.fbx"
case_of 1 "$g/axe.fbx: is a folder" "rm $g/axe.fbx && mkdir $g/axe.fbx"
# A 0 byte inside a page: the line says the page goes on after it.
case_of 1 "$g/nivra.html: a 0 byte at byte 300 (XML allows none), with " \
  "{ head -c 300 $resources/graphics/nivra.html; printf '\\0'; tail -c +301 $resources/graphics/nivra.html; } >$g/nivra.html"

# A model or description that is there but cannot be opened says the
# system's reason; one that is not there is not found, an empty description
# is empty.
case_of 1 "$g/nivra_model.fbx: cannot be read (Too many levels of symbolic links)" \
  "rm $g/nivra_model.fbx && ln -s nivra_model.fbx $g/nivra_model.fbx"
case_of 1 "$g/card.mopra: cannot be read (Too many levels of symbolic links)" \
  "rm $g/card.mopra && ln -s card.mopra $g/card.mopra"
case_of 1 "$g/nivra.mopra: not found" "rm $g/nivra.mopra"
case_of 1 "$g/nivra.mopra: is empty" ": >$g/nivra.mopra"
if as_reader; then
  case_of 1 "$g/nivra_model.fbx: cannot be read (Permission denied)" "chmod 000 $g/nivra_model.fbx"
  case_of 1 "$g/card.mopra: cannot be read (Permission denied)" "chmod 000 $g/card.mopra"
  runner=()
  xauth=""
fi
# A string whose closing quote is lost is refused with its line; so is a
# string holding another control character.
case_of 1 "$g/nivra.mopra: invalid json: line 16: a string is not closed" \
  "sed -i 's/\"nivra_run.fbx\",/\"nivra_run.fbx,/' $g/nivra.mopra"
case_of 1 "$g/card.mopra: invalid json: line 2: a string is not closed" \
  "sed -i 's/\"card_model.fbx\",/\"card_model.fbx,/' $g/card.mopra"
case_of 1 "$g/card.mopra: invalid json: line 6: a string holds the control character 0x09" \
  "sed -i 's/card_walk.fbx/card_\t_walk.fbx/' $g/card.mopra"
# A file where a folder should be: one line; without sounds the game plays.
case_of 0 "resources/sounds: is not a folder; playing without its sounds" "rm -r resources/sounds && : >resources/sounds"
case_of 1 "resources/fonts: is not a folder" "rm -r resources/fonts && : >resources/fonts"
case_of 1 "resources/graphics: is not a folder" "rm -r $g && : >$g"
# Escape as soon as the window shows: the start check has said its line.
early_escape=1
case_of 1 "$g/nivra.mopra: invalid json: line 16: a string is not closed" \
  "sed -i 's/\"nivra_run.fbx\",/\"nivra_run.fbx,/' $g/nivra.mopra"
case_of 1 "$g/spade_head.fbx: no \"Objects\" or \"Connections\" section" ": >$g/spade_head.fbx"
early_escape=""

# An animation entry of a model description without its file.
case_of 1 "$g/card.mopra: \"animations\" entry 1 has no \"file\"" \
  "sed -i '0,/\"file\": \"card_walk.fbx\",/{//d}' $g/card.mopra"

echo "broken files: $failures failed"
[ "$failures" -eq 0 ]
