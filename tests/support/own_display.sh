#!/usr/bin/env bash
# own_display.sh COMMAND [ARGS...]: runs the command on an X display of its
# own (a new Xvfb server, which takes a free display number itself), so that
# the windows it shows and the keys it sends meet no other program's: where
# no window manager runs, a window that shows takes the keyboard. Exits with
# the command's status.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
# The server writes its display number once it accepts connections; the
# fifo closes empty when it cannot start.
number=""
read -r number <"$fifo"
if [ -z "$number" ]; then
  echo "own_display: the X server did not start"
  exit 1
fi
env -u XAUTHORITY DISPLAY=":$number" "$@"
