"""Checks the game's data files with tools other than the engine:
xmllint on the pages, ffprobe on the sounds, PIL on the pictures.

Usage: check_files.py RESOURCES_FOLDER TOOLS_DATA_FOLDER
"""
import json
import os
import re
import subprocess
import sys

from PIL import Image

sys.path.insert(0, sys.argv[2])
import cardsheet  # noqa: E402

resources = sys.argv[1]
graphics = os.path.join(resources, "graphics")
sounds = os.path.join(resources, "sounds")
failures = []


def fail(name, reason):
    failures.append("%s: %s" % (name, reason))


# (file, columns, rows, RGBA needed, animated)
PICTURES = [
    ("cards_sprites.png", 13, 4, False, False),
    ("power_ups.png", 4, 4, False, False),
    ("vorlesk.png", 1, 1, False, False),
    ("pelmick_card.png", 1, 1, False, False),
    ("mad_sorvane.png", 1, 1, False, False),
    ("tile_nivra.png", 1, 1, False, False),
    ("bullet2.png", 1, 1, True, False),
    ("mopra_logo.png", 1, 1, True, False),
    ("purple.gif", 1, 1, False, True),
]

# (file, ids that must be there, ids that must not)
PAGES = [
    ("nivra.html", ["newgame", "exit"], []),
    ("ui.html", ["life", "ammo", "hand", "time", "points", "exp", "level"], []),
    ("gameover.html", ["exit"], ["newgame"]),
    ("victory.html", ["exit"], ["newgame"]),
]

SOUNDS = [("poweron.mp3", 0.2), ("mopra_audio.ogg", 0.5), ("Vuvedi Vodoze.mp3", 5.0),
          ("cartoon_fail.mp3", 0.5), ("minigun.mp3", 2.0)]

# (description, {animation id: loops})
DESCRIPTIONS = [("nivra.mopra", {1: True, 3: False, 4: True}), ("card.mopra", {2: True, 3: False, 4: False})]

CLICKABLE = {"newgame", "exit"}
ENTITIES = ("&amp;", "&lt;", "&gt;", "&quot;", "&apos;")


def check_picture(name, columns, rows, alpha, animated):
    image = Image.open(os.path.join(graphics, name))
    w, h = image.size
    if w % columns or h % rows:
        fail(name, "%d x %d not divisible by %d x %d" % (w, h, columns, rows))
    if alpha and image.mode != "RGBA":
        fail(name, "mode %s, RGBA wanted" % image.mode)
    if animated and getattr(image, "n_frames", 1) < 2:
        fail(name, "not animated")


def check_card_cells():
    image = Image.open(os.path.join(graphics, "cards_sprites.png")).convert("RGB")
    cw, ch = image.size[0] // 13, image.size[1] // 4
    seen = set()
    for suit in range(4):
        for rank in range(1, 14):
            row, column = cardsheet.frame_cell(suit * 13 + rank)
            pixel = image.getpixel((column * cw + cw // 2, row * ch + ch // 2 - 4))
            if cardsheet.decode_block(pixel) != (suit, rank):
                fail("cards_sprites.png", "frame of suit %d rank %d shows %s" % (suit, rank, pixel))
            seen.add((row, column))
    if len(seen) != 52:
        fail("cards_sprites.png", "%d distinct cells for 52 cards" % len(seen))


def check_page(name, wanted, unwanted):
    path = os.path.join(graphics, name)
    run = subprocess.run(["xmllint", "--noout", path], capture_output=True, text=True)
    if run.returncode:
        fail(name, "xmllint: " + run.stderr.strip())
    data = open(path, "rb").read()
    if any(b > 127 for b in data):
        fail(name, "not ASCII")
    text = data.decode("ascii", "replace")
    if "&" in re.sub("|".join(ENTITIES), "", text):
        fail(name, "an & that is no entity")
    if "font-family: liberation sans" not in text:
        fail(name, "no shipped font family")
    ids = re.findall(r'id="([^"]*)"', text)
    for i in ids:
        if i != i.lower():
            fail(name, "id %s not lower case" % i)
    for i in wanted:
        if i not in ids:
            fail(name, "no id " + i)
        if i in CLICKABLE and ("#%s:active" % i) not in text:
            fail(name, "no :active rule for " + i)
    for i in unwanted:
        if i in ids:
            fail(name, "has id " + i)


def check_sound(name, least):
    path = os.path.join(sounds, name)
    run = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
                         capture_output=True, text=True)
    if run.returncode:
        fail(name, "ffprobe: " + run.stderr.strip())
        return
    info = json.loads(run.stdout)
    audio = [s for s in info["streams"] if s["codec_type"] == "audio"]
    if len(audio) != 1:
        fail(name, "%d audio streams" % len(audio))
        return
    if int(audio[0]["sample_rate"]) not in (44100, 48000) or int(audio[0]["channels"]) not in (1, 2):
        fail(name, "rate %s, channels %s" % (audio[0]["sample_rate"], audio[0]["channels"]))
    duration = float(info["format"].get("duration", 0))
    if duration < least:
        fail(name, "lasts %.2f s, at least %.2f wanted" % (duration, least))
    volume = subprocess.run(["ffmpeg", "-nostdin", "-v", "info", "-i", path, "-af", "volumedetect", "-f", "null",
                             "-"], capture_output=True, text=True).stderr
    peak = re.search(r"max_volume: (-?[0-9.]+) dB", volume)
    if not peak or float(peak.group(1)) < -30:
        fail(name, "silent")


def check_description(name, animations):
    """JSON that names an existing model and an existing file for every animation id."""
    try:
        text = json.load(open(os.path.join(graphics, name)))
    except ValueError as error:
        fail(name, "not JSON: %s" % error)
        return
    if not os.path.isfile(os.path.join(graphics, text.get("model", ""))):
        fail(name, "model file missing")
    found = {}
    for entry in text.get("animations", []):
        found[entry.get("id")] = entry.get("loop")
        if not os.path.isfile(os.path.join(graphics, entry.get("file", ""))):
            fail(name, "animation file %s missing" % entry.get("file"))
    if found != animations:
        fail(name, "animations %s, wanted %s" % (found, animations))


for entry in DESCRIPTIONS:
    check_description(*entry)
for entry in PICTURES:
    check_picture(*entry)
check_card_cells()
for entry in PAGES:
    check_page(*entry)
for entry in SOUNDS:
    check_sound(*entry)

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
