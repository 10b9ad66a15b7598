#!/usr/bin/env bash
# Time from launching vX to its main window being shown, on a fresh HOME each
# run (first start) and on a HOME that already has settings (later starts),
# beside xmessage, a minimal X program, started the same way. Beside the
# wall time, the processor time the program had used by then (user +
# system, from /proc; the machine may be busy with other work).
# Usage: bench/startup.sh [RUNS]   (builds must exist in build/; APP=PATH
# times another build of vX)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
app=${APP:-build/vX}
[ -x "$app" ] || { echo "build vX first (scripts/test or cmake --build build)"; exit 1; }

source scripts/test-env.sh
vx_env_start >/dev/null

now() { date +%s.%N; }

# Launches a command and prints the seconds until a window of it with the
# given name is mapped (found by process id when the program sets it, else by
# its unique name) and the processor seconds it had used by then; then ends
# the program.
time_to_window() {
    local name=$1 bypid=$2; shift 2
    local start pid deadline cpu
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
    local wall
    wall=$(echo "$(now) - $start" | bc -l)
    cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$pid/stat" 2>/dev/null || echo 0)
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # Only once it has ended: the caller reads this line and starts the next
    # run, which must not find this one still quitting (it would hand its
    # command line to it and leave).
    echo "$wall $cpu"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

first=() later=() ref=() first_cpu=() later_cpu=()
for _ in $(seq 1 "$runs"); do
    home=$(mktemp -d /tmp/vx-bench-home-XXXXXX)
    read -r wall cpu < <(HOME=$home time_to_window '^vX$' yes "$app"); first+=("$wall"); first_cpu+=("$cpu")
    read -r wall cpu < <(HOME=$home time_to_window '^vX$' yes "$app"); later+=("$wall"); later_cpu+=("$cpu")
    rm -rf "$home"
    read -r wall _ < <(time_to_window "^vxbench-$$\$" no xmessage -title "vxbench-$$" 'start-up reference'); ref+=("$wall")
done

m_first=$(printf '%s\n' "${first[@]}" | median)
m_later=$(printf '%s\n' "${later[@]}" | median)
m_ref=$(printf '%s\n' "${ref[@]}" | median)
c_first=$(printf '%s\n' "${first_cpu[@]}" | median)
c_later=$(printf '%s\n' "${later_cpu[@]}" | median)
printf 'runs: %d (median seconds from launch to a visible window; cpu = processor time used by then)\n' "$runs"
printf 'load average: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  vX, first start (no settings):  %.3f s   %.1f x xmessage   cpu %.2f s\n' "$m_first" "$(echo "$m_first / $m_ref" | bc -l)" "$c_first"
printf '  vX, later start:                %.3f s   %.1f x xmessage   cpu %.2f s\n' "$m_later" "$(echo "$m_later / $m_ref" | bc -l)" "$c_later"
printf '  xmessage (reference):           %.3f s\n' "$m_ref"
