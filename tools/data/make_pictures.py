"""Draws the game's pictures into resources/graphics (PIL, fixed seeds)."""
import os

import numpy
from PIL import Image, ImageDraw, ImageFont

import cardsheet
import rig

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SUIT_GLYPHS = ("\u2665", "\u2666", "\u2660", "\u2663")
SUIT_COLOURS = ((200, 20, 30), (220, 60, 20), (20, 20, 30), (20, 70, 30))
CARD_CELL = (64, 96)
POWER_CELL = 128
REWARDS = ("BANE\n\u2666", "DAMAGE\nUP", "SPEED\nUP", "LIFE\nUP", "BANE\n\u2663", "LIFE\nREGEN",
           "AMMO\nUP", "SHOT\nSPEED", "BANE\n\u2665", "CARD\nPOOL", "BANE\n\u2660")


def font(size):
    return ImageFont.truetype(FONT, size)


def card_cell(suit, rank):
    """One card, upright."""
    w, h = CARD_CELL
    cell = Image.new("RGB", CARD_CELL, (30, 30, 30))
    d = ImageDraw.Draw(cell)
    d.rounded_rectangle((1, 1, w - 2, h - 2), 6, fill=(250, 248, 240), outline=(90, 90, 90))
    ink = SUIT_COLOURS[suit]
    label = cardsheet.RANKS[rank - 1]
    d.text((5, 3), label, font=font(16), fill=ink)
    d.text((5, 20), SUIT_GLYPHS[suit], font=font(14), fill=ink)
    d.text((w // 2, h - 22), SUIT_GLYPHS[suit], font=font(26), fill=ink, anchor="mm")
    # The code block: its colour names the card (read back by the tests).
    d.rectangle((w // 2 - 10, h // 2 - 14, w // 2 + 9, h // 2 + 5), fill=cardsheet.block_colour(suit, rank))
    return cell


def cards_sprites():
    w, h = CARD_CELL
    sheet = Image.new("RGB", (w * cardsheet.COLUMNS, h * cardsheet.ROWS))
    for (row, column), (suit, rank) in sorted(cardsheet.cell_card().items()):
        sheet.paste(card_cell(suit, rank), (column * w, row * h))
    return sheet


def power_ups():
    n = POWER_CELL
    sheet = Image.new("RGB", (4 * n, 4 * n), (16, 16, 40))
    d = ImageDraw.Draw(sheet)
    for k in range(16):
        x, y = (k % 4) * n, (k // 4) * n
        hue = (60 + 37 * k) % 256
        d.rounded_rectangle((x + 4, y + 4, x + n - 5, y + n - 5), 12, fill=(40, hue // 2 + 40, 120),
                            outline=(240, 220, 120), width=3)
        text = REWARDS[k] if k < len(REWARDS) else "?"
        d.multiline_text((x + n // 2, y + n // 2), text, font=font(20), fill=(255, 255, 255),
                         anchor="mm", align="center")
        d.text((x + 10, y + 8), str(k), font=font(14), fill=(255, 230, 120))
    return sheet


def portrait(name, seed, tint):
    """A bonus card's back: a framed figure made of random circles."""
    rng = numpy.random.RandomState(seed)
    w, h = 256, 384
    img = Image.new("RGB", (w, h), tuple(c // 3 for c in tint))
    d = ImageDraw.Draw(img)
    for _ in range(40):
        x, y, r = rng.randint(0, w), rng.randint(0, h), rng.randint(6, 30)
        shade = tuple(int(c * rng.uniform(0.4, 1.0)) for c in tint)
        d.ellipse((x - r, y - r, x + r, y + r), fill=shade)
    d.ellipse((88, 70, 168, 150), fill=(235, 200, 170), outline=(0, 0, 0), width=3)
    d.polygon([(128, 150), (60, 300), (196, 300)], fill=tint, outline=(0, 0, 0))
    d.rectangle((6, 6, w - 7, h - 7), outline=(240, 220, 120), width=6)
    d.text((w // 2, h - 40), name, font=font(24), fill=(255, 255, 255), anchor="mm")
    return img


def tile():
    rng = numpy.random.RandomState(7)
    n = 256
    noise = rng.randint(0, 40, (n, n)).astype(numpy.int32)
    base = numpy.zeros((n, n, 3), numpy.int32)
    base[:, :] = (90, 84, 100)
    base += noise[:, :, None]
    base[0:3, :] = (50, 45, 60)
    base[:, 0:3] = (50, 45, 60)
    base[n // 2 - 1:n // 2 + 2, :] = (60, 55, 70)
    base[:, n // 2 - 1:n // 2 + 2] = (60, 55, 70)
    return Image.fromarray(base.clip(0, 255).astype(numpy.uint8), "RGB")


def bullet():
    n = 32
    y, x = numpy.mgrid[0:n, 0:n].astype(numpy.float64)
    r = numpy.hypot(x - (n - 1) / 2, y - (n - 1) / 2) / (n / 2)
    alpha = numpy.clip(1.0 - r, 0.0, 1.0) ** 1.5 * 255
    pixels = numpy.zeros((n, n, 4), numpy.uint8)
    pixels[:, :, 0] = 255
    pixels[:, :, 1] = numpy.clip(255 - r * 120, 0, 255).astype(numpy.uint8)
    pixels[:, :, 2] = numpy.clip(200 - r * 200, 0, 255).astype(numpy.uint8)
    pixels[:, :, 3] = alpha.astype(numpy.uint8)
    return Image.fromarray(pixels, "RGBA")


def logo(border=4):
    # Pictures are uploaded with repeat: a transparent border keeps an edge
    # column from showing again at the opposite edge.
    img = Image.new("RGBA", (512, 256), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((border, border, 511 - border, 255 - border), fill=(10, 8, 20))
    d.ellipse((30, 40, 210, 220), outline=(200, 120, 255), width=10)
    d.polygon([(120, 70), (170, 190), (70, 190)], fill=(200, 120, 255))
    # The word ends inside the border (72 points ran past the right edge);
    # its M still covers the picture's centre.
    d.text((370, 120), "MOPRA", font=font(60), fill=(240, 240, 255), anchor="mm")
    d.text((370, 190), "engine", font=font(28), fill=(160, 140, 220), anchor="mm")
    return img


def purple_frames(count=12):
    w, h = 320, 240
    y, x = numpy.mgrid[0:h, 0:w].astype(numpy.float64)
    frames = []
    for i in range(count):
        phase = 2 * numpy.pi * i / count
        wave = numpy.sin(x / 23.0 + phase) + numpy.sin(y / 17.0 - phase) + numpy.sin((x + y) / 41.0 + 2 * phase)
        t = (wave + 3) / 6
        pixels = numpy.zeros((h, w, 3), numpy.uint8)
        pixels[:, :, 0] = (60 + 120 * t).astype(numpy.uint8)
        pixels[:, :, 1] = (10 + 30 * t).astype(numpy.uint8)
        pixels[:, :, 2] = (90 + 150 * t).astype(numpy.uint8)
        frames.append(Image.fromarray(pixels, "RGB").quantize(64, dither=Image.Dither.NONE))
    return frames


SWATCH_COLOURS = {
    "skin": (236, 188, 150), "hair": (120, 60, 30), "suit": (70, 40, 110), "boots": (40, 30, 25),
    "metal": (170, 175, 185), "dark": (50, 50, 60), "wood": (130, 85, 40), "white": (245, 245, 240),
    "red": (200, 20, 30), "orange": (235, 110, 20), "black": (20, 20, 25), "green": (30, 130, 50),
    "gold": (230, 190, 60), "purple": (110, 50, 150), "blue": (40, 70, 160), "grey": (110, 110, 120),
}


def palette():
    """4 x 4 flat swatches in the order of rig.SWATCHES; models pick a cell centre."""
    img = Image.new("RGB", (64, 64))
    d = ImageDraw.Draw(img)
    for k, name in enumerate(rig.SWATCHES):
        x, y = (k % 4) * 16, (k // 4) * 16
        d.rectangle((x, y, x + 15, y + 15), fill=SWATCH_COLOURS[name])
    return img


def card_back():
    img = Image.new("RGB", (128, 192), (110, 50, 150))
    d = ImageDraw.Draw(img)
    for k in range(-192, 128, 12):
        d.line((k, 0, k + 192, 192), fill=(150, 90, 190), width=3)
        d.line((k + 192, 0, k, 192), fill=(150, 90, 190), width=3)
    d.rectangle((4, 4, 123, 187), outline=(240, 220, 120), width=5)
    return img


def main(out):
    os.makedirs(out, exist_ok=True)
    cards_sprites().save(os.path.join(out, "cards_sprites.png"), optimize=False)
    power_ups().save(os.path.join(out, "power_ups.png"))
    portrait("VORLESK", 11, (60, 150, 220)).save(os.path.join(out, "vorlesk.png"))
    portrait("PELMICK", 12, (220, 120, 60)).save(os.path.join(out, "pelmick_card.png"))
    portrait("MAD SORVANE", 13, (150, 60, 200)).save(os.path.join(out, "mad_sorvane.png"))
    tile().save(os.path.join(out, "tile_nivra.png"))
    bullet().save(os.path.join(out, "bullet2.png"))
    logo().save(os.path.join(out, "mopra_logo.png"))
    palette().save(os.path.join(out, "palette.png"))
    card_back().save(os.path.join(out, "card_back.png"))
    frames = purple_frames()
    frames[0].save(os.path.join(out, "purple.gif"), save_all=True, append_images=frames[1:], duration=80, loop=0)


if __name__ == "__main__":
    import sys
    main(sys.argv[1])
