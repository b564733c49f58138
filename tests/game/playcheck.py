#!/usr/bin/python3
"""Looks at the played run's screenshots and sound as a person would.

Usage: playcheck.py COMMAND ARGS
  logo SHOT...        a shot whose centre is mid-grey or brighter (the logo)
  title SHOT          the purple picture behind two framed buttons; prints
                      the centres of the buttons, top first: "x y x y"
  hud SHOT            the life (red) and ammunition (yellow) bars; prints
                      the box that holds the clock text: "x0 y0 x1 y1"
  changed A B BOX     the box differs between two shots
  endpage SHOT NAME   the end page "victory" or "gameover" (or "any" of them):
                      no bars left, its title, one framed button; prints the
                      button's centre
  played SHOT         the experience written and the hand empty
  sound WAV           the mix holds sound: prints seconds heard and total
  shots WAV SOUND     the mix holds the sound file (decoded by ffmpeg): a
                      stretch of it matches the mix's waveform; prints when
                      (her shots, the game-over sound)
Exit status 0 when the check holds.
"""
import struct
import subprocess
import sys

import numpy

from numpy.lib.stride_tricks import sliding_window_view
from PIL import Image

FRAME = (230, 210, 120)   # button border
RED = (220, 40, 40)       # life bar
YELLOW = (240, 200, 40)   # ammunition bar


def load(path):
    return Image.open(path).convert("RGB")


def near(a, b, tolerance=24):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def boxes_of(image, colour, tolerance=24, min_pixels=40):
    """Bounding boxes of the rows of pixels of a colour, grouped by gaps."""
    width, height = image.size
    px = image.load()
    rows = []
    for y in range(height):
        xs = [x for x in range(width) if near(px[x, y], colour, tolerance)]
        if xs:
            rows.append((y, min(xs), max(xs), len(xs)))
    boxes = []
    for y, x0, x1, n in rows:
        if boxes and y - boxes[-1][3] <= 2:
            b = boxes[-1]
            boxes[-1] = [min(b[0], x0), b[1], max(b[2], x1), y, b[4] + n]
        else:
            boxes.append([x0, y, x1, y, n])
    return [b[:4] for b in boxes if b[4] >= min_pixels]


def buttons_of(image):
    """Buttons: rectangles outlined in the frame colour, wider than tall."""
    found = []
    for x0, y0, x1, y1 in boxes_of(image, FRAME):
        if x1 - x0 > 100 and 20 < y1 - y0 < 120:
            found.append((x0, y0, x1, y1))
    return found


