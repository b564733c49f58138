"""TIFF fixtures for make_fixtures.py: PIL (with libtiff) writes the
compressed files, a small writer here the layouts PIL cannot make (big-endian,
tiles, planes, bit depths, extra samples, CMYK, YCbCr, float). The expected
pixels come from the picture that was encoded (the decoder's rules), checked
against PIL where PIL reads the file."""
import io
import os
import struct
import zlib

from PIL import Image

W, H = 7, 5


def pattern(x, y):
    return ((x * 40 + 10) & 255, (y * 50 + 20) & 255, ((x + y) * 20 + 5) & 255, 255)


def alpha(x, y):
    return (x * 37 + y * 61 + 9) & 255


def grey(x, y):
    return (x * 30 + y * 7 + 3) & 255


# ---------------------------------------------------------------- the writer
FORMATS = {1: "B", 2: "B", 3: "H", 4: "I"}


def ifd(body, tags, order):
    """Appends a directory for tags {tag: (type, values)}; answers the offset
    of its next-directory field."""
    if len(body) % 2:
        body += b"\0"
    start = len(body)
    items = sorted(tags.items())
    extra_at = start + 2 + 12 * len(items) + 4
    entries = bytearray(struct.pack(order + "H", len(items)))
    extra = bytearray()
    for tag, (kind, values) in items:
        if kind == 5:
            data = b"".join(struct.pack(order + "II", n, d) for n, d in values)
        elif kind == 11:
            data = struct.pack(order + "f" * len(values), *values)
        else:
            data = struct.pack(order + FORMATS[kind] * len(values), *values)
        if len(data) <= 4:
            field = data.ljust(4, b"\0")
        else:
            field = struct.pack(order + "I", extra_at + len(extra))
            extra += data + (b"\0" if len(data) % 2 else b"")
        entries += struct.pack(order + "HHI", tag, kind, len(values)) + field
    body += entries + b"\0\0\0\0" + extra
    return start + 2 + 12 * len(items)


def place(body, pieces, tags, tiled):
    offsets = []
    for p in pieces:
        if len(body) % 2:
            body += b"\0"
        offsets.append(len(body))
        body += p
    tags[324 if tiled else 273] = (4, offsets)
    tags[325 if tiled else 279] = (4, [len(p) for p in pieces])


def tiff(tags, pieces, order="<", tiled=False, second=None):
    """second: (tags, pieces) of a second directory."""
    body = bytearray((b"II" if order == "<" else b"MM") + struct.pack(order + "HI", 42, 0))
    tags = dict(tags)
    place(body, pieces, tags, tiled)
    start = len(body) + (len(body) % 2)
    next_field = ifd(body, tags, order)
    body[4:8] = struct.pack(order + "I", start)
    if second:
        tags2 = dict(second[0])
        place(body, second[1], tags2, False)
        start2 = len(body) + (len(body) % 2)
        ifd(body, tags2, order)
        body[next_field:next_field + 4] = struct.pack(order + "I", start2)
    return bytes(body)


def base_tags(w, h, bits, photometric, compression=1, rows=None, extra=None):
    tags = {256: (4, [w]), 257: (4, [h]), 258: (3, list(bits)), 259: (3, [compression]),
            262: (3, [photometric]), 277: (3, [len(bits)])}
    if rows is not None:
        tags[278] = (4, [rows])
    if extra is not None:
        tags[338] = (3, [extra])
    return tags


def pack_bits(values, bits):
    """Row of samples of bits bits, most significant first, padded to a byte."""
    out = bytearray()
    acc = 0
    n = 0
    for v in values:
        acc = (acc << bits) | v
        n += bits
        while n >= 8:
            out.append((acc >> (n - 8)) & 255)
            n -= 8
    if n:
        out.append((acc << (8 - n)) & 255)
    return bytes(out)


