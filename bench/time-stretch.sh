#!/usr/bin/env bash
# The sentence player's time-stretcher beside the `rubberband` command-line
# tool, on a long spoken recording made here:
#   bench/time-stretch.sh [BUILD_DIR] [MINUTES]
# MINUTES (default 10) of mono 44.1 kHz speech (espeak-ng phrases with
# pauses). For the R3 ("finer") and R2 ("faster") engines at the speeds 0.5,
# 0.75, 1.25 and 1.5 (and the bypass at 1.0):
#   bench_time_stretch  the CPU cost (thread CPU clock) of each 512-sample
#                       callback as a share of its period (mean, 99th
#                       percentile, maximum; the engine the player uses must
#                       keep every callback under 0.5), the largest share on
#                       the wall clock, and the whole run's real-time factor
#                       (played duration / CPU time); then the largest CPU
#                       share in the callbacks after a hundred seeks and after
#                       twenty changes from 1.0 to the speed in mid-play
#   rubberband          the command-line tool stretching the same file with
#                       the same engine (-3 / -2, offline), real-time factor
#                       (output duration / wall time)
# and the ratio of the two real-time factors.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/speech.sh
build=$(realpath "${1:-build}")
minutes=${2:-10}
stretch="$build/bench/bench_time_stretch"
[ -x "$stretch" ] || { echo "build $stretch first" >&2; exit 2; }
command -v rubberband > /dev/null || { echo "rubberband (package rubberband-cli) is missing" >&2; exit 2; }

work=$(mktemp -d /tmp/vx-bench-stretch-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"

echo "Making ${minutes} minutes of speech in $work ..."
vx_make_speech "$minutes" 1 talk.wav 4
length=$(soxi -D talk.wav)
echo "length: $(soxi -d talk.wav), $(nproc) cores"

printf "\n%-7s %6s %11s %10s %10s %10s %10s %14s %11s %9s %10s\n" engine speed "mean share" "p99 share" "max share" "max wall" "vX rtf" "rubberband rtf" "vX / cli" "seek max" "switch max"
for engine in finer faster; do
    flag=$([ "$engine" = finer ] && echo -3 || echo -2)
    "$stretch" talk.wav "$engine" 1.0 0.5 0.75 1.25 1.5 > out.txt
    while read -r line; do
        speed=$(sed -n 's/.*speed=\([0-9.]*\).*/\1/p' <<< "$line")
        mean=$(sed -n 's/.*mean_share=\([0-9.]*\).*/\1/p' <<< "$line")
        p99=$(sed -n 's/.*p99_share=\([0-9.]*\).*/\1/p' <<< "$line")
        max=$(sed -n 's/.* max_share=\([0-9.]*\).*/\1/p' <<< "$line")
        wallmax=$(sed -n 's/.*max_wall_share=\([0-9.]*\).*/\1/p' <<< "$line")
        rtf=$(sed -n 's/.*rtf=\([0-9.]*\).*/\1/p' <<< "$line")
        seek=$(sed -n 's/.*seek_max_share=\([0-9.]*\).*/\1/p' <<< "$line")
        switch=$(sed -n 's/.*switch_max_share=\([0-9.]*\).*/\1/p' <<< "$line")
        if [ "$speed" = "1.00" ]; then
            printf "%-7s %6s %11s %10s %10s %10s %10s %14s %11s %9s %10s\n" "$engine" "$speed" "$mean" "$p99" "$max" "$wallmax" "$rtf" "-" "-" "-" "-"
            continue
        fi
        ratio=$(awk -v s="$speed" 'BEGIN { printf "%.6f", 1 / s }')
        /usr/bin/time -f "%e" -o time.txt rubberband -q "$flag" -t "$ratio" talk.wav stretched.wav > /dev/null 2>&1
        wall=$(cat time.txt)
        cli=$(awk -v l="$length" -v r="$ratio" -v w="$wall" 'BEGIN { printf "%.1f", l * r / (w > 0 ? w : 0.01) }')
        awk -v e="$engine" -v s="$speed" -v m="$mean" -v p="$p99" -v x="$max" -v w="$wallmax" -v v="$rtf" -v c="$cli" -v k="$seek" -v t="$switch" 'BEGIN {
            printf "%-7s %6s %11s %10s %10s %10s %10s %14s %11.2f %9s %10s\n", e, s, m, p, x, w, v, c, v / c, k, t }'
    done < out.txt
done
