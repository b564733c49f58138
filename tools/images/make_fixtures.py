#!/usr/bin/env python3
"""Writes the image test fixtures under tests/images/data.

good/    small pictures of every format the image readers take; the pixel at
         (x, y) (from the top-left) of a picture is Pattern(x, y) unless the
         test table says otherwise.
broken/  malformed files that every reader must refuse cleanly (also the seed
         corpus of the image fuzz targets).
apng/    animated PNGs and their frames as composed by apngdis, the reference.

Next to a good picture PIL reads, NAME.expect.png holds its pixels as PIL
decodes them (RGBA, top row first); where a file's values are defined by a
rule rather than by PIL, the generator writes them itself and says so.
broken.txt lists broken files with the reason each is refused for.

Run from the repository root with Debian's Python (python3-pil; apngdis and
cjpeg make the reference frames and the libjpeg restart files):
/usr/bin/python3 tools/images/make_fixtures.py
"""
import io
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

from PIL import Image

import tiff_fixtures

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(ROOT, "tests", "images", "data")


def pattern(x, y):
    """RGBA of the test pattern; must match Pattern() in the tests."""
    return ((x * 40 + 10) & 255, (y * 50 + 20) & 255, ((x + y) * 20 + 5) & 255, 255)


def grey(x, y):
    return (x * 30 + y * 7 + 3) & 255


def write(folder, name, data):
    path = os.path.join(DATA, folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# Side of the single-colour pictures: the largest this generator makes, so that
# the most compressible valid files show the size bounds are loose enough.
LARGEST = 2048

# Broken files and the reason each must give: (folder/name, reason).
REASONS = []


def refuse(name, data, reason):
    write("broken", name, data)
    REASONS.append((name, reason))


def write_expected(folder, name, image):
    """image: PIL RGBA picture of what the fixture must decode to."""
    path = os.path.join(DATA, folder, name + ".expect.png")
    image.convert("RGBA").save(path, optimize=True)


def expect_from_pil(folder, name):
    """The pixels PIL decodes from a fixture (its first frame)."""
    with Image.open(os.path.join(DATA, folder, name)) as im:
        im.load()
        if im.mode in ("I;16", "I;16B", "I"):
            # PIL clips 16-bit grey to 8 bits instead of scaling; the high byte
            # is the 8-bit value, and the tRNS grey key makes alpha 0.
            key = im.info.get("transparency")
            values = list(im.getdata())
            rgba = Image.new("RGBA", im.size)
            rgba.putdata([(v >> 8, v >> 8, v >> 8, 0 if v == key else 255) for v in values])
            write_expected(folder, name, rgba)
            return
        write_expected(folder, name, im.convert("RGBA"))


# ---------------------------------------------------------------- PNG / APNG
SIG = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def raw_chunk(length, kind, data):
    """A chunk with a stated length that need not match its data."""
    return struct.pack(">I", length) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def ihdr(w, h, colour_type, depth=8):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, 0))


def png_data(rows, bpp):
    """zlib data of rows (lists of byte tuples), filter 0."""
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px[:bpp]) for row in rows)
    return zlib.compress(raw, 9)


def png(w, h, colour_type, rows, bpp, extra=b""):
    return SIG + ihdr(w, h, colour_type) + extra + chunk(b"IDAT", png_data(rows, bpp)) + chunk(b"IEND", b"")


def rgba_rows(w, h, f=pattern):
    return [[f(x, y) for x in range(w)] for y in range(h)]


def fctl(seq, w, h, x, y, dispose, blend, num=1, den=10):
    return chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, w, h, x, y, num, den, dispose, blend))


def fdat(seq, data):
    return chunk(b"fdAT", struct.pack(">I", seq) + data)


def actl(frames, plays):
    return chunk(b"acTL", struct.pack(">II", frames, plays))


def solid(w, h, rgba):
    return [[rgba for _ in range(w)] for _ in range(h)]


def apng(w, h, frames, plays=0, colour_type=6, bpp=4, default_in_animation=True, extra=b""):
    """frames: list of (x, y, rows, dispose, blend). The first frame is the
    IDAT (default image) when default_in_animation."""
    out = SIG + ihdr(w, h, colour_type) + extra
    count = len(frames)
    out += actl(count, plays)
    seq = 0
    for i, (x, y, rows, dispose, blend) in enumerate(frames):
        fw, fh = len(rows[0]), len(rows)
        if i == 0 and not default_in_animation:
            out += chunk(b"IDAT", png_data(solid(w, h, (9, 9, 9, 255)), bpp))
        out += fctl(seq, fw, fh, x, y, dispose, blend)
        seq += 1
        data = png_data(rows, bpp)
        if i == 0 and default_in_animation:
            out += chunk(b"IDAT", data)
        else:
            out += fdat(seq, data)
            seq += 1
    return out + chunk(b"IEND", b"")


def translucent(x, y):
    r, g, b, _ = pattern(x, y)
    return (r, g, b, 128 if (x + y) % 2 else 0)


