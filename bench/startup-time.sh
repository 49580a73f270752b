#!/usr/bin/env bash
# Time from the start of the process to the main window drawn, the splash's two seconds left
# out: the program's own report over several runs on a virtual display.
#   bench/startup-time.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
exe="$(cd "$(dirname "$0")/.." && pwd)/$build/quillmorn-olm"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home GSETTINGS_BACKEND=memory QOLM_UNATTENDED=1
export QOLM_EXE=$exe QOLM_RUNS=$runs
# One display for all runs; the launch time is taken right before each start.
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    for _ in $(seq "$QOLM_RUNS"); do
        QOLM_STARTUP_TRACE=$(date +%s%N) "$QOLM_EXE" 2>/dev/null | grep "^startup:"
    done'
