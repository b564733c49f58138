#!/usr/bin/env bash
# The game played as a person would, under the test display: the pointer and
# keys come from xdotool, sound goes to OpenAL's "wave" back end, and every
# stage leaves a screenshot (game_*.png) in the output folder.
# Both runs use the settings as shipped (sound on).
# Run 1, at real speed: the intro (logo, purple picture, title page), a click
# on "newgame", the head-up display and its clock, the soldiers, a card in
# her hand and a played hand, then the game-over page when they kill her;
# the recorded mix holds the intro, her shots and the game-over sound.
# Run 2, on a machine without a sound device (OpenAL's only back end cannot
# open its file), with the clocks moved 150 s ahead once the round has
# started (libfaketime): the round of 140 s ends in victory; "exit" on the end
# page ends the program with status 0.
# Usage: run_game.sh PROGRAM RESOURCES OUTDIR
set -u
program=$1
resources=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
check() { /usr/bin/python3 "$here/playcheck.py" "$@"; }
faketime_lib=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -1)
work=$(mktemp -d)
recorder=""
cleanup() {
  [ -n "$recorder" ] && kill "$recorder" 2>/dev/null
  [ -n "${pid:-}" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"
failures=0
passed=0
fail() {
  echo "FAIL: $*"
  [ -s "$work/run/err.txt" ] && tail -5 "$work/run/err.txt" | sed 's/^/  err: /'
  failures=$((failures + 1))
}
pass() {
  echo "ok: $*"
  passed=$((passed + 1))
}
[ -n "$faketime_lib" ] || { echo "FAIL: libfaketime is missing"; exit 1; }

# prepare [nodevice]: a fresh folder with the resources and the shipped
# settings. Sound goes to the wave file mix.wav, or with "nodevice" to a file
# in a folder that does not exist, so that no device opens.
prepare() {
  rm -rf "$work/run"
  mkdir -p "$work/run/resources"
  for file in graphics sounds fonts mopra.ini; do
    ln -s "$resources/$file" "$work/run/resources/$file"
  done
  local mix="$work/run/mix.wav"
  [ "${1:-}" = nodevice ] && mix="$work/run/missing/mix.wav"
  printf '[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n[wave]\nfile=%s\n' \
    "$mix" >"$work/run/alsoft.conf"
}

# launch ENV...: the program in the run folder, sound to the wave file,
# under libfaketime set up by the ENV assignments given. OpenAL writes its
# errors to err.txt. Leaks are checked at the end: the leak report reads the
# libraries' files after libfaketime has shut its lock for file times, so
# file times are left alone (NO_FAKE_STAT).
launch() {
  (cd "$work/run" && exec env ALSOFT_CONF="$work/run/alsoft.conf" ALSOFT_LOGLEVEL=1 LD_PRELOAD="$faketime_lib" NO_FAKE_STAT=1 "$@" \
     ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 LSAN_OPTIONS=suppressions="$here/lsan.supp":print_suppressions=0 \
     "$program" >"$work/run/out.txt" 2>"$work/run/err.txt") &
  pid=$!
}

# start FAKETIME: the program at that calendar time (the game seeds its
# random numbers with it); the steady clock is left alone.
start() {
  launch FAKETIME="$1" FAKETIME_DONT_FAKE_MONOTONIC=1
}

# start_clock_file: the program with every clock, the steady one too, read
# from the file faketime.rc (again each second), at first "+0": writing
# another offset there moves the game's time at once.
start_clock_file() {
  echo "+0" >"$work/run/faketime.rc"
  launch FAKETIME_TIMESTAMP_FILE="$work/run/faketime.rc" FAKETIME_CACHE_DURATION=1 FAKETIME_DONT_FAKE_MONOTONIC=0
}

# The program's window and its place on the screen (at most 300 s).
find_window() {
  window=""
  local t0=$SECONDS
  while [ $((SECONDS - t0)) -lt 300 ]; do
    window=$(program_window)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -n "$window" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  origin="$DISPLAY+$X,$Y"
}

# shot FILE: the window's picture without the pointer.
shot() {
  ffmpeg -loglevel error -y -draw_mouse 0 -f x11grab -video_size 640x480 -i "$origin" -frames:v 1 "$1"
}

# wait_for CHECK SECONDS FILE [ARG...]: screenshots into FILE until the
# check holds.
wait_for() {
  local what=$1 seconds=$2 file=$3 t0=$SECONDS
  shift 3
  while [ $((SECONDS - t0)) -lt "$seconds" ]; do
    shot "$file"
    answer=$(check "$what" "$file" "$@" 2>/dev/null) && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}

# finish (waits for the program, sets status) and click_at.
source "$here/../app/programtools.sh"
open_other_window
# Every wait below is for something shown, heard or ended, bounded generously:
# on a machine loaded twice over its cores a frame of the sanitized build
# can take a second.
finish_seconds=300

# key NAME: the key pressed in the window, again only when xdotool could not
# send it (a window query answered BadWindow); false when it never could.
key() {
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" key "$1" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 1
  done
  return 1
}

# intro PREFIX [logo]: two pictures a second until the title page shows;
# with "logo", one of them must show the logo faded in.
# The recorder writes two pictures a second (not the muxer's 25, made by
# repeating them), numbered as they come, until the title page shows.
intro() {
  rm -rf "$work/intro"
  mkdir -p "$work/intro"
  ffmpeg -loglevel error -draw_mouse 0 -f x11grab -framerate 2 -video_size 640x480 -i "$origin" -r 2 \
    "$work/intro/%05d.png" &
  recorder=$!
  local title=""
  if wait_for title 600 "$work/title.png"; then
    title=$work/title.png
  fi
  kill "$recorder" 2>/dev/null
  wait "$recorder" 2>/dev/null
  recorder=""
  if [ "${2:-}" = logo ]; then
    local logo
    logo=$(cd "$work/intro" && check logo $(ls -v) 2>/dev/null)
    if [ -n "$logo" ]; then
      cp "$work/intro/$logo" "$out/$1_logo.png"
      pass "the logo fades in"
    else
      fail "no picture of the intro shows the logo"
    fi
  fi
  if [ -n "$title" ]; then
    cp "$title" "$out/$1_title.png"
    read -r newgame_x newgame_y exit_x exit_y <<<"$answer"
    pass "the title page over the purple picture"
    return 0
  fi
  fail "the title page did not show"
  return 1
}

# The round starts: the head-up display over the arena, the clock running.
round_starts() {
  click_at "$newgame_x" "$newgame_y"
  if ! wait_for hud 300 "$out/game_2_hud.png"; then
    fail "no head-up display after newgame"
    return 1
  fi
  read -r cx0 cy0 cx1 cy1 <<<"$answer"
  if wait_for changed 60 "$out/game_2_hud_later.png" "$out/game_2_hud.png" "$cx0" "$cy0" "$cx1" "$cy1"; then
    pass "the head-up display shows and the clock counts down"
  else
    fail "the clock did not change"
  fi
}

# The soldiers come: she fights them (playround.py) until a card she walked
# over shows in her hand, plays it with Space and fights on until the
# experience is written and the hand is empty. False when the soldiers won
# first (the round ended, the game-over page shows).
play_round() {
  local reached ended
  reached=$(/usr/bin/python3 "$here/playround.py" "$window" "$X" "$Y" 600 \
    "$out/game_3_round.png" "$out/game_4_played.png")
  ended=$?
  case $reached in
    *"came into the hand"*) pass "soldiers fell and a card came into the hand" ;;
  esac
  if [ "$ended" -eq 0 ]; then
    answer=$(check played "$out/game_4_played.png")
    pass "a played hand writes the experience ($answer)"
    return 0
  fi
  case $reached in
    *"came into the hand"*)
      # Not played: the round ends on an end page, the game-over page when
      # she went down under their blows, victory when she outlived the clock.
      wait_for endpage 120 "$out/game_4_ended.png" any || fail "Space played no hand and the round did not end" ;;
    *"round ended"*) ;;
    *) fail "the round went on without a card in the hand" ;;
  esac
  return 1
}

