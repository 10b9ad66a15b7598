#!/usr/bin/env bash
# Course import and loading beside ffmpeg, on long recordings made here:
#   bench/course.sh [BUILD_DIR] [MINUTES]
# For WAV, FLAC, Ogg Vorbis (q6) and MP3 (128 kbit/s) of MINUTES (default 60)
# of stereo 44.1 kHz audio it measures, each in its own process:
#   ffmpeg    `ffmpeg -i FILE -f null -` (wall time, peak memory)
#   decode    a plain full decode by the program's own reader
#   import    the import (course XML and waveform cache); ratio = import / decode
#   load      opening the imported course split into 1,000 sentences
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
minutes=${2:-60}
tool="$build/bench/bench_course"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

work=$(mktemp -d /tmp/vx-bench-course-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"

echo "Making ${minutes}-minute recordings in $work ..."
sox -n -r 44100 -c 2 -b 16 talk.wav synth $((minutes * 60)) pinknoise tremolo 0.4 80 vol 0.5
ffmpeg -v error -y -i talk.wav -c:a flac talk.flac
ffmpeg -v error -y -i talk.wav -c:a libvorbis -q:a 6 talk.ogg
ffmpeg -v error -y -i talk.wav -c:a libmp3lame -b:a 128k talk.mp3

# Runs a command under /usr/bin/time; prints "wall_seconds peak_kb".
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" > "$work/out.txt"
    cat "$work/time.txt"
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$work/out.txt"; }

printf "\n%-5s %10s %10s %10s %8s %10s %11s %11s %10s %10s\n" format "ffmpeg s" "decode s" "import s" "import/" "import/" "import peak" "ffmpeg peak" "load s" "load peak"
printf "%-5s %10s %10s %10s %8s %10s %11s %11s %10s %10s\n" "" "" "" "" "decode" "ffmpeg" "MiB" "MiB" "(1000)" "MiB"
for f in wav flac ogg mp3; do
    read -r ff_s ff_peak < <(measure ffmpeg -v error -i "talk.$f" -f null -)
    measure "$tool" decode "talk.$f" > /dev/null; decode_s=$(field seconds)
    measure "$tool" import "talk.$f" "course-$f" > /dev/null; import_s=$(field seconds); import_peak=$(field peak_rss_kb)
    "$tool" split "course-$f/2026-0101-0000-00.xml" 1000
    best=""
    for _ in 1 2 3; do
        measure "$tool" load "course-$f/2026-0101-0000-00.xml" > /dev/null
        s=$(field seconds); load_peak=$(field peak_rss_kb)
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
    done
    awk -v f="$f" -v ff="$ff_s" -v d="$decode_s" -v i="$import_s" -v ip="$import_peak" -v fp="$ff_peak" \
        -v l="$best" -v lp="$load_peak" 'BEGIN {
        printf "%-5s %10.2f %10.2f %10.2f %8.2f %10.2f %11.0f %11.0f %10.3f %10.0f\n",
               f, ff, d, i, i / d, i / ff, ip / 1024, fp / 1024, l, lp / 1024 }'
done
