#!/usr/bin/env bash
# Every audio format the program reads, beside ffmpeg, in one run:
#   bench/formats.sh [BUILD_DIR] [MINUTES] [FIXTURE_DIR]
# MINUTES (default 60) of stereo 44.1 kHz speech (espeak-ng phrases with
# pauses) as WAV, FLAC, Ogg Vorbis (q6), MP3 (128k), M4A (AAC 128k), Opus
# (64k), WMA (128k) and an MP4 video's soundtrack (AAC 128k). The files are
# made in FIXTURE_DIR (default: a temporary folder, deleted at the end) and
# reused from there when they are present.
#
# For each format, each in its own process:
#   import    `vxtool import` (course XML and waveform): CPU time (user+sys)
#             and peak memory, beside `ffmpeg -i F -f null -`'s CPU time
#   open      opening a reader, and random seek + read of 512 samples (p99),
#             beside the 0.3 s and 2 ms a player can afford: the thread's
#             CPU time (wall time in brackets)
#   split     the automatic split's analysis (bench_autosplit): CPU time
#             beside `ffmpeg -af silencedetect=n=-42dB:d=0.5`'s
# CPU times are compared because the machine may be busy with other work;
# the load average at the start is printed. The import and its ffmpeg run
# REPEAT times each (default 3), taking turns, and the least CPU time of
# each counts: on a shared machine a run is only ever slowed, never sped up. FORMATS (default: all of them,
# "wav flac ogg mp3 m4a opus wma mp4") limits the run to some formats.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/speech.sh
build=$(realpath "${1:-build}")
minutes=${2:-60}
vxtool="$build/vxtool"
access="$build/bench/bench_random_access"
split="$build/bench/bench_autosplit"
for t in "$vxtool" "$access" "$split"; do [ -x "$t" ] || { echo "build $t first" >&2; exit 2; }; done

work=$(mktemp -d /tmp/vx-bench-formats-XXXXXX)
trap 'rm -rf "$work"' EXIT
fixtures=${3:-$work/fixtures}
mkdir -p "$fixtures"
fixtures=$(realpath "$fixtures")
export HOME="$work/home"
mkdir -p "$HOME"

make_fixtures() {
    cd "$fixtures"
    local wav="talk$minutes.wav"
    if [ ! -f "$wav" ]; then
        vx_make_speech "$minutes" 2 "$wav"
    fi
    local base="talk$minutes"
    want() { [[ " $formats " == *" $1 "* ]] && [ ! -f "$base.$1" ]; }
    ! want flac || ffmpeg -v error -y -i "$wav" -c:a flac "$base.flac"
    ! want ogg  || ffmpeg -v error -y -i "$wav" -c:a libvorbis -q:a 6 "$base.ogg"
    ! want mp3  || ffmpeg -v error -y -i "$wav" -c:a libmp3lame -b:a 128k "$base.mp3"
    ! want m4a  || ffmpeg -v error -y -i "$wav" -c:a aac -b:a 128k "$base.m4a"
    ! want opus || ffmpeg -v error -y -i "$wav" -c:a libopus -b:a 64k "$base.opus"
    ! want wma  || ffmpeg -v error -y -i "$wav" -c:a wmav2 -b:a 128k "$base.wma"
    ! want mp4  || ffmpeg -v error -y -f lavfi -i "color=size=64x48:rate=1" -i "$wav" -shortest \
                               -c:v libx264 -preset ultrafast -c:a aac -b:a 128k "$base.mp4"
    cd - > /dev/null
}

formats=${FORMATS:-wav flac ogg mp3 m4a opus wma mp4}
echo "Making ${minutes}-minute recordings in $fixtures ..."
make_fixtures
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs a command under /usr/bin/time; prints "cpu_seconds peak_kb".
measure() {
    /usr/bin/time -f "%U %S %M" -o "$work/time.txt" "$@" > "$work/out.txt" 2> "$work/err.txt" || {
        echo "failed: $*" >&2; cat "$work/err.txt" >&2; return 1; }
    awk '{ printf "%.2f %d\n", $1 + $2, $3 }' "$work/time.txt"
}

printf "\n%-5s %8s %8s %8s %9s %15s %15s %8s %8s %8s %8s\n" format "ffmpeg" "import" "import/" "import" "open" "p99 read" "split" "silence-" "split/" "cut"
printf "%-5s %8s %8s %8s %9s %15s %15s %8s %8s %8s %8s\n" "" "cpu s" "cpu s" "ffmpeg" "peak MiB" "ms (wall)" "ms (wall)" "cpu s" "detect s" "silence" "points"
repeat=${REPEAT:-3}
for f in $formats; do
    file="$fixtures/talk$minutes.$f"
    ff=; imp=; imp_peak=0
    for ((r = 0; r < repeat; ++r)); do
        read -r t _ < <(measure ffmpeg -v error -nostdin -i "$file" -map 0:a:0 -f null -)
        ff=$(awk -v a="$ff" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
        rm -rf "$work/course"; mkdir -p "$work/course"
        read -r t peak < <(measure "$vxtool" import "$file" --folder "$work/course")
        imp=$(awk -v a="$imp" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
        imp_peak=$(( peak > imp_peak ? peak : imp_peak ))
    done
    measure "$access" "$file" 500 --no-decode > /dev/null
    open_ms=$(sed -n 's/^open cpu: \([0-9.]*\) ms$/\1/p' "$work/out.txt")
    open_wall=$(sed -n 's/^open: \([0-9.]*\) ms$/\1/p' "$work/out.txt")
    p99=$(sed -n 's/^random seek + read 512, cpu:.*p99 \([0-9.]*\) ms.*/\1/p' "$work/out.txt")
    p99_wall=$(sed -n 's/^random seek + read 512:.*p99 \([0-9.]*\) ms.*/\1/p' "$work/out.txt")
    read -r sp _ < <(measure "$split" analyse "$file")
    points=$(sed -n 's/.*cut_points=\([0-9]*\).*/\1/p' "$work/out.txt")
    read -r sd _ < <(measure ffmpeg -hide_banner -nostats -nostdin -i "$file" -map 0:a:0 \
                             -af silencedetect=n=-42dB:d=0.5 -f null -)
    awk -v f="$f" -v ff="$ff" -v i="$imp" -v ip="$imp_peak" -v o="$open_ms" -v ow="$open_wall" -v p="$p99" \
        -v pw="$p99_wall" -v s="$sp" -v d="$sd" -v n="$points" 'BEGIN {
        printf "%-5s %8.2f %8.2f %8.2f %9.1f %6.0f (%6.0f) %6.2f (%6.2f) %8.2f %8.2f %8.2f %8d\n",
               f, ff, i, i / ff, ip / 1024, o, ow, p, pw, s, d, s / d, n }'
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
