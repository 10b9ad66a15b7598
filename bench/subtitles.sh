#!/usr/bin/env bash
# Subtitles at import beside the import of the audio alone, on a film made here:
#   bench/subtitles.sh [BUILD_DIR] [MINUTES] [CUES]
# A film of MINUTES (default 120) with a small picture and stereo AAC sound,
# and CUES (default 1500) bilingual SubRip cues. `vxtool import` of
#   alone     the film, no subtitles
#   beside    the same film with its ".srt" beside it
#   inside    the film with the cues as a SubRip stream
# each run ROUNDS times (default 3), interleaved; the best time of each and
# the ratios to "alone" come from this one run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
minutes=${2:-120}
cues=${3:-1500}
rounds=${ROUNDS:-3}
tool="$build/vxtool"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

work=$(mktemp -d /tmp/vx-bench-subtitles-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME" "$work/alone" "$work/beside" "$work/inside"
cd "$work"

seconds=$((minutes * 60))
echo "Making a ${minutes}-minute film with ${cues} cues in $work ..."
awk -v n="$cues" -v total="$seconds" 'function t(x,  h, m, s, ms) {
        ms = int(x * 1000 + 0.5); h = int(ms / 3600000); m = int(ms / 60000) % 60; s = int(ms / 1000) % 60
        return sprintf("%02d:%02d:%02d,%03d", h, m, s, ms % 1000) }
    BEGIN { step = total / n
        for (i = 0; i < n; i++) {
            printf "%d\n%s --> %s\n<i>Line %d of the film, said</i> &amp; heard.\n第%d句台词。\n\n", i + 1, t(i * step + 0.3), t(i * step + step * 0.7), i + 1, i + 1
        } }' > subtitles.srt
ffmpeg -v error -y -f lavfi -i "color=c=black:s=64x48:r=1:d=$seconds" \
       -f lavfi -i "anoisesrc=d=$seconds:c=pink:r=48000:a=0.2" -ac 2 \
       -c:v mpeg4 -c:a aac -b:a 96k alone/film.mkv
ln alone/film.mkv beside/film.mkv
cp subtitles.srt beside/film.srt
ffmpeg -v error -y -i alone/film.mkv -i subtitles.srt -map 0 -map 1 -c copy -c:s srt inside/film.mkv

run() { # FOLDER -> seconds of the import
    rm -rf "$work/course"
    "$tool" import "$work/$1/film.mkv" --folder "$work/course" > "$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; exit 1; }
    grep -q "sentences: $2" "$work/out.txt" || { echo "$1: expected $2 sentences" >&2; cat "$work/out.txt" >&2; exit 1; }
    sed -n 's/^time: \([0-9.]*\) s/\1/p' "$work/out.txt"
}

best_alone="" best_beside="" best_inside=""
better() { if [ -z "$1" ] || awk "BEGIN{exit !($2 < $1)}"; then echo "$2"; else echo "$1"; fi; }
for _ in $(seq "$rounds"); do
    best_alone=$(better "$best_alone" "$(run alone 1)")
    best_beside=$(better "$best_beside" "$(run beside "$cues")")
    best_inside=$(better "$best_inside" "$(run inside "$cues")")
done

printf "\n%-8s %10s %10s\n" import "best s" "/ alone"
for v in alone beside inside; do
    eval "s=\$best_$v"
    awk -v v="$v" -v s="$s" -v a="$best_alone" 'BEGIN { printf "%-8s %10.2f %10.3f\n", v, s, s / a }'
done
