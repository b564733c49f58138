#!/usr/bin/python3
"""Plays the round with soldiers as a person would, in one process so that a
busy machine slows the player no more than the game. It looks at the window
again as soon as it has acted on the last look (one connection to the
display, kept open), places what it sees on the ground around the heroine
and steers. The first soldiers walk at a fifth of her pace and a bullet
kills one, so she keeps her distance:
  - a soldier too close (a wider berth when she is wounded): walk away from
    the soldiers near her;
  - a card on the ground with no soldier by it (none near when she is
    wounded), until one shows in her hand: walk onto it;
  - a soldier in range: aim at its feet and hold the fire button
    while the ammunition lasts (it refills only while the button is up);
once a card shows in her hand, Space plays it, and she goes on fighting
until the experience it gave is written and the hand is empty. As a person
would, she looks again after a few frames: a hand still held gets Space
again (the press was lost, or a card came in before the look); an empty
hand with no experience was no hand (a soldier passing the hand's place
looks like one), and she goes for cards again.

Usage: playround.py WINDOW X Y SECONDS HAND PLAYED
  WINDOW  the program's window id (xdotool), X Y its place on the screen
  HAND    where the look that found a card in the hand is saved
  PLAYED  where the look that found the hand played is saved (or the last)
Exit status 0 when the hand was played, 1 when the round ended or the time
ran out first; it prints what it reached.
"""
import math
import sys
import time

import playcheck
import xscreen

# Ground distances, in world units (a soldier attacks from 2.5).
TOO_CLOSE = 4.5
TOO_CLOSE_WOUNDED = 7.0
CARD_CLEAR = 2.0
CARD_CLEAR_WOUNDED = 4.0
CARD_REACH = 15.0
IN_RANGE = 9.0
UNDER_HER = 0.6
LOW_AMMUNITION = 0.15

# The arena camera orbits her at distance 10, 30 degrees down, with a
# vertical field of 45 degrees on the 640 x 480 window, looking at her feet
# in the middle of the window.
DISTANCE, PITCH = 10.0, math.radians(30.0)
FOCAL = 240.0 / math.tan(math.radians(22.5))
HEIGHT, BACK = DISTANCE * math.sin(PITCH), DISTANCE * math.cos(PITCH)
CENTRE = (320.0, 240.0)
FIRE, WALK = 1, 3
# New frames she waits after pressing Space before she looks whether the
# press played the hand.
SETTLE_FRAMES = 12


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
    """The pointer and the two buttons over the window, pressed and released
    only on change."""

    def __init__(self, screen, x0, y0):
        self.screen, self.x0, self.y0 = screen, x0, y0
        self.held = set()

    def point(self, x, y):
        self.screen.point(self.x0 + x, self.y0 + y)

    def hold(self, *buttons):
        for button in self.held - set(buttons):
            self.screen.button(button, False)
        for button in set(buttons) - self.held:
            self.screen.button(button, True)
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


def steer(player, image, firing, want_cards):
    """One look's decision; answers whether she is firing now."""
    soldiers, cards = (on_ground(f) for f in playcheck.figures(image))
    wounded = playcheck.life(image) < 0.4
    close = [s for s in soldiers if s[0] < (TOO_CLOSE_WOUNDED if wounded else TOO_CLOSE)]
    clear = CARD_CLEAR_WOUNDED if wounded else CARD_CLEAR
    cards = [c for c in cards if want_cards and UNDER_HER < c[0] < CARD_REACH and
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
    window, x0, y0, seconds = argv[1], int(argv[2]), int(argv[3]), float(argv[4])
    hand_shot, played_shot = argv[5], argv[6]
    screen = xscreen.Screen.open()
    if not screen:
        print("no display", file=sys.stderr)
        return 1
    player = Player(screen, x0, y0)
    game = int(window, 0)
    screen.focus(game)
    deadline = time.monotonic() + seconds
    firing = False
    pressed = False
    since_press = 0
    image = shown = None
    try:
        while time.monotonic() < deadline:
            image = screen.grab(x0, y0, 640, 480)
            # Each look acts on a frame not seen before.
            pixels = image.tobytes()
            if pixels == shown:
                time.sleep(0.01)
                continue
            shown = pixels
            if pressed and playcheck.played(image)[0]:
                print("the hand was played")
                return 0
            held = playcheck.has_hand(image)[0]
            if pressed:
                since_press += 1
                if since_press >= SETTLE_FRAMES:
                    if held:
                        screen.key("space", game)
                    else:
                        pressed = False
                    since_press = 0
            elif held:
                image.save(hand_shot)
                print("a card came into the hand")
                screen.key("space", game)
                pressed = True
                since_press = 0
            if not playcheck.bars_shown(image):
                print("the round ended")
                return 1
            firing = steer(player, image, firing, not pressed)
    finally:
        player.hold()
        if image:
            image.save(played_shot)
    print("no hand played after %g s" % seconds, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
