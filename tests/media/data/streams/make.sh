#!/bin/sh
# The sounds the stream scripts play, made in the folder given.
set -e
cd "$1"
F="ffmpeg -nostdin -hide_banner -loglevel error -y"
$F -f lavfi -i "sine=frequency=660:sample_rate=44100:duration=4" -c:a libvorbis t660.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" -c:a libvorbis t440.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=12" -c:a libvorbis t440_12.ogg
$F -f lavfi -i "sine=frequency=550:sample_rate=44100:duration=5" -c:a libvorbis t550_5.ogg
$F -f lavfi -i "sine=frequency=770:sample_rate=44100:duration=1" -c:a libvorbis t770_1.ogg
$F -f lavfi -i "sine=frequency=440:sample_rate=192000:duration=10" -ac 2 -c:a pcm_s16le r192000_10.wav
# Tones that tell where in the file they are: 400 + 100 Hz for each half
# second of 4 s, and 300 + 100 Hz for each second of 12 s.
$F -f lavfi -i "aevalsrc='0.5*sin(2*PI*(400+100*floor(t/0.5))*t)':s=44100:d=4" -c:a libvorbis steps.ogg
$F -f lavfi -i "aevalsrc='0.5*sin(2*PI*(300+100*floor(t))*t)':s=44100:d=12" -c:a libvorbis steps12.ogg
# A 400 Hz cosine of 2.345 s in WMA, whose decoder holds its last 2,048
# samples until it is drained at the file's end.
$F -f lavfi -i "aevalsrc=0.5*cos(2*PI*400*t):s=44100:d=2.345" -ac 2 -c:a wmav2 -b:a 128k tail400.wma
