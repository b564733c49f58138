#!/usr/bin/env python3
"""Writes the image test fixtures under tests/images/data.

good/    small pictures of every format the image readers take; the pixel at
         (x, y) (from the top-left) of a picture is Pattern(x, y) unless the
         test table says otherwise.
broken/  malformed files that every reader must refuse cleanly (also the seed
         corpus of the image fuzz targets).
apng/    animated PNGs and their frames as composed by apngdis, the reference.

Run from the repository root: python3 tools/images/make_fixtures.py
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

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

    # Animations that must fail.
    write("broken", "apng_rgb.png", apng(4, 4, [
        (0, 0, rgba_rows(4, 4), 0, 0), (0, 0, rgba_rows(4, 4), 0, 0)], colour_type=2, bpp=3))
    write("broken", "apng_palette_no_trns.png", apng(4, 2, [
        (0, 0, [[(x % 3,) for x in range(4)] for _ in range(2)], 0, 0),
        (0, 0, [[(x % 3,) for x in range(4)] for _ in range(2)], 0, 0)], colour_type=3, bpp=1, extra=palette))
    frame = png_data(solid(2, 2, (1, 2, 3, 255)), 4)
    base = SIG + ihdr(8, 8, 6) + actl(2, 0) + fctl(0, 8, 8, 0, 0, 0, 0) + chunk(b"IDAT", png_data(solid(8, 8, (5, 5, 5, 255)), 4))
    # x_offset + width wraps around 32 bits
    write("broken", "apng_frame_wraps.png", base + fctl(1, 0x20, 2, 0xFFFFFFF0, 0, 0, 0) + fdat(2, frame) + chunk(b"IEND", b""))
    write("broken", "apng_frame_outside.png", base + fctl(1, 2, 2, 7, 0, 0, 0) + fdat(2, frame) + chunk(b"IEND", b""))
    write("broken", "apng_short_fdat.png", base + fctl(1, 2, 2, 0, 0, 0, 0) + chunk(b"fdAT", b"\x00\x01") + chunk(b"IEND", b""))
    write("broken", "apng_bad_frame_data.png", base + fctl(1, 2, 2, 0, 0, 0, 0) + fdat(2, b"not zlib at all") + chunk(b"IEND", b""))
    write("broken", "apng_missing_frames.png", SIG + ihdr(8, 8, 6) + actl(5, 0) + fctl(0, 8, 8, 0, 0, 0, 0)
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


def make_bmp():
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
def jpeg_grey_blocks(w, h, level):
    """Baseline grey JPEG whose 8x8 blocks are flat: only DC coefficients."""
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
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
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


def make_jpeg():
    good = jpeg_grey_blocks(16, 16, block_level)
    write("good", "grey.jpg", good)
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


if __name__ == "__main__":
    main()
