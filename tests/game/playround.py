#!/usr/bin/python3
"""Plays the round with soldiers as a person would, in one process so that a
busy machine slows the player no more than the game: looks at the window,
fires a short burst at the white figure nearest the heroine (a burst empties
little of the ammunition, which refills only while the button is up), walks
to where it stood and waits there for the card a fallen soldier leaves, until
cards show in her hand.

Usage: playround.py WINDOW X Y SECONDS SHOT
  WINDOW  the program's window id (xdotool), X Y its place on the screen
  SHOT    where the last look at the window is saved
Exit status 0 when cards came into the hand, 1 when the round ended or the
time ran out first.
"""
import subprocess
import sys
import time

import numpy
from PIL import ImageGrab

import playcheck


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=False)


def bars_shown(image):
    """The life (red) and ammunition (yellow) bars: the round goes on."""
    top = numpy.asarray(image)[:120].astype(int)
    def count(colour):
        return int((numpy.abs(top - colour).max(axis=2) <= 20).sum())
    return count(playcheck.RED) > 40 and count(playcheck.YELLOW) > 40


def main(argv):
    window, x0, y0, seconds, shot = argv[1], int(argv[2]), int(argv[3]), float(argv[4]), argv[5]
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        image = ImageGrab.grab(bbox=(x0, y0, x0 + 640, y0 + 480)).convert("RGB")
        image.save(shot)
        if playcheck.has_hand(image)[0]:
            return 0
        if not bars_shown(image):
            print("the round ended", file=sys.stderr)
            return 1
        figure = playcheck.nearest_figure(image)
        if not figure:
            time.sleep(0.2)
            continue
        x, y = figure
        xdotool("mousemove", "--window", window, x, y, "mousedown", 1)
        time.sleep(0.6)
        xdotool("mouseup", 1)
        # She walks about 250 pixels a second near the middle of the screen.
        way = ((x - playcheck.HEROINE[0]) ** 2 + (y - playcheck.HEROINE[1]) ** 2) ** 0.5 / 250.0
        xdotool("mousedown", 3)
        time.sleep(min(max(way, 0.2), 2.0))
        xdotool("mouseup", 3)
        time.sleep(0.4)
    print("no card in the hand after %g s" % seconds, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
