#!/usr/bin/env bash
# Makes the seed corpus of the sound file reader: tiny MP3, Ogg, WAV, FLAC,
# CAF, WMA and AU tones and broken copies of some. Needs ffmpeg (scripts/deps).
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)/corpus/sound_file
mkdir -p "$out"
cd "$out"
tone() { # name channels rate codec...
  local name=$1 channels=$2 rate=$3; shift 3
  ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:sample_rate=$rate:duration=0.05" \
    -ac "$channels" -map_metadata -1 -fflags +bitexact "$@" "$name"
}
tone mono.mp3 1 8000 -c:a libmp3lame -b:a 8k
tone stereo.ogg 2 8000 -c:a libvorbis -q:a 0
tone mono.wav 1 8000 -c:a pcm_s16le
tone float.wav 2 8000 -c:a pcm_f32le
tone mono.flac 1 8000 -c:a flac
tone mono.caf 1 8000 -c:a alac
tone stereo.wma 2 8000 -c:a wmav2
tone mono.au 1 8000 -c:a pcm_mulaw

# Broken copies: cut short, header only, bytes flipped in the middle.
for f in mono.mp3 stereo.ogg mono.wav mono.flac; do
  size=$(stat -c %s "$f")
  head -c $((size / 2)) "$f" >"truncated-$f"
  head -c 64 "$f" >"header-$f"
  cp "$f" "flipped-$f"
  printf '\xff\xff\xff\xff\xff\xff\xff\xff' | dd of="flipped-$f" bs=1 seek=$((size / 2)) conv=notrunc status=none
done
# A WAV header claiming 6 channels and one claiming an absurd rate.
cp mono.wav six-channels.wav
printf '\x06\x00' | dd of=six-channels.wav bs=1 seek=22 conv=notrunc status=none
cp mono.wav huge-rate.wav
printf '\xff\xff\xff\x7f' | dd of=huge-rate.wav bs=1 seek=24 conv=notrunc status=none
: >empty.snd
