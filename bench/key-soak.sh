#!/usr/bin/env bash
# Key soak: presses next/previous, play/stop, sentence loop and mark
# unfamiliar ("Join / exit review") keys at vX's window in quick bursts for a
# while, on a 150-sentence course, and checks after every burst that every key
# was answered: the marks the course file holds are those the keys make when
# each move and mark lands where it should. Reports the bursts, the keys and
# how long vX took to answer a burst (the time until its marks were saved).
# Usage: bench/key-soak.sh [SECONDS]   (default 600; builds must exist in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
duration=${1:-600}
app=build/vX
tool=build/vxtool
[ -x "$app" ] && [ -x "$tool" ] || { echo "build vX and vxtool first (cmake --build build)"; exit 1; }

source scripts/test-env.sh
vx_env_start >/dev/null

home=$(mktemp -d /tmp/vx-soak-home-XXXXXX)
work=$(mktemp -d /tmp/vx-soak-XXXXXX)
pid=
finish() {
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$home" "$work"
    vx_env_cleanup
}
trap finish EXIT

count=150
seconds_each=6      # long enough that a sentence never plays to its end (and moves on) inside a burst
rate=16000
temp="$home/Documents/vx/library/temp"
mkdir -p "$temp"

# A recording of 150 sentences (a tone that changes pitch, with a noise floor)
# imported by vxtool, then cut into 150 sentences of equal length.
sox -n -r $rate -c 1 -b 16 "$work/talk.wav" synth $((count * seconds_each)) sine 300:900 synth whitenoise amod 0.05 vol 0.4 2>/dev/null \
    || sox -n -r $rate -c 1 -b 16 "$work/talk.wav" synth $((count * seconds_each)) sine 440 vol 0.3
HOME=$home "$tool" import "$work/talk.wav" --folder "$temp" >/dev/null
xml=$(ls "$temp"/*.xml | head -n1)
samples=$((rate * seconds_each))
{
    # The course element as the import wrote it, then the sentences.
    awk '/<SENTENCE|<\/COURSE>/ { exit } { print }' "$xml"
    for i in $(seq 0 $((count - 1))); do
        printf '  <SENTENCE StartSamples="%d" EndSamples="%d" EnglishText="Sentence %d"/>\n' \
            $((i * samples)) $((i * samples + samples - 1)) "$i"
    done
    echo '</COURSE>'
} > "$work/course.xml"
sed -i "s/TotalSentences=\"[0-9]*\"/TotalSentences=\"$count\"/" "$work/course.xml"
cp "$work/course.xml" "$xml"

HOME=$home "$app" >/dev/null 2>&1 &
pid=$!
win=
for _ in $(seq 1 300); do
    win=$(xdotool search --all --onlyvisible --pid "$pid" --name '^vX - ' 2>/dev/null | head -n1) && [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { echo "vX did not open the course"; exit 1; }
xdotool windowfocus "$win" 2>/dev/null || true
sleep 2

# What the keys do to the state the course file shows. A mark ("Join /
# exit review") is only pressed on an unmarked sentence (on a marked one it
# asks questions); each burst starts by undoing the marks of the one before,
# which leaves the first of them the current sentence (an undone schedule
# change shows its sentence).
index=0
first_mark=-1
declare -A marked=()
playing=0
last_marks=0

# The sorted list of marked sentences, as the script expects and as saved.
expected_marks() { for k in "${!marked[@]}"; do echo "$k"; done | sort -n | tr '\n' ' '; }
saved_marks() {
    awk 'BEGIN { RS="<SENTENCE"; n=-1 } { if (n >= 0 && $0 ~ /NeedReview="(1|true)"/) print n; n++ }' "$xml" 2>/dev/null | tr '\n' ' '
}

bursts=0 keys=0 worst=0 total_wait=0
start=$SECONDS
while [ $((SECONDS - start)) -lt "$duration" ]; do
    burst=()
    for _ in $(seq 1 "$last_marks"); do burst+=(ctrl+z); done
    [ "$last_marks" -gt 0 ] && index=$first_mark
    marked=()
    marks=0
    first_mark=-1
    n=$((20 + RANDOM % 200))
    for _ in $(seq 1 "$n"); do
        r=$((RANDOM % 100))
        if [ $r -ge 90 ] && [ -z "${marked[$index]:-}" ]; then
            burst+=(ctrl+j); marked[$index]=1; marks=$((marks + 1))
            [ $first_mark -lt 0 ] && first_mark=$index
        elif [ $r -lt 44 ] || [ $r -ge 90 ]; then burst+=(Down); index=$(((index + 1) % count))
        elif [ $r -lt 82 ]; then burst+=(Up); index=$(((index + count - 1) % count))
        elif [ $r -lt 87 ]; then burst+=(space); playing=$((1 - playing))
        else burst+=(ctrl+l)
        fi
    done
    # Every burst ends stopped, with a mark where the moves led.
    [ $playing -eq 1 ] && { burst+=(space); playing=0; }
    while [ -n "${marked[$index]:-}" ]; do burst+=(Down); index=$(((index + 1) % count)); done
    burst+=(ctrl+j); marked[$index]=1; marks=$((marks + 1))
    [ $first_mark -lt 0 ] && first_mark=$index
    last_marks=$marks

    sent=$(date +%s.%N)
    xdotool key --delay 1 "${burst[@]}"
    want=$(expected_marks)
    answered=0
    for _ in $(seq 1 600); do
        if [ "$(saved_marks)" = "$want" ]; then answered=1; break; fi
        kill -0 "$pid" 2>/dev/null || { echo "vX ended during burst $((bursts + 1))"; exit 1; }
        sleep 0.05
    done
    waited=$(echo "$(date +%s.%N) - $sent" | bc -l)
    bursts=$((bursts + 1)); keys=$((keys + ${#burst[@]}))
    if [ $answered -ne 1 ]; then
        echo "burst $bursts: keys not answered within 30 s"
        echo "  expected marks: $want"
        echo "  saved marks:    $(saved_marks)"
        exit 1
    fi
    total_wait=$(echo "$total_wait + $waited" | bc -l)
    worst=$(echo "if ($waited > $worst) $waited else $worst" | bc -l)
done

printf 'key soak: %d s, %d bursts, %d keys, every burst answered\n' "$duration" "$bursts" "$keys"
printf '  answer time per burst (keys sent until the marks were saved): mean %.2f s, worst %.2f s\n' \
    "$(echo "$total_wait / $bursts" | bc -l)" "$worst"
