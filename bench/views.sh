#!/usr/bin/env bash
# Painting and memory of the course views with a long course open:
#   bench/views.sh [BUILD_DIR] [MINUTES] [SENTENCES]
# Makes a MINUTES-long (default 60) mono recording, imports it as a course of
# SENTENCES (default 1,000) sentences, then paints the waveform strip and the
# pages frame by frame under a virtual display (bench_views), at zoom 1,
# zoomed in and zoomed out, and reports the frame times (wall and the
# painting thread's CPU) beside the 16 ms of a 60 Hz frame, the time and CPU
# that opening the course takes, and the memory the open course takes.
# With VX_BENCH_PICTURES=FOLDER the last frame of each scene is kept there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
minutes=${2:-60}
sentences=${3:-1000}
for t in bench_course bench_views; do
    [ -x "$build/bench/$t" ] || { echo "build $build/bench/$t first" >&2; exit 2; }
done

source scripts/test-env.sh
vx_env_start > /dev/null

work=$(mktemp -d /tmp/vx-bench-views-XXXXXX)
trap 'rm -rf "$work"; vx_env_cleanup' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
cd "$work"

echo "Making a ${minutes}-minute recording and a course of $sentences sentences in $work ..."
sox -n -r 44100 -c 1 -b 16 talk.flac synth $((minutes * 60)) pinknoise tremolo 0.4 80 vol 0.5
"$build/bench/bench_course" import talk.flac course > /dev/null
"$build/bench/bench_course" split course/2026-0101-0000-00.xml "$sentences"

VX_BENCH_PICTURES=${VX_BENCH_PICTURES:-} "$build/bench/bench_views" course/2026-0101-0000-00.xml | tee views.txt
awk '
    { for (i = 1; i <= NF; ++i) { split ($i, kv, "="); v[kv[1]] = kv[2] } }
    END {
        printf "\n%-20s %9s %9s %9s %11s %11s %11s\n", "frames", "first ms", "median ms", "max ms",
               "median cpu", "max cpu", "max cpu/16"
        n = split ("strip_zoom1 strip_zoomed_in strip_whole_course pages_zoom1 pages_zoomed_in pages_zoom_0.1", names, " ")
        for (i = 1; i <= n; ++i)
            printf "%-20s %9.2f %9.2f %9.2f %11.2f %11.2f %11.2f\n", names[i], v[names[i] "_first_ms"],
                   v[names[i] "_median_ms"], v[names[i] "_max_ms"], v[names[i] "_median_cpu_ms"],
                   v[names[i] "_max_cpu_ms"], v[names[i] "_max_cpu_ms"] / 16
        printf "\nopening the course: %.0f ms (%.0f ms of CPU); memory: %.1f MiB before, %.1f MiB open (+%.1f), %.1f MiB after painting, %.1f MiB at the peak\n",
               v["open_ms"], v["open_cpu_ms"], v["rss_before_kb"] / 1024, v["rss_open_kb"] / 1024,
               (v["rss_open_kb"] - v["rss_before_kb"]) / 1024, v["rss_painted_kb"] / 1024, v["rss_peak_kb"] / 1024
    }' views.txt
