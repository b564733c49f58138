#!/usr/bin/env python3
"""Moves the scaling lists of an Annex B H.264 stream from its picture
parameter set into its sequence parameter set: libx264 writes a custom
matrix (its cqm options, with 8x8dct=1) in the picture set only. The new
sequence set carries the same lists, the picture set falls back to them, so
the stream decodes to the same pictures. The syntax elements and their bits
come from ffmpeg's trace_headers filter. Needs ffmpeg.

usage: sps_scaling_lists.py in.h264 out.h264"""
import re
import subprocess
import sys

LINE = re.compile(r"\]\s+\d+\s+(\S+)\s+([01]+) = -?\d+$")


def traced_sets(path):
    """The elements (name, bits) of the first sequence and picture sets."""
    log = subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-c", "copy", "-bsf:v",
                          "trace_headers", "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    heads = {"] Sequence Parameter Set": 7, "] Picture Parameter Set": 8}
    sets, current = {}, None
    for line in log.splitlines():
        match = LINE.search(line)
        if match:
            if current is not None:
                current.append((match.group(1), match.group(2)))
            continue
        kind = next((k for head, k in heads.items() if line.endswith(head)), None)
        current = sets.setdefault(kind, []) if kind and kind not in sets else None
    return sets[7], sets[8]


def is_list_bits(name):
    return name.startswith("pic_scaling_list_present_flag") or name.startswith("delta_scale")


def nal_bytes(elements):
    """The unit's bytes: its elements, the stop bit, alignment and the
    emulation-prevention bytes."""
    bits = "".join(b for n, b in elements if not n.startswith("rbsp_")) + "1"
    bits += "0" * (-len(bits) % 8)
    raw = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    out, zeros = bytearray(raw[:1]), 0
    for byte in raw[1:]:
        if zeros >= 2 and byte <= 3:
            out.append(3)
            zeros = 0
        out.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return bytes(out)


def moved(sps, pps):
    lists = [(n, b) for n, b in pps if is_list_bits(n)]
    if not lists:
        sys.exit("sps_scaling_lists: the picture set holds no scaling lists")
    new_sps = []
    for name, bits in sps:
        if name == "seq_scaling_matrix_present_flag":
            new_sps.append((name, "1"))
            new_sps += lists
        else:
            new_sps.append((name, bits))
    new_pps = [(n, "0" if n == "pic_scaling_matrix_present_flag" else b) for n, b in pps if not is_list_bits(n)]
    return nal_bytes(new_sps), nal_bytes(new_pps)


def main(source, target):
    sps, pps = traced_sets(source)
    units = dict(zip((7, 8), moved(sps, pps)))
    data = open(source, "rb").read()
    starts = [m.end() for m in re.finditer(b"\x00\x00\x01", data)]
    out = bytearray()
    for k, start in enumerate(starts):
        end = starts[k + 1] - 3 if k + 1 < len(starts) else len(data)
        unit = data[start:end].rstrip(b"\x00")
        unit = units.get(unit[0] & 0x1F) or unit
        out += b"\x00\x00\x00\x01" + unit
    open(target, "wb").write(bytes(out))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