# end_page NAME SECONDS [escape]: the end page shows; "exit" (or Escape)
# ends the program with status 0.
end_page() {
  if ! wait_for endpage "$2" "$out/game_5_$1.png" "$1"; then
    fail "no $1 page"
    return 1
  fi
  pass "the $1 page shows"
  read -r exit_x exit_y <<<"$answer"
  local how=exit
  if [ "${3:-}" = escape ]; then
    how=Escape
    key Escape
  else
    click_at "$exit_x" "$exit_y"
  fi
  finish
  pid=""
  [ "$status" -eq 0 ] && pass "$how ends the program with status 0" || fail "$1: $how, exit status $status"
}

# Run 1: the intro, the round with soldiers, a played hand, then game over.
# A round that ends before she plays a hand is played again,
# as a person would, up to three times (each from another calendar time, so
# other random numbers).
for attempt in 1 2 3; do
  prepare
  start "@2026-12-12 12:0$attempt:00"
  with_logo=""
  [ "$attempt" = 1 ] && with_logo=logo
  if ! { find_window && intro game_1_intro $with_logo && round_starts; }; then
    fail "run 1 did not reach the round"
    break
  fi
  if play_round; then
    end_page gameover 600 escape
    break
  fi
  echo "round $attempt ended before she played a hand"
  key Escape
  finish
  pid=""
  if [ "$attempt" = 3 ]; then
    fail "no hand played in three rounds"
  fi
done
if [ -n "${pid:-}" ]; then
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
fi
if [ -s "$work/run/err.txt" ]; then
  fail "run 1 wrote to standard error"
else
  pass "run 1 wrote nothing to standard error"
fi
if [ -f "$work/run/mix.wav" ] && heard=$(check sound "$work/run/mix.wav"); then
  cp "$work/run/mix.wav" "$out/game_1_sound.wav"
  pass "the intro is heard ($heard s of sound)"
else
  fail "the mix holds no sound"
fi
if [ -f "$work/run/mix.wav" ] && at=$(check shots "$work/run/mix.wav" "$resources/sounds/minigun.mp3"); then
  pass "her shots are heard (at $at s)"
else
  fail "the mix holds no shot"
fi
if [ -f "$work/run/mix.wav" ] && at=$(check shots "$work/run/mix.wav" "$resources/sounds/cartoon_fail.mp3"); then
  pass "the game-over sound is heard (at $at s)"
else
  fail "the mix holds no game-over sound"
fi

# Run 2, without a sound device: once the round has started, its 140
# seconds pass at once (the clocks jump 150 s ahead): the round ends in
# victory before a soldier comes, and the program still ends with status 0.
prepare nodevice
start_clock_file
if find_window && intro game_5_intro; then
  click_at "$newgame_x" "$newgame_y"
  if wait_for hud 300 "$out/game_5_hud.png"; then
    echo "+150" >"$work/run/faketime.rc"
    end_page victory 120
  else
    fail "run 2: no head-up display after newgame"
  fi
else
  fail "run 2 did not show the title page"
fi
if grep -q "missing/mix.wav" "$work/run/err.txt"; then
  pass "run 2 had no sound device"
else
  fail "run 2: the sound device did not fail to open"
fi

echo "played run: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
