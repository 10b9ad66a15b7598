#!/usr/bin/env bash
# Random access and full decode of audio files through the program's readers,
# beside `ffmpeg -i FILE -f null -`.
#
#   bench/random-access.sh FILE...        measure these files
#   bench/random-access.sh --make DIR     make 60-minute MP3, M4A, Ogg, FLAC,
#                                         Opus and WMA files in DIR (speech-like
#                                         signal), then measure them
#
# BUILD_DIR selects the build (default: build). READS the number of random reads.
# JUCE_MP3=1 also measures JUCE's own MP3 reader on .mp3 files.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bench=$build/bench/bench_random_access
reads=${READS:-2000}

if [ ! -x "$bench" ]; then
    echo "build first: cmake --build $build --target bench_random_access" >&2
    exit 1
fi

seconds() { date +%s.%N; }

make_files() {
    local dir=$1
    mkdir -p "$dir"
    local wav=$dir/speech-60min.wav
    if [ ! -f "$wav" ]; then
        # Speech-like: pink noise shaped into syllables (4 Hz tremolo) and
        # phrases with pauses, over a voiced buzz whose pitch wanders.
        sox -n -r 44100 -c 2 -b 16 "$wav" synth 3600 pinknoise synth 3600 sawtooth mix 110-150 \
            tremolo 4 90 tremolo 0.3 100 lowpass 3500 gain -n -6
    fi
    local f
    [ -f "$dir/speech-60min.mp3" ]  || ffmpeg -v error -y -i "$wav" -c:a libmp3lame -b:a 128k "$dir/speech-60min.mp3"
    [ -f "$dir/speech-60min.m4a" ]  || ffmpeg -v error -y -i "$wav" -c:a aac -b:a 128k "$dir/speech-60min.m4a"
    [ -f "$dir/speech-60min.ogg" ]  || ffmpeg -v error -y -i "$wav" -c:a libvorbis -q:a 6 "$dir/speech-60min.ogg"
    [ -f "$dir/speech-60min.flac" ] || ffmpeg -v error -y -i "$wav" -c:a flac "$dir/speech-60min.flac"
    [ -f "$dir/speech-60min.opus" ] || ffmpeg -v error -y -i "$wav" -c:a libopus -b:a 64k "$dir/speech-60min.opus"
    [ -f "$dir/speech-60min.wma" ]  || ffmpeg -v error -y -i "$wav" -c:a wmav2 -b:a 128k "$dir/speech-60min.wma"
    for f in mp3 m4a ogg flac opus wma; do echo "$dir/speech-60min.$f"; done
}

files=()
if [ "${1:-}" = "--make" ]; then
    [ -n "${2:-}" ] || { echo "usage: $0 --make DIR" >&2; exit 2; }
    mapfile -t files < <(make_files "$2")
else
    [ $# -gt 0 ] || { echo "usage: $0 FILE... | --make DIR" >&2; exit 2; }
    files=("$@")
fi

for f in "${files[@]}"; do
    echo "== $f"
    out=$("$bench" "$f" "$reads")
    echo "$out"
    if [ "${JUCE_MP3:-0}" = 1 ] && [[ "$f" == *.mp3 ]]; then
        echo "-- JUCE's MP3 reader:"
        "$bench" "$f" "$reads" --juce | tail -n +2
    fi
    ours=$(echo "$out" | sed -n 's/^full decode: \([0-9.]*\) s$/\1/p')
    t0=$(seconds)
    ffmpeg -v error -nostdin -i "$f" -map 0:a:0 -f null - 
    t1=$(seconds)
    awk -v a="$ours" -v t0="$t0" -v t1="$t1" 'BEGIN {
        printf "ffmpeg -f null: %.3f s; full decode ratio (ours / ffmpeg): %.2f\n", t1 - t0, a / (t1 - t0) }' 
done
