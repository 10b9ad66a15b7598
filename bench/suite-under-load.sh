#!/usr/bin/env bash
# The test suite of one build, run again and again while other processes keep
# the processors busy: each run in a display, a sound server and a HOME of
# its own, beside BUSY processes that only spin. Prints each run's summary
# and the failed cases (keeping that run's output), then how many runs passed.
# Usage: bench/suite-under-load.sh [BUILD_DIR] [RUNS] [BUSY] [CTEST_ARGS...]
#        (defaults: build, 3 runs, 4 busy processes)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-3}
busy=${3:-4}
shift $(($# < 3 ? $# : 3))
[ -f "$build/CTestTestfile.cmake" ] || { echo "build $build with VX_BUILD_TESTS=ON first" >&2; exit 2; }

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export VX_ARTEFACTS=${VX_ARTEFACTS:-$(mktemp -d /tmp/vx-load-artefacts-XXXXXX)}

spinners=()
stop_spinners() { [ ${#spinners[@]} -eq 0 ] || kill "${spinners[@]}" 2>/dev/null || true; }
trap stop_spinners EXIT
for _ in $(seq 1 "$busy"); do
    ( while :; do :; done ) &
    spinners+=($!)
done

passed=0
for run in $(seq 1 "$runs"); do
    log=$(mktemp /tmp/vx-load-run-XXXXXX)
    start=$SECONDS
    (
        source scripts/test-env.sh
        vx_env_start >/dev/null
        home=$(mktemp -d /tmp/vx-home-XXXXXX)
        tmp=$(mktemp -d /tmp/vx-tmp-XXXXXX)
        trap 'rm -rf "$home" "$tmp"; vx_env_cleanup' EXIT
        cd "$build" && HOME="$home" TMPDIR="$tmp" ctest --output-on-failure --timeout 600 -j2 "$@"
    ) > "$log" 2>&1 && passed=$((passed + 1)) || true
    echo "run $run ($((SECONDS - start)) s, $busy busy processes): $(grep -E 'tests passed' "$log" | tail -n 1)"
    if grep -q 'The following tests FAILED' "$log"; then
        sed -n '/The following tests FAILED/,$p' "$log"
        echo "(the run's whole output: $log)"
    else
        rm -f "$log"
    fi
done
echo "passed $passed of $runs runs"
[ "$passed" -eq "$runs" ]