def make_png():
    write("good", "rgba.png", png(5, 4, 6, [[(r, g, b, (x * 60 + y) & 255) for x, (r, g, b, _) in enumerate(row)]
                                            for y, row in enumerate(rgba_rows(5, 4))], 4))
    write("good", "rgb.png", png(5, 4, 2, rgba_rows(5, 4), 3))
    write("good", "grey.png", png(5, 4, 0, [[(grey(x, y),) for x in range(5)] for y in range(4)], 1))
    write("good", "greyalpha.png", png(5, 4, 4, [[(grey(x, y), 200) for x in range(5)] for y in range(4)], 2))
    # A JPEG-less "unknown extension" case reuses rgb.png under another name.
    write("good", "picture", png(5, 4, 2, rgba_rows(5, 4), 3))

    # Animated PNGs, composed by apngdis for reference.
    write("apng", "three.png", apng(8, 6, [
        (0, 0, rgba_rows(8, 6), 0, 0),
        (2, 1, [[translucent(x, y) for x in range(3)] for y in range(2)], 1, 1),
        (4, 3, solid(4, 3, (250, 0, 0, 255)), 2, 0),
        (0, 4, solid(2, 2, (0, 0, 0, 255)), 0, 1),
    ]))
    write("apng", "firstframe.png", apng(6, 4, [
        # dispose previous on frame 0 acts as background, blend over as source
        (0, 0, [[(10, 20, 30, 100) for _ in range(6)] for _ in range(4)], 2, 1),
        (1, 1, solid(2, 2, (0, 200, 0, 128)), 0, 1),
    ]))
    write("apng", "hiddendefault.png", apng(4, 4, [
        (0, 0, rgba_rows(4, 4), 0, 0),
        (1, 1, solid(2, 2, (0, 0, 255, 255)), 0, 0),
    ], plays=3, default_in_animation=False))
    palette = chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]))
    trns = chunk(b"tRNS", bytes([255, 128, 0]))
    write("apng", "palette.png", apng(4, 2, [
        (0, 0, [[(x % 3,) for x in range(4)] for _ in range(2)], 0, 0),
        (0, 0, [[((x + 1) % 3,) for x in range(4)] for _ in range(2)], 0, 1),
    ], colour_type=3, bpp=1, extra=palette + trns))

    make_png_transparency()
    make_png_palette()
    make_png_sizes()

    # Frames without alpha come as four channels, alpha 255.
    write("apng", "rgb.png", apng(4, 4, [
        (0, 0, rgba_rows(4, 4), 0, 0), (1, 1, solid(2, 2, (0, 0, 255, 255)), 0, 0)], colour_type=2, bpp=3))
    write("apng", "palette_no_trns.png", apng(4, 2, [
        (0, 0, [[(x % 3,) for x in range(4)] for _ in range(2)], 0, 0),
        (0, 0, [[((x + 2) % 3,) for x in range(4)] for _ in range(2)], 0, 0)], colour_type=3, bpp=1, extra=palette))
    make_apng_writers()

    # Animations that must fail.
    frame = png_data(solid(2, 2, (1, 2, 3, 255)), 4)
    base = SIG + ihdr(8, 8, 6) + actl(2, 0) + fctl(0, 8, 8, 0, 0, 0, 0) + chunk(b"IDAT", png_data(solid(8, 8, (5, 5, 5, 255)), 4))
    # x_offset + width wraps around 32 bits
    write("broken", "apng_frame_wraps.png", base + fctl(1, 0x20, 2, 0xFFFFFFF0, 0, 0, 0) + fdat(2, frame) + chunk(b"IEND", b""))
    write("broken", "apng_frame_outside.png", base + fctl(1, 2, 2, 7, 0, 0, 0) + fdat(2, frame) + chunk(b"IEND", b""))
    write("broken", "apng_short_fdat.png", base + fctl(1, 2, 2, 0, 0, 0, 0) + chunk(b"fdAT", b"\x00\x01") + chunk(b"IEND", b""))
    write("broken", "apng_bad_frame_data.png", base + fctl(1, 2, 2, 0, 0, 0, 0) + fdat(2, b"not zlib at all") + chunk(b"IEND", b""))
    # Announces five frames and holds two: the two are the animation.
    write("apng", "missing_frames.png", SIG + ihdr(8, 8, 6) + actl(5, 0) + fctl(0, 8, 8, 0, 0, 0, 0)
          + chunk(b"IDAT", png_data(solid(8, 8, (5, 5, 5, 255)), 4)) + fctl(1, 2, 2, 0, 0, 0, 0) + fdat(2, frame) + chunk(b"IEND", b""))
    write("broken", "apng_huge_length.png", base + fctl(1, 2, 2, 0, 0, 0, 0) + raw_chunk(0x80000010, b"fdAT", b"\x00" * 8))
    write("broken", "apng_huge_frames.png", SIG + ihdr(4000, 4000, 6) + actl(0xFFFFFFF0, 0) + fctl(0, 1, 1, 0, 0, 0, 0)
          + chunk(b"IDAT", png_data(solid(1, 1, (5, 5, 5, 255)), 4)) + chunk(b"IEND", b""))
    write("broken", "apng_bad_dispose.png", base + fctl(1, 2, 2, 0, 0, 3, 0) + fdat(2, frame) + chunk(b"IEND", b""))

    good = png(5, 4, 2, rgba_rows(5, 4), 3)
    write("broken", "png_truncated.png", good[: len(good) - 20])
    write("broken", "png_signature_only.png", SIG)
    write("broken", "png_huge.png", SIG + ihdr(100000, 100000, 6) + chunk(b"IDAT", png_data(solid(1, 1, (0, 0, 0, 0)), 4)) + chunk(b"IEND", b""))
    write("broken", "png_wide.png", SIG + ihdr(1 << 20, 1, 6) + chunk(b"IDAT", png_data(solid(1, 1, (0, 0, 0, 0)), 4)) + chunk(b"IEND", b""))
    write("broken", "png_zero_width.png", SIG + ihdr(0, 4, 6) + chunk(b"IDAT", png_data(solid(1, 1, (0, 0, 0, 0)), 4)) + chunk(b"IEND", b""))
    write("broken", "png_no_idat.png", SIG + ihdr(4, 4, 6) + chunk(b"IEND", b""))
    write("broken", "empty.png", b"")


