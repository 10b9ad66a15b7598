#!/usr/bin/env bash
# Opening the course manager on a library of N packages (default 1,000),
# each with its mobile file, beside listing the packages with `unzip -l`:
#   bench/course-manager.sh [BUILD_DIR] [N]
# The manager reads every package's course XML (unzip -l only its
# directory) and the length of every mobile file. Best of three runs of
# unzip, best of five openings.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
count=${2:-1000}
tool="$build/bench/bench_course_manager"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

work=$(mktemp -d /tmp/vx-bench-manager-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"

echo "Making a library of $count packages in $work ..."
"$tool" make "$count"
library="$HOME/Documents/vx/library/course"
[ -d "$library" ] || library=$(dirname "$(find "$HOME" -name '*.mvx' | head -1)")

best_unzip=""
for _ in 1 2 3; do
    start=$(date +%s.%N)
    for f in "$library"/*.mvx; do unzip -l "$f"; done > /dev/null
    end=$(date +%s.%N)
    s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
    if [ -z "$best_unzip" ] || awk "BEGIN{exit !($s < $best_unzip)}"; then best_unzip=$s; fi
done

out=$("$tool" open 5)
rows=$(sed -n 's/.*rows=\([0-9]*\).*/\1/p' <<< "$out")
best=$(sed -n 's/.*best_ms=\([0-9.]*\).*/\1/p' <<< "$out")
median=$(sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p' <<< "$out")

printf "\n%-28s %10s %10s\n" "" "best ms" "rows"
printf "%-28s %10.1f %10s\n" "unzip -l, one per package" "$best_unzip" "$count"
printf "%-28s %10.1f %10s   (median %.1f ms)\n" "course manager opened" "$best" "$rows" "$median"
awk -v m="$best" -v u="$best_unzip" 'BEGIN { printf "\nmanager / unzip -l = %.2f\n", m / u }'