def check_logo(paths):
    for path in paths:
        image = load(path)
        w, h = image.size
        r, g, b = image.getpixel((w // 2, h // 2))
        if (r + g + b) / 3 >= 128:
            print(path)
            return 0
    return 1


def check_title(path):
    image = load(path)
    w, h = image.size
    r, g, b = image.getpixel((w - 20, h - 20))
    purple = b > g + 60 and r > g + 40
    buttons = buttons_of(image)
    if not purple or len(buttons) < 2:
        print("purple" if purple else "no purple", len(buttons), "buttons", file=sys.stderr)
        return 1
    print(" ".join("%d %d" % ((x0 + x1) // 2, (y0 + y1) // 2) for x0, y0, x1, y1 in buttons[:2]))
    return 0


# Where the display writes (the places ui.html's CSS gives): the clock right
# of the bars (top 12), the experience under the level (top 46), the hand's
# name (top 372) and the face of the first card in the hand (the first card
# picked up goes there).
CLOCK = (330, 7, 460, 44)
EXP = (535, 42, 640, 72)
NAME = (15, 366, 200, 390)
FIRST_CARD = (200, 410, 234, 460)


def check_hud(path):
    image = load(path)
    life = boxes_of(image, RED, 20)
    ammo = boxes_of(image, YELLOW, 20)
    if not life or not ammo:
        print("bars: life", life, "ammo", ammo, file=sys.stderr)
        return 1
    widest = max(x1 - x0 for x0, y0, x1, y1 in life)
    if widest < 250:
        print("life bar only", widest, "pixels wide", file=sys.stderr)
        return 1
    print("%d %d %d %d" % CLOCK)
    return 0


def check_changed(a, b, box):
    x0, y0, x1, y1 = map(int, box)
    first = load(a).crop((x0, y0, x1, y1))
    second = load(b).crop((x0, y0, x1, y1))
    differ = sum(1 for p, q in zip(first.getdata(), second.getdata()) if not near(p, q, 40))
    print(differ, "pixels changed")
    return 0 if differ >= 10 else 1


# The rows the experience's digits take (50 to 63) with a margin.
EXP_ROWS = (47, 67)


def white_mask(image, box, level=200):
    x0, y0, x1, y1 = box
    return numpy.asarray(image)[y0:y1, x0:x1].min(axis=2) > level


def white_in(image, box, level=200):
    return int(white_mask(image, box, level).sum())


def text_in(image, box, rows=None):
    """The near-white pixels of a box when they are written text: strokes
    no block of 4 x 4 fills (a soldier's white body does), within the text's
    rows when given; 0 otherwise."""
    white = white_mask(image, box, 235)
    if rows:
        band = numpy.zeros(white.shape[0], dtype=bool)
        band[rows[0] - box[1]:rows[1] - box[1]] = True
        if white[~band].any():
            return 0
    if white.shape[0] >= 4 and sliding_window_view(white, (4, 4)).all(axis=(2, 3)).any():
        return 0
    return int(white.sum())


def has_hand(image):
    """A card face in the first place of the hand and the hand's name
    written above it (a soldier passing the hand shows no name)."""
    x0, y0, x1, y1 = FIRST_CARD
    face = white_in(image, FIRST_CARD) / float((x1 - x0) * (y1 - y0))
    name = text_in(image, NAME)
    return face >= 0.5 and name >= 30, "card face %.2f, %d name pixels" % (face, name)


def played(image):
    """A played hand: the experience is written (a soldier passing its
    place writes none), the hand is empty."""
    exp, name = text_in(image, EXP, EXP_ROWS), white_in(image, NAME, 235)
    held = exp >= 15 and name < 10 and not has_hand(image)[0]
    return held, "%d experience pixels, %d name pixels" % (exp, name)


def check_played(path):
    held, answer = played(load(path))
    print(answer)
    return 0 if held else 1


def bar(image, y, colour):
    row = numpy.asarray(image)[y, 20:320].astype(int)
    return float((numpy.abs(row - colour).max(axis=1) <= 20).sum()) / 300.0


def ammunition(image):
    """The share of the ammunition bar (rows 46 to 61) still yellow."""
    return bar(image, 54, YELLOW)


def life(image):
    """The share of the life bar (rows 20 to 35) still red."""
    return bar(image, 28, RED)


# The display's texts, white too: bars and clock, level and experience, the
# hand's name and points.
TEXTS = [(15, 12, 330, 67), CLOCK, (530, 12, 640, 77), NAME, (330, 366, 420, 390)]


def white_cells(image, cell=8):
    """Cells of the arena (above the hand's band) holding near-white pixels,
    counted per cell (every other pixel of every other row)."""
    white = numpy.asarray(image).min(axis=2)[:-80:2, ::2] > 215
    for x0, y0, x1, y1 in TEXTS:
        white[y0 // 2:y1 // 2, x0 // 2:x1 // 2] = False
    step = cell // 2
    rows, cols = white.shape[0] // step, white.shape[1] // step
    counts = white[:rows * step, :cols * step].reshape(rows, step, cols, step).sum(axis=(1, 3))
    return {(int(x), int(y)): int(counts[y, x]) for y, x in zip(*numpy.nonzero(counts))}


def blobs_of(cells):
    """Groups of touching cells: (pixels, x0, y0, x1, y1) in cells."""
    seen, blobs = set(), []
    for start in cells:
        if start in seen:
            continue
        seen.add(start)
        stack, members = [start], []
        while stack:
            cx, cy = stack.pop()
            members.append((cx, cy))
            for nx in range(cx - 1, cx + 2):
                for ny in range(cy - 1, cy + 2):
                    if (nx, ny) in cells and (nx, ny) not in seen:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
        xs = [m[0] for m in members]
        ys = [m[1] for m in members]
        blobs.append((sum(cells[m] for m in members), min(xs), min(ys), max(xs), max(ys)))
    return blobs


def cut(box, margin=8):
    """Whether a figure's box reaches the window's top edge or a text,
    where part of it may be hidden."""
    x0, y0, x1, y1 = box
    if y0 <= 0:
        return True
    return any(x0 < tx1 + margin and tx0 - margin < x1 and y0 < ty1 + margin and ty0 - margin < y1
               for tx0, ty0, tx1, ty1 in TEXTS)


def figures(image, cell=8):
    """The white figures of the arena: soldiers (standing: taller than wide,
    or partly hidden, since a card seen only in part may be a soldier's feet)
    and cards on the ground (flat), each as the window pixel (x, y) of its
    feet or centre."""
    soldiers, cards = [], []
    for pixels, x0, y0, x1, y1 in blobs_of(white_cells(image, cell)):
        if pixels < 40:
            continue
        box = (x0 * cell, y0 * cell, (x1 + 1) * cell, (y1 + 1) * cell)
        width, height = box[2] - box[0], box[3] - box[1]
        whole = not cut(box)
        if whole and width <= height < 48:
            continue  # a piece of a card she hides, not a soldier
        standing = height >= width or not whole
        x = (box[0] + box[2]) // 2
        if standing:
            soldiers.append((x, box[3] - cell // 2))
        else:
            cards.append((x, (box[1] + box[3]) // 2))
    return soldiers, cards


# The end pages' titles (top 60, 60 high), as wide as their words:
# "victory" 138 pixels, "game over" 224.
TITLE_ROWS = (60, 120)
TITLE_WIDTHS = {"victory": (100, 180), "gameover": (180, 280), "any": (100, 280)}


def bars_shown(image):
    """The life (red) and ammunition (yellow) bars: the round goes on."""
    top = numpy.asarray(image)[:120].astype(int)
    def count(colour):
        return int((numpy.abs(top - colour).max(axis=2) <= 20).sum())
    return count(RED) > 40 and count(YELLOW) > 40


def check_endpage(path, name):
    image = load(path)
    if bars_shown(image):
        print("the bars are still shown", file=sys.stderr)
        return 1
    buttons = buttons_of(image)
    if len(buttons) != 1:
        print(len(buttons), "buttons", file=sys.stderr)
        return 1
    title = numpy.asarray(image)[TITLE_ROWS[0]:TITLE_ROWS[1]].min(axis=2) > 200
    columns = numpy.nonzero(title.any(axis=0))[0]
    width = int(columns[-1] - columns[0]) if len(columns) else 0
    low, high = TITLE_WIDTHS[name]
    if not low <= width < high:
        print("a title %d pixels wide" % width, file=sys.stderr)
        return 1
    x0, y0, x1, y1 = buttons[0]
    print("%d %d" % ((x0 + x1) // 2, (y0 + y1) // 2))
    return 0


def read_wav(path):
    """Rate, channels, bits and the data of a RIFF WAVE file (plain or
    extensible format, as OpenAL's wave writer makes it)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("not a WAVE file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        at += 8 + size + (size & 1)
    if not fmt or samples is None:
        raise ValueError("no format or data")
    return fmt[2], fmt[1], fmt[5], samples


def check_sound(path):
    rate, channels, bits, data = read_wav(path)
    if bits != 16:
        print("bits per sample", bits, file=sys.stderr)
        return 1
    samples = memoryview(data[:len(data) // 2 * 2]).cast("h")
    window = rate * channels // 10
    heard = 0
    for start in range(0, len(samples) - window, window):
        chunk = samples[start:start + window]
        if max(abs(v) for v in chunk[::8]) > 600:
            heard += 1
    total = len(samples) / (rate * channels)
    print("%.1f %.1f" % (heard / 10.0, total))
    return 0 if heard >= 30 else 1


def mono(samples, channels):
    return samples.reshape(-1, channels).astype(numpy.float64).mean(axis=1)


def check_shots(path, sound, span=0.2):
    """Normalised cross-correlation of a loud stretch of the sound with the
    mix: the mixer plays it unchanged but for its gain (and pan)."""
    rate, channels, bits, data = read_wav(path)
    mix = mono(numpy.frombuffer(data[:len(data) // 2 * 2], dtype="<i2"), channels)
    raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", sound, "-f", "s16le", "-ac", "1",
                          "-ar", str(rate), "-"], capture_output=True, check=True).stdout
    shot = numpy.frombuffer(raw, dtype="<i2").astype(numpy.float64)
    n = int(span * rate)
    # Its opening: a shot may be stopped soon after it starts.
    start = int(numpy.argmax(numpy.abs(shot) > 100))
    template = shot[start:start + n] - shot[start:start + n].mean()
    if len(mix) < 2 * n:
        return 1
    size = 1 << int(numpy.ceil(numpy.log2(len(mix) + n)))
    corr = numpy.fft.irfft(numpy.fft.rfft(mix, size) * numpy.conj(numpy.fft.rfft(template, size)), size)
    corr = corr[:len(mix) - n + 1]
    sums = numpy.concatenate(([0.0], numpy.cumsum(mix)))
    squares = numpy.concatenate(([0.0], numpy.cumsum(mix * mix)))
    window = (squares[n:] - squares[:-n]) - (sums[n:] - sums[:-n]) ** 2 / n
    score = corr / (numpy.sqrt(numpy.maximum(window, 1.0)) * numpy.linalg.norm(template))
    best = int(numpy.argmax(score))
    print("%.1f" % ((best - start) / rate), file=sys.stdout)
    print("match %.2f" % score[best], file=sys.stderr)
    return 0 if score[best] > 0.6 else 1


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "logo":
        return check_logo(args)
    if command == "title":
        return check_title(args[0])
    if command == "hud":
        return check_hud(args[0])
    if command == "changed":
        return check_changed(args[0], args[1], args[2:6])
    if command == "played":
        return check_played(args[0])
    if command == "endpage":
        return check_endpage(args[0], args[1])
    if command == "shots":
        return check_shots(args[0], args[1])
    if command == "sound":
        return check_sound(args[0])
    print("unknown check", command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