def png_rows(w, h, colour_type, depth, rows, extra=b""):
    """A PNG of already packed rows (bytes each), filter 0."""
    data = zlib.compress(b"".join(b"\x00" + row for row in rows), 9)
    return SIG + ihdr(w, h, colour_type, depth) + extra + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def be16(values):
    return b"".join(struct.pack(">H", v) for v in values)


def make_png_transparency():
    """Grey + alpha keeps its alpha; tRNS keys of grey and colour apply."""
    w, h = 5, 4
    write("good", "greyalpha16.png", png_rows(w, h, 4, 16, [
        be16(v for x in range(w) for v in (grey(x, y) * 257 + x, (x * 60 + y * 9) * 65 & 0xFFFF)) for y in range(h)]))
    key = grey(2, 1)
    write("good", "grey_trns.png", png_rows(w, h, 0, 8, [bytes(grey(x, y) for x in range(w)) for y in range(h)],
                                            chunk(b"tRNS", struct.pack(">H", key))))
    key16 = grey(1, 2) * 257
    write("good", "grey16_trns.png", png_rows(w, h, 0, 16, [be16(grey(x, y) * 257 for x in range(w)) for y in range(h)],
                                              chunk(b"tRNS", struct.pack(">H", key16))))
    r, g, b, _ = pattern(3, 2)
    write("good", "rgb_trns.png", png_rows(w, h, 2, 8, [bytes(v for x in range(w) for v in pattern(x, y)[:3]) for y in range(h)],
                                           chunk(b"tRNS", struct.pack(">HHH", r, g, b))))
    # 16-bit colour with a key: PIL compares its 8-bit pixels with the 16-bit
    # key, so the expected pixels are written here (high bytes, alpha 0 at the
    # key).
    colour16 = [[tuple(v * 257 + (x & 1) for v in pattern(x, y)[:3]) for x in range(w)] for y in range(h)]
    key = colour16[1][4]
    write("good", "rgb16_trns.png", png_rows(w, h, 2, 16, [be16(v for px in row for v in px) for row in colour16],
                                             chunk(b"tRNS", struct.pack(">HHH", *key))))
    rgba = Image.new("RGBA", (w, h))
    rgba.putdata([tuple(v >> 8 for v in px) + (0 if px == key else 255,) for row in colour16 for px in row])
    write_expected("good", "rgb16_trns.png", rgba)
    for name in ("greyalpha.png", "greyalpha16.png", "grey_trns.png", "grey16_trns.png", "rgb_trns.png",
                 "rgba.png", "rgb.png", "grey.png"):
        expect_from_pil("good", name)


