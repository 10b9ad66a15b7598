#!/usr/bin/env bash
# The recorder's audio-callback share of the buffer period beside the
# mixer's, and xruns and lost blocks over a recording of SECONDS (default
# 60) while the sentence player plays, on the private sound server of the
# tests (its 440 Hz sine source feeds the recorder):
#   bench/recorder.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-60}
tool="$build/bench/bench_recorder"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 2; }

source scripts/test-env.sh
vx_env_start
home=$(mktemp -d /tmp/vx-bench-recorder-XXXXXX)
status=0
HOME="$home" "$tool" "$seconds" || status=$?
rm -rf "$home"
exit "$status"
