#!/usr/bin/env bash
# Time from launching vX to its main window being shown, on a fresh HOME each
# run (first start) and on a HOME that already has settings (later starts),
# beside xmessage, a minimal X program, started the same way.
# Usage: bench/startup.sh [RUNS]   (builds must exist in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
app=build/vX
[ -x "$app" ] || { echo "build vX first (scripts/test or cmake --build build)"; exit 1; }

source scripts/test-env.sh
vx_env_start >/dev/null

now() { date +%s.%N; }

# Launches a command and prints the seconds until a window of it with the
# given name is mapped (found by process id when the program sets it, else by
# its unique name); then ends the program.
time_to_window() {
    local name=$1 bypid=$2; shift 2
    local start pid deadline
    start=$(now)
    "$@" >/dev/null 2>&1 &
    pid=$!
    deadline=$((SECONDS + 30))
    while [ $SECONDS -lt $deadline ]; do
        if [ "$bypid" = yes ]; then
            xdotool search --all --onlyvisible --pid "$pid" --name "$name" >/dev/null 2>&1 && break
        else
            xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 && break
        fi
        sleep 0.005
    done
    echo "$(now) - $start" | bc -l
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

first=() later=() ref=()
for _ in $(seq 1 "$runs"); do
    home=$(mktemp -d /tmp/vx-bench-home-XXXXXX)
    first+=("$(HOME=$home time_to_window '^vX$' yes "$app")")
    later+=("$(HOME=$home time_to_window '^vX$' yes "$app")")
    rm -rf "$home"
    ref+=("$(time_to_window "^vxbench-$$\$" no xmessage -title "vxbench-$$" 'start-up reference')")
done

m_first=$(printf '%s\n' "${first[@]}" | median)
m_later=$(printf '%s\n' "${later[@]}" | median)
m_ref=$(printf '%s\n' "${ref[@]}" | median)
printf 'runs: %d (median seconds from launch to a visible window)\n' "$runs"
printf '  vX, first start (no settings):  %.3f s   %.1f x xmessage\n' "$m_first" "$(echo "$m_first / $m_ref" | bc -l)"
printf '  vX, later start:                %.3f s   %.1f x xmessage\n' "$m_later" "$(echo "$m_later / $m_ref" | bc -l)"
printf '  xmessage (reference):           %.3f s\n' "$m_ref"