def sample_bytes(values, bits, order):
    if bits == 8:
        return bytes(values)
    if bits % 8 == 0:
        fmt = {16: "H", 32: "I"}[bits]
        return struct.pack(order + fmt * len(values), *values)
    return pack_bits(values, bits)


def rows_of(w, h, samples, bits, order):
    """samples(x, y) -> list of values: one bytes object per row."""
    return [b"".join(sample_bytes(samples(x, y), bits, order) for x in range(w))
            if bits % 8 == 0 else pack_bits([v for x in range(w) for v in samples(x, y)], bits)
            for y in range(h)]


def strips(rows, per):
    return [b"".join(rows[i:i + per]) for i in range(0, len(rows), per)]


def image_of(w, h, f):
    im = Image.new("RGBA", (w, h))
    im.putdata([tuple(f(x, y)) for y in range(h) for x in range(w)])
    return im


# ---------------------------------------------------------------- LZW writer
def lzw(data, msb=True):
    """TIFF LZW: Clear, codes, EndOfInformation; msb=False writes the old
    order (least significant bit first, late width change)."""
    table = {bytes([i]): i for i in range(256)}
    next_code, width = 258, 9
    out, acc, n = bytearray(), 0, 0
    codes = [(256, 9)]
    current = b""
    early = 1 if msb else 0
    for byte in data:
        candidate = current + bytes([byte])
        if candidate in table:
            current = candidate
            continue
        codes.append((table[current], width))
        table[candidate] = next_code
        next_code += 1
        if next_code >= (1 << width) - early and width < 12:
            width += 1
        current = bytes([byte])
    if current:
        codes.append((table[current], width))
        next_code += 1
        if next_code >= (1 << width) - early and width < 12:
            width += 1
    codes.append((257, width))
    for code, bits in codes:
        if msb:
            acc = (acc << bits) | code
            n += bits
            while n >= 8:
                out.append((acc >> (n - 8)) & 255)
                n -= 8
        else:
            acc |= code << n
            n += bits
            while n >= 8:
                out.append(acc & 255)
                acc >>= 8
                n -= 8
    if n:
        out.append((acc << (8 - n)) & 255 if msb else acc & 255)
    return bytes(out)


