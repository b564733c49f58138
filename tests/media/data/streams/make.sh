#!/bin/sh
# The sounds the stream scripts play, made in the folder given.
set -e
cd "$1"
F="ffmpeg -nostdin -hide_banner -loglevel error -y"
$F -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=4" -c:a libvorbis t660.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" -c:a libvorbis t440.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=12" -c:a libvorbis t440_12.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=192000:duration=10" -ac 2 -c:a pcm_s16le r192000_10.wav
