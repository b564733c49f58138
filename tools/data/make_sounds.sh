#!/usr/bin/env bash
# Synthesises the game's sounds into the folder given (sox makes the waves,
# ffmpeg encodes them bit-exactly, so the files come out the same each run).
set -euo pipefail
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# sox -n: synthesis from nothing; -R: no dithering noise (repeatable output).
synth() { sox -R -n -r 44100 -c "$1" "$work/$2.wav" "${@:3}"; }

encode() { # wave, file name, codec options...
  ffmpeg -nostdin -loglevel error -y -i "$work/$1.wav" -map_metadata -1 \
    -fflags +bitexact -flags:a +bitexact "${@:3}" "$out/$2"
}

# Power-on: a rising sweep with a short fade.
synth 1 poweron synth 0.8 sine 200-1200 fade 0 0.8 0.3 vol 0.6
# The logo jingle: a chord, then a higher one.
synth 2 chord1 synth 0.6 sine 440 sine 554 fade 0.02 0.6 0.2 vol 0.4
synth 2 chord2 synth 0.9 sine 587 sine 880 fade 0.02 0.9 0.4 vol 0.4
sox -R "$work/chord1.wav" "$work/chord2.wav" "$work/jingle.wav"
# Title music: a slow pulsing two-voice loop of about twelve seconds.
synth 2 music synth 12 sine 220 sine 330 tremolo 2 60 fade 0.05 12 1 vol 0.3
# Failure: a falling "wah" in two steps.
synth 1 fail1 synth 0.35 square 400-300 vol 0.3
synth 1 fail2 synth 0.7 square 300-120 fade 0 0.7 0.3 vol 0.3
sox -R "$work/fail1.wav" "$work/fail2.wav" "$work/fail.wav"
# Minigun: rattling noise bursts, long enough for a burst of fire.
synth 1 gun synth 4 brownnoise tremolo 25 90 vol 0.8

encode poweron poweron.mp3 -c:a libmp3lame -b:a 96k
encode jingle mopra_audio.ogg -c:a libvorbis -q:a 3
encode music "Vuvedi Vodoze.mp3" -c:a libmp3lame -b:a 96k
encode fail cartoon_fail.mp3 -c:a libmp3lame -b:a 96k
encode gun minigun.mp3 -c:a libmp3lame -b:a 96k