def difference(row, channels, bits, order):
    """Horizontal differencing of one row of whole samples."""
    size = bits // 8
    fmt = order + {1: "B", 2: "H", 4: "I"}[size] * (len(row) // size)
    values = list(struct.unpack(fmt, row))
    mask = (1 << bits) - 1
    out = [values[i] if i < channels else (values[i] - values[i - channels]) & mask
           for i in range(len(values))]
    return struct.pack(fmt, *out)


# ---------------------------------------------------------------- fixtures
def rgb_samples(x, y):
    return list(pattern(x, y)[:3])


def rgb16(x, y):
    return [v * 257 + x for v in pattern(x, y)[:3]]


def grey_bits(bits):
    top = (1 << bits) - 1
    return lambda x, y: [(x + 2 * y) * top // (W + 2 * H - 3)]


def grey_image(bits, white_is_zero=False):
    top = (1 << bits) - 1

    def f(x, y):
        value = grey_bits(bits)(x, y)[0]
        # Whole-byte samples give their high byte, packed ones are scaled.
        v = value >> (bits - 8) if bits % 8 == 0 else value * 255 // top
        v = 255 - v if white_is_zero else v
        return (v, v, v, 255)
    return image_of(W, H, f)


def pil_check(data, want, tolerance=0, name=""):
    """Where PIL reads the file, its RGBA must equal the expected pixels."""
    try:
        with Image.open(io.BytesIO(data)) as im:
            im.load()
            if im.mode in ("I;16", "I;16B", "I;16L", "I", "F"):
                return
            got = im.convert("RGBA")
    except Exception:
        return
    for a, b in zip(got.getdata(), want.getdata()):
        if any(abs(p - q) > tolerance for p, q in zip(a, b)):
            raise SystemExit("PIL reads %s differently: %s %s" % (name, a, b))


def good(write, write_expected, name, data, want, tolerance=0):
    write("good", name, data)
    write_expected("good", name, want)
    pil_check(data, want, tolerance, name)


def make_pil(write, write_expected):
    """The compressions as libtiff (through PIL) writes them."""
    rgb = image_of(W, H, pattern).convert("RGB")
    for compression, predictor in [("raw", False), ("packbits", False), ("tiff_lzw", False),
                                   ("tiff_lzw", True), ("tiff_adobe_deflate", False),
                                   ("tiff_adobe_deflate", True), ("tiff_deflate", False),
                                   ("tiff_deflate", True)]:
        out = io.BytesIO()
        info = {317: 2} if predictor else {}
        rgb.save(out, "TIFF", compression=compression, tiffinfo=info)
        name = "tif_%s%s.tif" % (compression, "_predictor" if predictor else "")
        good(write, write_expected, name, out.getvalue(), image_of(W, H, pattern))


def make_layouts(write, write_expected):
    rgba = image_of(W, H, pattern)
    rows = rows_of(W, H, rgb_samples, 8, "<")
    tags = base_tags(W, H, [8, 8, 8], 2, rows=2)
    good(write, write_expected, "tif_strips_le.tif", tiff(tags, strips(rows, 2)), rgba)
    rows_be = rows_of(W, H, rgb_samples, 8, ">")
    good(write, write_expected, "tif_strips_be.tif", tiff(tags, strips(rows_be, 2), ">"), rgba)
    # One strip, no RowsPerStrip; RowsPerStrip 4294967295 as encoders write it.
    single = base_tags(W, H, [8, 8, 8], 2)
    good(write, write_expected, "tif_one_strip.tif", tiff(single, [b"".join(rows)]), rgba)
    huge = base_tags(W, H, [8, 8, 8], 2, rows=0xFFFFFFFF)
    good(write, write_expected, "tif_rows_max.tif", tiff(huge, [b"".join(rows)], ">"), rgba)
    # Planar RGB, two strips a plane.
    planes = []
    for c in range(3):
        plane_rows = [bytes(pattern(x, y)[c] for x in range(W)) for y in range(H)]
        planes += strips(plane_rows, 3)
    planar = base_tags(W, H, [8, 8, 8], 2, rows=3)
    planar[284] = (3, [2])
    good(write, write_expected, "tif_planar.tif", tiff(planar, planes, ">"), rgba)
    # 100 x 100 in 64 x 64 tiles, Deflate with predictor; the same in strips.
    big = image_of(100, 100, pattern)
    tiles = []
    for ty in range(2):
        for tx in range(2):
            tile_rows = [b"".join(bytes(pattern(tx * 64 + x, ty * 64 + y)[:3]) for x in range(64))
                         for y in range(64)]
            tiles.append(zlib.compress(b"".join(difference(r, 3, 8, "<") for r in tile_rows)))
    tiled = base_tags(100, 100, [8, 8, 8], 2, compression=8)
    tiled.update({322: (3, [64]), 323: (3, [64]), 317: (3, [2])})
    good(write, write_expected, "tif_tiles.tif", tiff(tiled, tiles, tiled=True), big)
    big_rows = [difference(b"".join(bytes(pattern(x, y)[:3]) for x in range(100)), 3, 8, "<")
                for y in range(100)]
    striped = base_tags(100, 100, [8, 8, 8], 2, compression=8, rows=16)
    striped[317] = (3, [2])
    good(write, write_expected, "tif_tiles_as_strips.tif",
         tiff(striped, [zlib.compress(s) for s in strips(big_rows, 16)]), big)
    # A second directory (another picture) is not read.
    other = base_tags(3, 3, [8], 1)
    good(write, write_expected, "tif_two_directories.tif",
         tiff(tags, strips(rows, 2), second=(other, [bytes(9)])), rgba)


def make_samples(write, write_expected):
    for bits in (1, 2, 4, 8, 16):
        for order in ("<", ">"):
            data = tiff(base_tags(W, H, [bits], 1, rows=3),
                        strips(rows_of(W, H, grey_bits(bits), bits, order), 3), order)
            name = "tif_grey%d_%s.tif" % (bits, "le" if order == "<" else "be")
            good(write, write_expected, name, data, grey_image(bits))
    for bits in (1, 2, 4, 8):
        data = tiff(base_tags(W, H, [bits], 0), [b"".join(rows_of(W, H, grey_bits(bits), bits, "<"))])
        good(write, write_expected, "tif_whiteiszero%d.tif" % bits, data, grey_image(bits, True))
    # 16-bit RGB: the high byte of each sample.
    for order in ("<", ">"):
        data = tiff(base_tags(W, H, [16] * 3, 2), [b"".join(rows_of(W, H, rgb16, 16, order))], order)
        good(write, write_expected, "tif_rgb16_%s.tif" % ("le" if order == "<" else "be"), data,
             image_of(W, H, lambda x, y: tuple(v >> 8 for v in rgb16(x, y)) + (255,)), tolerance=1)
    # 16-bit grey with predictor 2 at 16 bits: the carries between bytes count.
    ramp = lambda x, y: [x * 9000 + y * 300 + 200]
    rows16 = [difference(r, 1, 16, ">") for r in rows_of(W, H, ramp, 16, ">")]
    tags = base_tags(W, H, [16], 1, compression=8)
    tags[317] = (3, [2])
    want = image_of(W, H, lambda x, y: (ramp(x, y)[0] >> 8,) * 3 + (255,))
    good(write, write_expected, "tif_grey16_predictor.tif",
         tiff(tags, [zlib.compress(b"".join(rows16))], ">"), want)
    # Alpha: ExtraSamples 1 (associated) and 2 (unassociated) both kept.
    with_alpha = lambda x, y: list(pattern(x, y)[:3]) + [alpha(x, y)]
    rgba_rows = b"".join(rows_of(W, H, with_alpha, 8, "<"))
    # PIL divides associated alpha out; the decoder keeps the stored samples.
    write("good", "tif_extra1.tif", tiff(base_tags(W, H, [8] * 4, 2, extra=1), [rgba_rows]))
    write_expected("good", "tif_extra1.tif",
                   image_of(W, H, lambda x, y: pattern(x, y)[:3] + (alpha(x, y),)))
    write("good", "tif_extra2.tif", tiff(base_tags(W, H, [8] * 4, 2, extra=2), [rgba_rows]))
    write_expected("good", "tif_extra2.tif",
                   image_of(W, H, lambda x, y: pattern(x, y)[:3] + (alpha(x, y),)))
    # RGBA as libtiff (through PIL) writes it: ExtraSamples 2.
    rgba = image_of(W, H, lambda x, y: pattern(x, y)[:3] + (alpha(x, y),))
    out = io.BytesIO()
    rgba.save(out, "TIFF", compression="tiff_adobe_deflate")
    good(write, write_expected, "tif_rgba_libtiff.tif", out.getvalue(), rgba)
    # One BitsPerSample value stands for every sample.
    once = base_tags(W, H, [8], 2)
    once[277] = (3, [3])
    good(write, write_expected, "tif_bits_once.tif",
         tiff(once, [b"".join(rows_of(W, H, rgb_samples, 8, "<"))]), image_of(W, H, pattern))
    grey_alpha = lambda x, y: [grey(x, y), alpha(x, y)]
    good(write, write_expected, "tif_greyalpha.tif",
         tiff(base_tags(W, H, [8, 8], 1, extra=1), [b"".join(rows_of(W, H, grey_alpha, 8, ">"))], ">"),
         image_of(W, H, lambda x, y: (grey(x, y),) * 3 + (alpha(x, y),)))


def make_palette(write, write_expected):
    for bits in (4, 8):
        entries = 1 << bits
        colours = [((i * 53) & 255, (i * 97 + 11) & 255, (i * 31 + 200) & 255) for i in range(entries)]
        cmap = [c[k] * 257 for k in range(3) for c in colours]
        index = lambda x, y: [(x * 3 + y * 5) % entries]
        tags = base_tags(W, H, [bits], 3)
        tags[320] = (3, cmap)
        want = image_of(W, H, lambda x, y: colours[index(x, y)[0]] + (255,))
        good(write, write_expected, "tif_palette%d.tif" % bits,
             tiff(tags, [b"".join(rows_of(W, H, index, bits, ">"))], ">"), want)


def ycbcr(write, write_expected, h, v):
    """Blocks of h x v luma, then Cb and Cr; expected by the decoder's rule."""
    w, ht = 6, 4
    luma = lambda x, y: (x * 35 + y * 20 + 30) & 255
    chroma = lambda bx, by: ((bx * 40 + 90) & 255, (by * 50 + 110) & 255)
    data = bytearray()
    for by in range(ht // v):
        for bx in range(w // h):
            data += bytes(luma(bx * h + k % h, by * v + k // h) for k in range(h * v))
            data += bytes(chroma(bx, by))
    tags = base_tags(w, ht, [8, 8, 8], 6)
    tags[530] = (3, [h, v])

    def rule(x, y):
        cb, cr = chroma(x // h, y // v)
        y0 = luma(x, y)
        red = y0 + (2 - 2 * 0.299) * (cr - 127)
        blue = y0 + (2 - 2 * 0.114) * (cb - 127)
        green = (y0 - 0.114 * blue - 0.299 * red) / 0.587
        clamp = lambda t: 0 if t <= 0 else 255 if t >= 255 else int(t)
        return (clamp(red), clamp(green), clamp(blue), 255)
    name = "tif_ycbcr%d%d.tif" % (h, v)
    write("good", name, tiff(tags, [bytes(data)]))
    write_expected("good", name, image_of(w, ht, rule))


def make_float(write, write_expected):
    value = lambda x, y: [x * 10.0 - 5.0 + y * 3.5]
    rows = b"".join(struct.pack("<" + "f" * W, *[value(x, y)[0] for x in range(W)]) for y in range(H))
    tags = base_tags(W, H, [32], 1)
    tags[339] = (3, [3])
    scale = lambda lo, hi: image_of(W, H, lambda x, y: (min(255, max(0, int((value(x, y)[0] - lo) * 255 / (hi - lo)))),) * 3 + (255,))
    write("good", "tif_float.tif", tiff(tags, [rows]))
    write_expected("good", "tif_float.tif", scale(0, 1))
    bounded = dict(tags)
    bounded.update({340: (3, [2]), 341: (3, [60])})
    write("good", "tif_float_bounds.tif", tiff(bounded, [rows]))
    write_expected("good", "tif_float_bounds.tif", scale(2, 60))
    # Samples in 0..1 (and a little outside) as libtiff (through PIL) writes
    # them; without SMaxSampleValue the range is 0..1.
    unit = lambda x, y: (x * 7 + y * 11) / 60.0 - 0.1
    im = Image.new("F", (W, H))
    im.putdata([unit(x, y) for y in range(H) for x in range(W)])
    out = io.BytesIO()
    im.save(out, "TIFF", compression="tiff_adobe_deflate")
    # The decoder scales the stored 32-bit value.
    clamp = lambda v: min(255, max(0, int(struct.unpack("f", struct.pack("f", v))[0] * 255)))
    write("good", "tif_float_libtiff.tif", out.getvalue())
    write_expected("good", "tif_float_libtiff.tif",
                   image_of(W, H, lambda x, y: (clamp(unit(x, y)),) * 3 + (255,)))


def make_compressed(write, write_expected):
    rgba = image_of(W, H, pattern)
    raw = b"".join(rows_of(W, H, rgb_samples, 8, "<"))
    old = base_tags(W, H, [8, 8, 8], 2, compression=5)
    good(write, write_expected, "tif_lzw_oldorder.tif", tiff(old, [lzw(raw, msb=False)]), rgba)
    good(write, write_expected, "tif_lzw_be.tif", tiff(old, [lzw(b"".join(rows_of(W, H, rgb_samples, 8, ">")))], ">"), rgba)
    bad_adler = zlib.compress(raw)[:-4] + b"\x01\x02\x03\x04"
    good(write, write_expected, "tif_deflate_bad_adler.tif",
         tiff(base_tags(W, H, [8, 8, 8], 2, compression=8), [bad_adler]), rgba)
    # A whole Deflate stream of three of the five rows: the rows it gave.
    short = zlib.compress(raw[:W * 3 * 3])
    write("good", "tif_deflate_short.tif",
          tiff(base_tags(W, H, [8, 8, 8], 2, compression=8), [short]))
    write_expected("good", "tif_deflate_short.tif",
                   image_of(W, H, lambda x, y: pattern(x, y) if y < 3 else (0, 0, 0, 255)))


def make_broken(write, refuse):
    rows = b"".join(rows_of(W, H, rgb_samples, 8, "<"))
    plain = tiff(base_tags(W, H, [8, 8, 8], 2), [rows])
    refuse("tif_version0.tif", plain[:2] + b"\0\0" + plain[4:], "not a TIFF header")
    refuse("tif_mixed_order.tif", b"IM" + plain[2:], "not a TIFF header")
    refuse("tif_jpeg.tif", tiff(base_tags(W, H, [8, 8, 8], 2, compression=7), [b"\xff\xd8\xff\xd9"]),
           "compression not supported")
    g3 = base_tags(W, H, [1], 0, compression=3)
    g3[292] = (4, [1])
    refuse("tif_group3_2d.tif", tiff(g3, [b"\0" * 8]), "compression not supported")
    at = plain.find(struct.pack("<HHI", 279, 4, 1))
    refuse("tif_strip_past_end.tif", plain[:at + 8] + struct.pack("<I", 100000) + plain[at + 12:],
           "strip or tile data broken or outside the file")
    lzw_rows = tiff(base_tags(W, H, [8, 8, 8], 2, compression=5), [lzw(rows)[:-6]])
    refuse("tif_truncated_lzw.tif", lzw_rows, "strip or tile data broken or outside the file")
    refuse("tif_directory_past_end.tif", plain[:4] + struct.pack("<I", 1 << 30) + plain[8:],
           "directory entry or value outside the data")
    refuse("tif_huge.tif", tiff(base_tags(1 << 20, 1 << 20, [8], 1), [b"\0" * 16]),
           "picture size not valid or too large")
    big_count = base_tags(W, H, [8, 8, 8], 2)
    body = tiff(big_count, [rows])
    # StripOffsets count edited to a billion: its values lie past the end.
    at = body.find(struct.pack("<HHI", 273, 4, 1))
    refuse("tif_huge_count.tif", body[:at + 4] + struct.pack("<I", 10 ** 9) + body[at + 8:],
           "directory entry or value outside the data")
    refuse("tif_packbits_overrun.tif",
           tiff(base_tags(W, H, [8, 8, 8], 2, compression=32773), [b"\x05\x01\x02"]),
           "strip or tile data broken or outside the file")
    sub0 = base_tags(6, 4, [8, 8, 8], 6)
    sub0[530] = (3, [0, 2])
    refuse("tif_subsampling0.tif", tiff(sub0, [b"\x80" * 36]), "sample layout not supported")
    cmyk = lambda x, y: [x * 30, y * 40, 200, 7]
    refuse("tif_cmyk.tif", tiff(base_tags(W, H, [8] * 4, 5), [b"".join(rows_of(W, H, cmyk, 8, "<"))]),
           "CMYK pictures are not supported")
    refuse("tif_cmyk_extra.tif",
           tiff(base_tags(W, H, [8] * 5, 5, extra=1),
                [b"".join(rows_of(W, H, lambda x, y: cmyk(x, y) + [99], 8, "<"))]),
           "CMYK pictures are not supported")
    planar = base_tags(W, H, [8] * 4, 5)
    planar[284] = (3, [2])
    planes = [bytes(cmyk(x, y)[c] for y in range(H) for x in range(W)) for c in range(4)]
    refuse("tif_cmyk_planar.tif", tiff(planar, planes), "CMYK pictures are not supported")
    refuse("tif_lab.tif", tiff(base_tags(W, H, [8, 8, 8], 8), [rows]),
           "photometric interpretation not supported")
    two_formats = base_tags(W, H, [8, 8, 8], 2)
    two_formats[339] = (3, [1, 1])
    refuse("tif_sampleformat_two.tif", tiff(two_formats, [rows]),
           "per-sample tag count neither 1 nor the samples per pixel")
    at = plain.find(struct.pack("<HHI", 273, 4, 1))
    refuse("tif_rational_offsets.tif", plain[:at + 2] + struct.pack("<H", 5) + plain[at + 4:],
           "offsets, byte counts or colour map of a type that cannot hold them")
    # One row of a 200 x 200 picture: more than Deflate can give from its bytes.
    row = bytes(600)
    refuse("tif_deflate_too_short.tif",
           tiff(base_tags(200, 200, [8, 8, 8], 2, compression=8), [zlib.compress(row)]),
           "strip or tile data too short for the picture size")


def fax_picture(w, h):
    black = lambda x, y: ((x * x + y * 7) // 13) % 3 == 0 and not 20 <= x < 130 or (x + y) % 97 == 0
    im = Image.new("1", (w, h))
    im.putdata([0 if black(x, y) else 255 for y in range(h) for x in range(w)])
    return im


def make_ccitt(write, write_expected):
    """libtiff's fax files (through PIL) and the same picture uncompressed;
    modified Huffman by hand in both bit orders."""
    im = fax_picture(2600, 12)
    want = im.convert("RGBA")
    for compression in ("raw", "tiff_ccitt", "group3", "group4"):
        out = io.BytesIO()
        im.save(out, "TIFF", compression=compression)
        name = "tif_fax_%s.tif" % compression
        good(write, write_expected, name, out.getvalue(), want)
    # Width 10: a white run of 4 (1011), a black run of 6 (0010), one row.
    row = image_of(10, 1, lambda x, y: (255,) * 3 + (255,) if x < 4 else (0, 0, 0, 255))
    tags = base_tags(10, 1, [1], 0, compression=2)
    good(write, write_expected, "tif_mh_hand.tif", tiff(tags, [b"\xb2"]), row)
    tags[266] = (3, [2])
    good(write, write_expected, "tif_mh_hand_lsb.tif", tiff(tags, [b"\x4d"]), row)


def lzw_bomb():
    """A 1 x 1 picture whose one LZW strip expands to about a megabyte."""
    return tiff(base_tags(1, 1, [8], 1, compression=5), [lzw(b"\0" * (1 << 20))])


def make_tif(write, write_expected, refuse):
    make_pil(write, write_expected)
    make_layouts(write, write_expected)
    make_samples(write, write_expected)
    make_palette(write, write_expected)
    ycbcr(write, write_expected, 1, 1)
    ycbcr(write, write_expected, 2, 2)
    make_float(write, write_expected)
    make_compressed(write, write_expected)
    make_ccitt(write, write_expected)
    make_broken(write, refuse)
    # Decodes: the strip's output stops at the one pixel it holds.
    write("good", "tif_lzw_bomb.tif", lzw_bomb())
    write_expected("good", "tif_lzw_bomb.tif", image_of(1, 1, lambda x, y: (0, 0, 0, 255)))