def palette_expected(folder, name, palette, alphas):
    """Indexes as PIL reads them; an index past the palette is opaque black
    (libpng's rule, which the engine follows)."""
    with Image.open(os.path.join(DATA, folder, name)) as im:
        indexes = list(im.getdata())
        size = im.size
    colours = [tuple(palette[i * 3:i * 3 + 3]) + ((alphas[i] if i < len(alphas) else 255),)
               for i in range(len(palette) // 3)]
    rgba = Image.new("RGBA", size)
    rgba.putdata([colours[i] if i < len(colours) else (0, 0, 0, 255) for i in indexes])
    write_expected(folder, name, rgba)


def make_png_palette():
    """Palette indexes past a short PLTE chunk."""
    palette = bytes([200, 10, 20, 30, 180, 40])
    rows = [bytes((x + y) % 4 for x in range(5)) for y in range(4)]
    write("good", "palette_short.png", png_rows(5, 4, 3, 8, rows, chunk(b"PLTE", palette)))
    palette_expected("good", "palette_short.png", palette, [])
    alphas = bytes([255, 90])
    write("good", "palette_short_trns.png", png_rows(5, 4, 3, 8, rows, chunk(b"PLTE", palette) + chunk(b"tRNS", alphas)))
    palette_expected("good", "palette_short_trns.png", palette, alphas)
    # 4-bit indexes up to 15 over three colours.
    packed = [bytes(((2 * i + y) % 16) << 4 | ((2 * i + 1 + y) % 16) for i in range(4)) for y in range(2)]
    write("good", "palette_short4.png", png_rows(8, 2, 3, 4, packed, chunk(b"PLTE", palette + bytes([1, 2, 3]))))
    palette_expected("good", "palette_short4.png", palette + bytes([1, 2, 3]), [])
    # Animated: both frames index past the two-entry palette.
    write("apng", "palette_short.png", apng(4, 2, [
        (0, 0, [[(x,) for x in range(4)] for _ in range(2)], 0, 0),
        (1, 0, [[(3 - x,) for x in range(2)] for _ in range(2)], 0, 1),
    ], colour_type=3, bpp=1, extra=chunk(b"PLTE", palette) + chunk(b"tRNS", bytes([255, 128]))))
    refuse("png_trns_past_palette.png", png_rows(5, 4, 3, 8, rows, chunk(b"PLTE", palette) + chunk(b"tRNS", bytes([1, 2, 3]))),
           "transparency longer than the palette")


def make_png_sizes():
    """The most compressible picture loads; a small file declaring a huge one
    is refused."""
    one = png_rows(LARGEST, LARGEST, 0, 1, [b"\xFF" * (LARGEST // 8)] * LARGEST)
    write("good", "single.png", one)
    expect_from_pil("good", "single.png")
    small = png_rows(64, 64, 6, 8, [bytes((10, 200, 30, 255)) * 64] * 64)
    at = small.index(b"IHDR") + 4
    refuse("png_huge_small.png", small[:at] + struct.pack(">II", 16384, 4096) + small[at + 8:],
           "image data too short for the picture size")


def noise_frames(w, h, count):
    """Frames of pseudo-random pixels (little for deflate to win), each with a
    translucent band, so that a frame's data fills several chunks."""
    state = 12345
    frames = []
    for k in range(count):
        pixels = []
        for y in range(h):
            for x in range(w):
                state = (state * 1103515245 + 12345) & 0x7FFFFFFF
                alpha = 128 if (y + k) % 8 < 2 else 255
                pixels.append((state & 255, (state >> 8) & 255, (state >> 16) & 255, alpha))
        image = Image.new("RGBA", (w, h))
        image.putdata(pixels)
        frames.append(image)
    return frames


def make_apng_writers():
    """Animated PNGs as PIL and ffmpeg write them, in each colour type: both
    split a frame's data over several IDAT or fdAT chunks (PIL at its block
    size, here 1 KB; ffmpeg at 4 KB)."""
    from PIL import ImageFile
    frames = noise_frames(48, 40, 3)
    block = ImageFile.MAXBLOCK
    ImageFile.MAXBLOCK = 1024
    for mode in ("RGBA", "RGB", "P", "L"):
        images = [f if mode == "RGBA" else f.convert(mode) for f in frames]
        out = io.BytesIO()
        images[0].save(out, format="PNG", save_all=True, append_images=images[1:], duration=100, loop=0,
                       disposal=0, blend=0)
        write("apng", "pil_%s.png" % mode.lower(), out.getvalue())
    ImageFile.MAXBLOCK = block
    with tempfile.TemporaryDirectory() as tmp:
        for i, f in enumerate(frames):
            f.save(os.path.join(tmp, "in%d.png" % i))
        for fmt in ("rgba", "rgb24", "pal8", "gray"):
            out = os.path.join(tmp, "out.png")
            subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-framerate", "10", "-i", os.path.join(tmp, "in%d.png"),
                            "-pix_fmt", fmt, "-plays", "0", "-f", "apng", out], check=True)
            with open(out, "rb") as f:
                write("apng", "ffmpeg_%s.png" % fmt, f.read())


def apng_references():
    """Frames of every animated PNG as composed by apngdis."""
    folder = os.path.join(DATA, "apng")
    for name in sorted(os.listdir(folder)):
        if "_frame" in name or not name.endswith(".png"):
            continue
        stem = name[:-4]
        with tempfile.TemporaryDirectory() as tmp:
            shutil.copy(os.path.join(folder, name), os.path.join(tmp, name))
            subprocess.run(["apngdis", name, "frame"], cwd=tmp, check=True, stdout=subprocess.DEVNULL)
            for out in sorted(os.listdir(tmp)):
                if out.startswith("frame") and out.endswith(".png"):
                    index = int(out[5:-4])
                    shutil.copy(os.path.join(tmp, out), os.path.join(folder, "%s_frame%d.png" % (stem, index)))


# ---------------------------------------------------------------- GIF
def lzw(indices, min_size):
    """GIF LZW with only literal codes: a clear code before the table would
    widen the code size."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    size = min_size + 1
    codes = [clear]
    room = (1 << size) - (clear + 2) - 1
    used = 0
    for v in indices:
        if used == room:
            codes.append(clear)
            used = 0
        codes.append(v)
        used += 1
    codes.append(end)
    bits, count, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << count
        count += size
        while count >= 8:
            out.append(bits & 255)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 255)
    blocks = bytearray([min_size])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b"\x00")


def gif(w, h, palette, frames, loop=True):
    """frames: (x, y, fw, fh, indices, dispose, transparent or None)."""
    bits = max(1, (len(palette) - 1).bit_length())
    table = b"".join(bytes(c) for c in palette) + b"\x00" * 3 * ((1 << bits) - len(palette))
    out = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | (bits - 1), 0, 0) + table
    if loop:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for x, y, fw, fh, indices, dispose, transparent in frames:
        packed = (dispose << 2) | (1 if transparent is not None else 0)
        out += b"\x21\xF9\x04" + struct.pack("<BHB", packed, 10, transparent or 0) + b"\x00"
        out += b"\x2C" + struct.pack("<HHHHB", x, y, fw, fh, 0) + lzw(indices, max(2, bits))
    return out + b"\x3B"


GIF_PALETTE = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (255, 255, 255)]


def make_gif():
    w, h = 6, 5
    first = [(x + y) % 4 for y in range(h) for x in range(w)]
    frames = [
        (0, 0, w, h, first, 1, None),
        (1, 1, 2, 2, [4, 4, 4, 4], 1, None),
        (3, 2, 3, 3, [5, 0, 5, 0, 5, 0, 5, 0, 5], 1, 0),
    ]
    write("good", "anim.gif", gif(w, h, GIF_PALETTE, frames))
    write("good", "still.gif", gif(w, h, GIF_PALETTE, frames[:1], loop=False))
    # Restoring the previous frame (disposal 3) over several frames.
    restore = [(0, 0, w, h, first, 1, None)] + [(i % 4, 1, 2, 2, [5, 5, 5, 5], 3, None) for i in range(5)]
    write("good", "restore.gif", gif(w, h, GIF_PALETTE, restore))

    expect_from_pil("good", "still.gif")
    single = Image.new("P", (LARGEST, LARGEST), 1)
    single.putpalette([0, 0, 0, 40, 160, 90] + [0] * 762)
    single.save(os.path.join(DATA, "good", "single.gif"))
    expect_from_pil("good", "single.gif")
    # The picture and its frame edited to 16384 x 4096.
    still = gif(w, h, GIF_PALETTE, frames[:1], loop=False)
    frame = still.index(b"\x2C")
    huge = struct.pack("<HH", 16384, 4096)
    refuse("gif_huge_small.gif", still[:6] + huge + still[10:frame + 5] + huge + still[frame + 9:],
           "image data too short for the frame size")

    good = gif(w, h, GIF_PALETTE, frames)
    write("broken", "gif_truncated.gif", good[: len(good) - 12])
    write("broken", "gif_header_only.gif", good[:13])
    write("broken", "gif_huge.gif", gif(65535, 65535, GIF_PALETTE, [(0, 0, 1, 1, [1], 1, None)]))
    write("broken", "gif_zero.gif", gif(0, 0, GIF_PALETTE, [(0, 0, 0, 0, [], 1, None)]))
    write("broken", "gif_frame_outside.gif", gif(w, h, GIF_PALETTE, [(5, 4, 2, 2, [1, 1, 1, 1], 1, None)]))
    write("broken", "gif_no_frames.gif", gif(w, h, GIF_PALETTE, []))
    write("broken", "gif_bad_block.gif", good[:-1] + b"\x99\x3B")
    many = [(0, 0, 1, 1, [1], 1, None)] * 4097
    write("broken", "gif_many_frames.gif", gif(4, 4, GIF_PALETTE, many, loop=False))


# ---------------------------------------------------------------- BMP
def bmp(w, h, rows, top_down=False):
    stride = (w * 3 + 3) & ~3
    pixels = b""
    order = rows if top_down else list(reversed(rows))
    for row in order:
        line = b"".join(bytes((b, g, r)) for r, g, b, _ in row)
        pixels += line + b"\x00" * (stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def bmp_indexed(w, h, bpp, table, indexes):
    """Bottom-up BMP of colour indexes (rows from the top); table: RGB tuples."""
    stride = ((w * bpp + 31) // 32) * 4
    pixels = b""
    for row in reversed(indexes):
        bits = 0
        for v in row:
            bits = (bits << bpp) | v
        bits <<= stride * 8 - w * bpp
        pixels += bits.to_bytes(stride, "big")
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in table)
    offset = 54 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(pixels), 2835, 2835, len(table), 0)
    return header + info + colours + pixels


BMP_TABLE = [(250, 0, 0), (0, 250, 0), (0, 0, 250), (90, 90, 90), (10, 20, 30)]


def make_bmp_indexed():
    """Colour tables and the indexes that must stay inside them."""
    w, h = 11, 3
    for bpp in (1, 4, 8):
        size = min(len(BMP_TABLE), 1 << bpp)
        rows = [[(x + y) % size for x in range(w)] for y in range(h)]
        write("good", "indexed%d.bmp" % bpp, bmp_indexed(w, h, bpp, BMP_TABLE[:size], rows))
        expect_from_pil("good", "indexed%d.bmp" % bpp)
        past = [[(x + y) % (size + 1) if bpp > 1 else (x + y) % 2 for x in range(w)] for y in range(h)]
        table = BMP_TABLE[:size] if bpp > 1 else BMP_TABLE[:1]
        refuse("bmp_index_past_table%d.bmp" % bpp, bmp_indexed(w, h, bpp, table, past),
               "palette index past the colour table")


def make_bmp():
    make_bmp_indexed()
    write("good", "rgb.bmp", bmp(5, 3, rgba_rows(5, 3)))
    write("good", "topdown.bmp", bmp(5, 3, rgba_rows(5, 3), top_down=True))
    good = bmp(5, 3, rgba_rows(5, 3))
    write("broken", "bmp_truncated.bmp", good[:60])
    write("broken", "bmp_huge.bmp", good[:18] + struct.pack("<ii", 1000000, 1000000) + good[26:])
    write("broken", "bmp_zero.bmp", good[:18] + struct.pack("<ii", 0, 0) + good[26:])


# ---------------------------------------------------------------- PSD
def psd(w, h, rows, rle=False):
    out = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, h, w, 8, 3)
    out += struct.pack(">III", 0, 0, 0)
    planes = [[bytes(row[x][c] for x in range(w)) for row in rows] for c in range(3)]
    if not rle:
        return out + struct.pack(">H", 0) + b"".join(line for plane in planes for line in plane)
    packed = []
    for plane in planes:
        for line in plane:
            packed.append(bytes([len(line) - 1]) + line)  # one literal run per row
    counts = b"".join(struct.pack(">H", len(p)) for p in packed)
    return out + struct.pack(">H", 1) + counts + b"".join(packed)


def make_psd():
    write("good", "rgb.psd", psd(5, 4, rgba_rows(5, 4)))
    write("good", "rle.psd", psd(5, 4, rgba_rows(5, 4), rle=True))
    good = psd(5, 4, rgba_rows(5, 4))
    write("broken", "psd_truncated.psd", good[: len(good) - 30])
    write("broken", "psd_huge.psd", good[:14] + struct.pack(">II", 30000, 30000) + good[22:])
    bad = psd(5, 4, rgba_rows(5, 4), rle=True)
    write("broken", "psd_rle_truncated.psd", bad[: len(bad) - 25])


# ---------------------------------------------------------------- HDR
def rgbe(r, g, b):
    import math
    m = max(r, g, b)
    if m < 1e-32:
        return (0, 0, 0, 0)
    mant, e = math.frexp(m)
    scale = mant * 256.0 / m
    return (int(r * scale), int(g * scale), int(b * scale), e + 128)


def hdr_value(x, y):
    """Float RGB of the HDR pattern; every value is exact in RGBE."""
    return ((x + 1) / 16.0, (y + 1) / 8.0, 0.5)


def hdr(w, h, rle=True):
    out = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + ("-Y %d +X %d\n" % (h, w)).encode()
    for y in range(h):
        px = [rgbe(*hdr_value(x, y)) for x in range(w)]
        if not rle:
            out += b"".join(bytes(p) for p in px)
            continue
        out += bytes([2, 2, w >> 8, w & 255])
        for c in range(4):
            values = bytes(p[c] for p in px)
            for i in range(0, w, 128):
                part = values[i:i + 128]
                out += bytes([len(part)]) + part
    return out


def make_hdr():
    write("good", "rle.hdr", hdr(9, 3))
    write("good", "flat.hdr", hdr(4, 3, rle=False))
    good = hdr(9, 3)
    write("broken", "hdr_truncated_rle.hdr", good[: len(good) - 7])
    write("broken", "hdr_huge.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 100000 +X 100000\n" + b"\x00" * 16)
    write("broken", "hdr_zero.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 0 +X 0\n")
    write("broken", "hdr_header_only.hdr", b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n")


# ---------------------------------------------------------------- TGA
def tga_header(image_type, w, h, depth, descriptor, id_bytes=b"", cmap_type=0):
    return struct.pack("<BBBHHBHHHHBB", len(id_bytes), cmap_type, image_type, 0, 0, 0, 0, 0, w, h, depth, descriptor) + id_bytes


def bgr(px, depth):
    r, g, b, a = px
    return bytes((b, g, r, a)) if depth == 32 else bytes((b, g, r))


def tga_rows_from_bottom(rows):
    return list(reversed(rows))


def make_tga():
    rows = rgba_rows(3, 2)
    # 24-bit, rows from the bottom
    write("good", "rgb_bottom.tga", tga_header(2, 3, 2, 24, 0x00, b"id!") +
          b"".join(bgr(p, 24) for row in tga_rows_from_bottom(rows) for p in row))
    # 32-bit, rows from the top
    alpha_rows = [[(r, g, b, 100 + x) for x, (r, g, b, _) in enumerate(row)] for row in rows]
    write("good", "rgba_top.tga", tga_header(2, 3, 2, 32, 0x28) +
          b"".join(bgr(p, 32) for row in alpha_rows for p in row))
    # grey, rows from the top
    write("good", "grey.tga", tga_header(3, 3, 2, 8, 0x20) + bytes(grey(x, y) for y in range(2) for x in range(3)))
    # 16-bit true colour (5-5-5), rows from the top
    def c555(x, y):
        r, g, b, _ = pattern(x, y)
        return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))
    write("good", "rgb16.tga", tga_header(2, 3, 2, 16, 0x20) + b"".join(c555(x, y) for y in range(2) for x in range(3)))
    # run-length 32-bit, 5 x 1: a 3-pixel run then a 2-pixel raw packet
    p = [(1, 2, 3, 255), (40, 50, 60, 70), (80, 90, 100, 110)]
    write("good", "rle_runraw.tga", tga_header(10, 5, 1, 32, 0x08) +
          bytes([0x80 | 2]) + bgr(p[0], 32) + bytes([1]) + bgr(p[1], 32) + bgr(p[2], 32))
    # run-length 32-bit, 4 x 1: a 3-pixel run then a raw packet of one pixel
    write("good", "rle_lastraw.tga", tga_header(10, 4, 1, 32, 0x08) +
          bytes([0x80 | 2]) + bgr(p[0], 32) + bytes([0]) + bgr(p[2], 32))
    # run-length grey 4 x 2
    write("good", "rle_grey.tga", tga_header(11, 4, 2, 8, 0x00) + bytes([0x80 | 3, 7, 3, 1, 2, 3, 4]))
    # image type 1 without a colour map: loads empty
    write("good", "type1.tga", tga_header(1, 3, 2, 8, 0) + b"\x00" * 6)

    # Grey 768 x 2048 of 16 bits whose header lacks its last byte: any class
    # that hands it to stb_image takes it for a TGA by its content.
    short = tga_header(3, 768, 2048, 16, 0)[:17]
    refuse("tga_content_short.psd", short, "truncated pixel data")
    refuse("tga_content_short", short, "truncated pixel data")
    refuse("tga_content_short.tga", short, "truncated header")

    good = tga_header(2, 3, 2, 24, 0x00) + b"\x01" * 18
    write("broken", "tga_colourmap.tga", tga_header(1, 3, 2, 8, 0, cmap_type=1) + b"\x00" * 6)
    write("broken", "tga_truncated_header.tga", good[:14])
    write("broken", "tga_truncated_pixels.tga", good[:30])
    write("broken", "tga_truncated_id.tga", tga_header(2, 3, 2, 24, 0, b"x" * 200)[:100])
    write("broken", "tga_rle_overrun.tga", tga_header(10, 4, 1, 32, 0) + bytes([0x80 | 127]) + bgr(p[0], 32))
    write("broken", "tga_rle_raw_overrun.tga", tga_header(10, 2, 1, 24, 0) + bytes([5]) + b"\x00" * 18)
    write("broken", "tga_rle_truncated.tga", tga_header(10, 4, 4, 32, 0) + bytes([0x80 | 3]) + bgr(p[0], 32))
    write("broken", "tga_zero.tga", tga_header(2, 0, 0, 24, 0))
    write("broken", "tga_huge.tga", tga_header(2, 65535, 65535, 32, 0) + b"\x00" * 64)
    write("broken", "tga_bad_depth.tga", tga_header(2, 3, 2, 12, 0) + b"\x00" * 18)
    write("broken", "tga_bad_alpha.tga", tga_header(2, 3, 2, 32, 0x04) + b"\x00" * 24)


# ---------------------------------------------------------------- DDS
def dds(w, h, faces, cube=True, rgb=True, bits=32, fourcc=b"\x00\x00\x00\x00", pitch=None, flags=0x100F):
    header = bytearray(124)
    struct.pack_into("<IIIII", header, 0, 124, flags if pitch is not None else flags & ~0x8, h, w, pitch or 0)
    struct.pack_into("<II", header, 72, 32, (0x40 if rgb else 0) | (0x4 if fourcc != b"\x00" * 4 else 0))
    header[80:84] = fourcc
    struct.pack_into("<IIIII", header, 84, bits, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    struct.pack_into("<II", header, 104, 0x1000 | (0x8 if cube else 0), 0xFE00 if cube else 0)
    return b"DDS " + bytes(header) + faces


def face_pixel(f, x, y):
    r, g, b, _ = pattern(x, y)
    return (r, g, (b + f * 30) & 255, 200 + f)


def dds_faces(w, h, pitch):
    out = b""
    for f in range(6):
        for y in range(h):
            line = b"".join(bytes((face_pixel(f, x, y)[2], face_pixel(f, x, y)[1], face_pixel(f, x, y)[0], face_pixel(f, x, y)[3])) for x in range(w))
            out += line + b"\xEE" * (pitch - len(line))
    return out


def make_dds():
    write("good", "cube.dds", dds(3, 2, dds_faces(3, 2, 16), pitch=16))
    write("good", "cube_nopitch.dds", dds(3, 2, dds_faces(3, 2, 12)))
    write("broken", "dds_plain.dds", dds(3, 2, dds_faces(3, 2, 12)[:24], cube=False))
    write("broken", "dds_truncated_header.dds", dds(3, 2, b"")[:60])
    write("broken", "dds_truncated_faces.dds", dds(3, 2, dds_faces(3, 2, 12)[:100]))
    write("broken", "dds_compressed_cube.dds", dds(4, 4, b"\x00" * 48, rgb=False, fourcc=b"DXT1"))
    write("broken", "dds_cube_24bit.dds", dds(3, 2, b"\x00" * 108, bits=24))
    write("broken", "dds_short_pitch.dds", dds(3, 2, dds_faces(3, 2, 12), pitch=4))
    write("broken", "dds_huge.dds", dds(100000, 100000, b"\x00" * 64))
    write("broken", "dds_unknown_format.dds", dds(3, 2, dds_faces(3, 2, 12), rgb=False))


# ---------------------------------------------------------------- JPEG
def jpeg_grey_blocks(w, h, level, restart=0):
    """Baseline grey JPEG whose 8x8 blocks are flat: only DC coefficients;
    with a restart marker every restart blocks when given."""
    dc_bits = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
    dc_vals = list(range(12))
    ac_bits = [0, 1] + [0] * 14          # one code of length 2... (EOB only)
    ac_vals = [0x00]
    # canonical codes of the DC table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(dc_bits[length - 1]):
            codes[dc_vals[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    eob = (0, 2)
    out = bytearray(b"\xFF\xD8")
    out += b"\xFF\xDB" + struct.pack(">HB", 67, 0) + bytes([1] * 64)
    out += b"\xFF\xC0" + struct.pack(">HBHHB", 11, 8, h, w, 1) + bytes([1, 0x11, 0])
    out += b"\xFF\xC4" + struct.pack(">HB", 3 + 16 + len(dc_vals), 0x00) + bytes(dc_bits) + bytes(dc_vals)
    out += b"\xFF\xC4" + struct.pack(">HB", 3 + 16 + len(ac_vals), 0x10) + bytes(ac_bits) + bytes(ac_vals)
    if restart:
        out += b"\xFF\xDD" + struct.pack(">HH", 4, restart)
    out += b"\xFF\xDA" + struct.pack(">HB", 8, 1) + bytes([1, 0x00, 0, 63, 0])
    bits, count, data = 0, 0, bytearray()

    def put(value, length):
        nonlocal bits, count
        for i in range(length - 1, -1, -1):
            bits = (bits << 1) | ((value >> i) & 1)
            count += 1
            if count == 8:
                data.append(bits)
                if bits == 0xFF:
                    data.append(0)
                bits, count = 0, 0

    previous = 0
    blocks = [(bx, by) for by in range(0, h, 8) for bx in range(0, w, 8)]
    for n, (bx, by) in enumerate(blocks):
            if restart and n and n % restart == 0:
                if count:
                    put((1 << (8 - count)) - 1, 8 - count)
                data.extend(bytes((0xFF, 0xD0 + (n // restart - 1) % 8)))
                previous = 0
            dc = (level(bx // 8, by // 8) - 128) * 8
            diff = dc - previous
            previous = dc
            size = abs(diff).bit_length()
            put(*codes[size])
            if size:
                put(diff if diff > 0 else diff + (1 << size) - 1, size)
            put(*eob)
    if count:
        put((1 << (8 - count)) - 1, 8 - count)
    return bytes(out + data + b"\xFF\xD9")


def block_level(bx, by):
    return 40 + bx * 100 + by * 50


def make_jpeg_pil():
    """Single-colour pictures of the largest size, baseline and progressive."""
    for name, progressive in (("single.jpg", False), ("single_progressive.jpg", True)):
        Image.new("RGB", (LARGEST, LARGEST), (30, 120, 200)).save(
            os.path.join(DATA, "good", name), quality=90, progressive=progressive)
        expect_from_pil("good", name)


def make_jpeg_blocks():
    """Files whose scans leave blocks unset, or whose data is too short."""
    good = jpeg_grey_blocks(16, 16, block_level)
    write("good", "restart.jpg", jpeg_grey_blocks(24, 16, block_level, restart=2))
    expect_from_pil("good", "restart.jpg")
    expect_from_pil("good", "grey.jpg")
    sof = good.index(b"\xFF\xC0")
    refuse("jpeg_huge_small.jpg", good[: sof + 5] + struct.pack(">HH", 4096, 16384) + good[sof + 9:],
           "image data too short for the picture size")
    # Three components in the frame, a scan of the first only.
    three = b"\xFF\xC0" + struct.pack(">HBHHB", 17, 8, 16, 16, 3) + bytes([1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0])
    refuse("jpeg_missing_component.jpg", good[:sof] + three + good[sof + 13:], "component without image data")
    # A restart interval of one block and no restart markers.
    no_markers = jpeg_grey_blocks(16, 16, block_level, restart=1)
    no_markers = no_markers.replace(b"\xFF\xD0", b"").replace(b"\xFF\xD1", b"").replace(b"\xFF\xD2", b"")
    refuse("jpeg_restart_missing.jpg", no_markers, "restart marker missing")
    refuse("jpeg_fill_restart_missing.jpg", b"\xFF" + no_markers, "restart marker missing")
    # Four bytes more in the first restart interval than its block needs:
    # stb_image stops the scan there and then meets the restart marker where
    # it expects none, which it refuses.
    markers = jpeg_grey_blocks(16, 16, block_level, restart=1)
    first = markers.index(b"\xFF\xD0")
    refuse("jpeg_restart_interval_long.jpg", markers[:first] + b"\x00" * 4 + markers[first:],
           "unknown marker")


def make_jpeg_cjpeg():
    """Restart intervals as libjpeg writes them (cjpeg), baseline and
    progressive, 4:2:0."""
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "pattern.ppm")
        Image.frombytes("RGB", (37, 29), bytes(v for y in range(29) for x in range(37)
                                                for v in pattern(x * 3, y * 5)[:3])).save(source)
        for name, options in (("restart_libjpeg.jpg", ["-restart", "3B"]),
                              ("restart_progressive.jpg", ["-restart", "1", "-progressive"])):
            out = os.path.join(DATA, "good", name)
            subprocess.run(["cjpeg", "-quality", "90", "-sample", "2x2"] + options + ["-outfile", out, source],
                           check=True)
            expect_from_pil("good", name)


def make_jpeg():
    good = jpeg_grey_blocks(16, 16, block_level)
    write("good", "grey.jpg", good)
    make_jpeg_blocks()
    make_jpeg_pil()
    make_jpeg_cjpeg()
    write("broken", "jpeg_truncated.jpg", good[: len(good) // 2])
    sof = good.index(b"\xFF\xC0")
    write("broken", "jpeg_huge.jpg", good[: sof + 5] + struct.pack(">HH", 65000, 65000) + good[sof + 9:])
    write("broken", "jpeg_zero.jpg", good[: sof + 5] + struct.pack(">HH", 0, 0) + good[sof + 9:])
    write("broken", "jpeg_soi_only.jpg", good[:2])


# ---------------------------------------------------------------- Softimage PIC
def pic(w, h, packets, body):
    header = struct.pack(">I", 0x5380F634) + b"\x00" * 84 + b"PICT" + struct.pack(">HHfHH", w, h, 1.0, 3, 0)
    chain = b"".join(bytes((1 if i + 1 < len(packets) else 0, size, kind, channels))
                     for i, (size, kind, channels) in enumerate(packets))
    return header + chain + body


def pic_raw_rows(w, h):
    """One mixed packet per row: a raw packet of all w RGB values."""
    return b"".join(bytes((w - 1,)) + b"".join(bytes(pattern(x, y)[:3]) for x in range(w)) for y in range(h))


def make_pic():
    w, h = 5, 4
    rgb = [(8, 2, 0xE0)]
    good = pic(w, h, rgb, pic_raw_rows(w, h))
    write("good", "rgb.pic", good)
    # RGB as runs of one (pure run-length), alpha plain.
    runs = b"".join(b"".join(bytes((1,)) + bytes(pattern(x, y)[:3]) for x in range(w)) + bytes((255,)) * w
                    for y in range(h))
    write("good", "runs.pic", pic(w, h, [(8, 1, 0xE0), (8, 0, 0x10)], runs))
    write("broken", "pic_truncated_row.pic", good[:-3])
    write("broken", "pic_packet_size.pic", pic(w, h, [(7, 2, 0xE0)], pic_raw_rows(w, h)))
    write("broken", "pic_bad_type.pic", pic(w, h, [(8, 3, 0xE0)], pic_raw_rows(w, h)))
    write("broken", "pic_too_many_packets.pic", pic(w, h, rgb * 11, pic_raw_rows(w, h)))
    write("broken", "pic_raw_overrun.pic", pic(w, h, rgb, bytes((9,)) + pic_raw_rows(w, h)[1:]))
    write("broken", "pic_long_run_overrun.pic", pic(w, h, rgb, bytes((128, 0, 6, 1, 2, 3)) * h))
    write("broken", "pic_no_rows.pic", good[:108])


def main():
    for folder in ("good", "broken", "apng"):
        shutil.rmtree(os.path.join(DATA, folder), ignore_errors=True)
    make_png()
    apng_references()
    make_gif()
    make_bmp()
    make_psd()
    make_hdr()
    make_tga()
    make_dds()
    make_jpeg()
    make_pic()
    tiff_fixtures.make_tif(write, write_expected, refuse)
    with open(os.path.join(DATA, "broken.txt"), "w") as f:
        f.write("# Broken fixtures and the reason each is refused for (made by make_fixtures.py).\n")
        for name, reason in sorted(REASONS):
            f.write("%s\t%s\n" % (name, reason))


if __name__ == "__main__":
    main()
