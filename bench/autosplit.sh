#!/usr/bin/env bash
# The automatic split's analysis beside a plain decode and ffmpeg's silence
# detection, on a long spoken recording made here:
#   bench/autosplit.sh [BUILD_DIR] [MINUTES]
# MINUTES (default 60) of stereo 44.1 kHz speech (espeak-ng phrases with
# pauses of 0.3 to 1.2 s) as WAV, FLAC, Ogg Vorbis (q6) and MP3 (128 kbit/s).
# For each, in its own process:
#   decode       a plain full decode by the program's own reader (bench_course decode)
#   analyse      the analysis with the default settings (bench_autosplit)
#   silencedetect `ffmpeg -af silencedetect=n=-42dB:d=0.5 -f null -` (wall time)
# and the ratios analyse / decode and analyse / silencedetect, with the number
# of cut points beside ffmpeg's number of silences.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/speech.sh
build=$(realpath "${1:-build}")
minutes=${2:-60}
analyse="$build/bench/bench_autosplit"
decode="$build/bench/bench_course"
for t in "$analyse" "$decode"; do [ -x "$t" ] || { echo "build $t first" >&2; exit 2; }; done

work=$(mktemp -d /tmp/vx-bench-autosplit-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"

echo "Making ${minutes} minutes of speech in $work ..."
vx_make_speech "$minutes" 2 talk.wav
ffmpeg -v error -y -i talk.wav -c:a flac talk.flac
ffmpeg -v error -y -i talk.wav -c:a libvorbis -q:a 6 talk.ogg
ffmpeg -v error -y -i talk.wav -c:a libmp3lame -b:a 128k talk.mp3
echo "length: $(soxi -d talk.wav)"

# Runs a command under /usr/bin/time; prints "wall_seconds".
measure() {
    /usr/bin/time -f "%e" -o "$work/time.txt" "$@" > "$work/out.txt" 2> "$work/err.txt"
    cat "$work/time.txt"
}
field() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" "$work/out.txt"; }

printf "\n%-5s %9s %10s %14s %9s %15s %11s %9s\n" format "decode s" "analyse s" "silencedetect" "analyse/" "analyse/" "cut points" "ffmpeg"
printf "%-5s %9s %10s %14s %9s %15s %11s %9s\n" "" "" "" "s" "decode" "silencedetect" "" "silences"
for f in wav flac ogg mp3; do
    best_decode=""; best_analyse=""
    for _ in 1 2; do
        measure "$decode" decode "talk.$f" > /dev/null; d=$(field seconds)
        measure "$analyse" analyse "talk.$f" > /dev/null; a=$(field seconds); points=$(field cut_points)
        if [ -z "$best_decode" ] || awk "BEGIN{exit !($d < $best_decode)}"; then best_decode=$d; fi
        if [ -z "$best_analyse" ] || awk "BEGIN{exit !($a < $best_analyse)}"; then best_analyse=$a; fi
    done
    sd=$(measure ffmpeg -hide_banner -nostats -i "talk.$f" -af silencedetect=n=-42dB:d=0.5 -f null -)
    silences=$(grep -c "silence_end" "$work/err.txt" || true)
    awk -v f="$f" -v d="$best_decode" -v a="$best_analyse" -v s="$sd" -v p="$points" -v n="$silences" 'BEGIN {
        printf "%-5s %9.2f %10.2f %14.2f %9.2f %15.2f %11d %9d\n", f, d, a, s, a / d, a / s, p, n }'
done
