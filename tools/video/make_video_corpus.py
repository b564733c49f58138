#!/usr/bin/env python3
"""Seed corpora of the video fuzz targets: tiny H.264 clips in MP4 (with and
without a sound track, several profiles) and broken copies for video_mp4;
their sequence parameter sets and broken ones for h264_sps. Needs ffmpeg."""
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus")
CLIPS = os.path.join(ROOT, "video_mp4")
SETS = os.path.join(ROOT, "h264_sps")

VARIANTS = {
    "lossless.mp4": ["-c:v", "libx264", "-qp", "0", "-an"],
    "baseline.mp4": ["-c:v", "libx264", "-profile:v", "baseline", "-an"],
    "high.mp4": ["-c:v", "libx264", "-profile:v", "high", "-an"],
    "sound.mp4": ["-c:v", "libx264", "-c:a", "aac", "-shortest"],
}


def make_clip(name, options):
    path = os.path.join(CLIPS, name)
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=32x24:rate=25:duration=0.12", "-f", "lavfi", "-i",
                    "sine=frequency=440:sample_rate=8000:duration=0.12", "-pix_fmt", "yuv420p",
                    "-map_metadata", "-1", "-fflags", "+bitexact"] + options + [path], check=True)
    return path


def first_sps(clip):
    """The first sequence parameter set of the clip, without its NAL header."""
    stream = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", clip, "-c:v", "copy", "-bsf:v",
                             "h264_mp4toannexb", "-f", "h264", "-"], check=True, capture_output=True).stdout
    units = stream.split(b"\x00\x00\x01")
    for unit in units:
        if unit and unit[0] & 0x1F == 7:
            return unit[1:].rstrip(b"\x00")
    raise SystemExit("no sequence parameter set in " + clip)


def broken_copies(folder, name, data):
    write(folder, "truncated-" + name, data[: len(data) // 2])
    write(folder, "header-" + name, data[:16])
    flipped = bytearray(data)
    middle = len(flipped) // 2
    flipped[middle:middle + 8] = b"\xff" * min(8, len(flipped) - middle)
    write(folder, "flipped-" + name, bytes(flipped))


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(CLIPS, exist_ok=True)
    os.makedirs(SETS, exist_ok=True)
    for name, options in VARIANTS.items():
        clip = make_clip(name, options)
        with open(clip, "rb") as f:
            broken_copies(CLIPS, name, f.read())
        sps = first_sps(clip)
        write(SETS, name.replace(".mp4", ".sps"), sps)
        broken_copies(SETS, name.replace(".mp4", ".sps"), sps)
    write(CLIPS, "empty.mp4", b"")
    write(SETS, "empty.sps", b"")
    write(SETS, "ones.sps", b"\xff" * 32)
    write(SETS, "zeros.sps", b"\x00" * 32)
    # A picture-order cycle of 4095 offsets.
    write(SETS, "long-cycle.sps", bytes([66, 0, 30, 0x8C, 0x00, 0x00, 0x80, 0x08]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
