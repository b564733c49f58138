#!/usr/bin/python3
"""Plays the round with soldiers as a person would, in one process so that a
busy machine slows the player no more than the game. Every quarter of a
second it looks at the window, places what it sees on the ground around the
heroine and steers. The first soldiers walk at a fifth of her pace and a
bullet kills one, so she keeps her distance:
  - a soldier too close (a wider berth when she is wounded): walk away from
    the soldiers near her;
  - a card on the ground with no soldier by it (none near when she is
    wounded): walk onto it;
  - a soldier in range: aim at its feet and hold the fire button
    while the ammunition lasts (it refills only while the button is up);
until the card shows in her hand.

Usage: playround.py WINDOW X Y SECONDS SHOT
  WINDOW  the program's window id (xdotool), X Y its place on the screen
  SHOT    where the last look at the window is saved
Exit status 0 when a card came into the hand, 1 when the round ended or the
time ran out first.
"""
import math
import subprocess
import sys
import time

from PIL import ImageGrab

import playcheck

# Ground distances, in world units (a soldier attacks from 2.5).
TOO_CLOSE = 4.5
TOO_CLOSE_WOUNDED = 7.0
CARD_CLEAR = 2.0
CARD_CLEAR_WOUNDED = 4.0
CARD_REACH = 15.0
IN_RANGE = 9.0
UNDER_HER = 0.6
LOW_AMMUNITION = 0.15
TURN = 0.25        # seconds between looks

# The arena camera orbits her at distance 10, 30 degrees down, with a
# vertical field of 45 degrees on the 640 x 480 window, looking at her feet
# in the middle of the window.
DISTANCE, PITCH = 10.0, math.radians(30.0)
FOCAL = 240.0 / math.tan(math.radians(22.5))
HEIGHT, BACK = DISTANCE * math.sin(PITCH), DISTANCE * math.cos(PITCH)
CENTRE = (320.0, 240.0)
FIRE, WALK = 1, 3


def to_ground(x, y):
    """The ground point under a window pixel, as (right, ahead) of her; None
    above the horizon."""
    right = (x - CENTRE[0]) / FOCAL
    up = (CENTRE[1] - y) / FOCAL
    down = math.sin(PITCH) - up * math.cos(PITCH)
    if down <= 1e-3:
        return None
    t = HEIGHT / down
    return right * t, t * (math.cos(PITCH) + up * math.sin(PITCH)) - BACK


def to_window(right, ahead):
    """The window pixel of a ground point (right, ahead) of her."""
    forward = ahead + BACK
    depth = forward * math.cos(PITCH) + HEIGHT * math.sin(PITCH)
    up = forward * math.sin(PITCH) - HEIGHT * math.cos(PITCH)
    x = CENTRE[0] + right / depth * FOCAL
    y = CENTRE[1] - up / depth * FOCAL
    # Inside the arena's part of the window, above the hand.
    return int(min(max(x, 8), 632)), int(min(max(y, 8), 390))


class Player:
    """The pointer and the two buttons, pressed and released only on change."""

    def __init__(self, window):
        self.window = window
        self.held = set()

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=False)

    def point(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y)

    def hold(self, *buttons):
        for button in self.held - set(buttons):
            self.xdotool("mouseup", button)
        for button in set(buttons) - self.held:
            self.xdotool("mousedown", button)
        self.held = set(buttons)


def on_ground(found):
    """(distance, right, ahead, x, y) of figures found at window pixels,
    nearest her first."""
    placed = []
    for x, y in found:
        point = to_ground(x, y)
        if point:
            placed.append((math.hypot(*point), point[0], point[1], x, y))
    return sorted(placed)


def away(soldiers, reach=3.0):
    """The window pixel of a point away from the soldiers near her."""
    right = ahead = 0.0
    for distance, r, a, _, _ in soldiers:
        weight = 1.0 / max(distance, 0.5) ** 2
        right -= r * weight
        ahead -= a * weight
    length = math.hypot(right, ahead) or 1.0
    return to_window(right / length * reach, ahead / length * reach)


def steer(player, image, firing):
    """One look's decision; answers whether she is firing now."""
    soldiers, cards = (on_ground(f) for f in playcheck.figures(image))
    wounded = playcheck.life(image) < 0.4
    close = [s for s in soldiers if s[0] < (TOO_CLOSE_WOUNDED if wounded else TOO_CLOSE)]
    clear = CARD_CLEAR_WOUNDED if wounded else CARD_CLEAR
    cards = [c for c in cards if UNDER_HER < c[0] < CARD_REACH and
             all(math.hypot(s[1] - c[1], s[2] - c[2]) > clear for s in soldiers)]
    in_range = [s for s in soldiers if s[0] < IN_RANGE]
    # Keep firing until the bar is low, then let it fill up to a third.
    ammunition = playcheck.ammunition(image)
    can_fire = ammunition > (LOW_AMMUNITION if firing else 0.33)
    if close:
        player.point(*away(close))
        player.hold(WALK)
    elif cards:
        player.point(*cards[0][3:])
        player.hold(WALK)
    elif in_range and can_fire:
        player.point(*in_range[0][3:])
        player.hold(FIRE)
        return True
    else:
        player.hold()
    return False


def main(argv):
    window, x0, y0, seconds, shot = argv[1], int(argv[2]), int(argv[3]), float(argv[4]), argv[5]
    player = Player(window)
    deadline = time.monotonic() + seconds
    firing = False
    try:
        while time.monotonic() < deadline:
            image = ImageGrab.grab(bbox=(x0, y0, x0 + 640, y0 + 480)).convert("RGB")
            image.save(shot)
            if playcheck.has_hand(image)[0]:
                return 0
            if not playcheck.bars_shown(image):
                print("the round ended", file=sys.stderr)
                return 1
            firing = steer(player, image, firing)
            time.sleep(TURN)
    finally:
        player.hold()
    print("no card in the hand after %g s" % seconds, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
