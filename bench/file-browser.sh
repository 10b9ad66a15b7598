#!/usr/bin/env bash
# Listing a folder of N audio files (default 5,000) in the file browser
# panel beside `ls`:
#   bench/file-browser.sh [BUILD_DIR] [N]
# The folder also holds N/10 text files and N/10 hidden files, which the
# browser leaves out. `ls -l` reads every file's details as the browser does
# (size, time, folder or not). Best of five runs of ls, best of three
# listings; the frame times are the message thread's while it scans (see
# bench/file_browser.cpp). Run it under a display to count the painting too.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
count=${2:-5000}
tool="$build/bench/bench_file_browser"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

work=$(mktemp -d /tmp/vx-bench-browser-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
folder="$work/recordings"
mkdir -p "$folder"

echo "Making $count audio files in $folder ..."
(
    cd "$folder"
    for i in $(seq -w 1 "$count"); do
        case $((10#$i % 4)) in
            0) : > "lesson-$i.mp3" ;; 1) : > "lesson-$i.wav" ;; 2) : > "lesson-$i.ogg" ;; 3) : > "lesson-$i.flac" ;;
        esac
    done
    for i in $(seq -w 1 $((count / 10))); do : > "notes-$i.txt"; : > ".hidden-$i.mp3"; done
)

best() { sort -n | head -1; }
time_ms() {
    local start end
    start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }'
}

ls_1=$(for _ in 1 2 3 4 5; do time_ms ls -1 "$folder"; done | best)
ls_l=$(for _ in 1 2 3 4 5; do time_ms ls -l "$folder"; done | best)

out=$("$tool" list "$folder" "$count" 3)
rows=$(sed -n 's/.*rows=\([0-9]*\).*/\1/p' <<< "$out")
panel=$(sed -n 's/.*best_ms=\([0-9.]*\).*/\1/p' <<< "$out")
median=$(sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p' <<< "$out")
fmax=$(sed -n 's/.*frame_max_ms=\([0-9.]*\).*/\1/p' <<< "$out")
fp99=$(sed -n 's/.*frame_p99_ms=\([0-9.]*\).*/\1/p' <<< "$out")

printf "\n%-30s %10s %10s\n" "" "best ms" "rows"
printf "%-30s %10.1f %10s\n" "ls -1" "$ls_1" "$((count + count / 10))"
printf "%-30s %10.1f %10s\n" "ls -l" "$ls_l" "$((count + count / 10))"
printf "%-30s %10.1f %10s   (median %.1f ms)\n" "file browser panel filled" "$panel" "$rows" "$median"
printf "%-30s %10.1f ms longest, %.1f ms at the 99th percentile\n" "frames while it scans" "$fmax" "$fp99"
awk -v p="$panel" -v a="$ls_1" -v b="$ls_l" 'BEGIN { printf "\npanel / ls -1 = %.1f, panel / ls -l = %.1f\n", p / a, p / b }'
