#!/usr/bin/env bash
# The main road's figures in the window against olm-bench on the same archives (warm page cache,
# best of RUNS runs each):
#   - Open on 200,000 members in 2,000 folders: the tree complete, against `olm-bench scan`;
#   - a folder of 10,000 e-mails: all rows shown, against `olm-bench records` on that archive;
#   - the preview of an e-mail with a 25 MB attachment, against `olm-bench mime-one`;
# and, for each window job, the longest time the interface thread went without a 20 ms tick.
#
#   bench/main_road_bench.sh [BUILD_DIR]        (default: build; RUNS=3 PAIRS=3*RUNS; WORK: a
#                                                fresh temporary folder)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
# A fresh work folder per run, removed at the end; a WORK given by the caller is kept, and the
# archives it holds already are used again.
if [ -n "${WORK:-}" ]; then
    mkdir -p "$WORK"
else
    WORK="$(mktemp -d)"
    trap 'rm -rf "$WORK"' EXIT
fi
RUNS="${RUNS:-3}"
BENCH="$BUILD/bench/olm-bench"
WINDOW="$BUILD/bench/main_road_bench"
mkdir -p "$WORK/home"
export GSETTINGS_BACKEND=memory HOME="$WORK/home" NO_AT_BRIDGE=1 TZ=UTC

OPEN="$WORK/open-200000-in-2000.olm"
LIST="$WORK/list-10000.olm"
BIG="$WORK/attachment-25mb.olm"
[ -f "$OPEN" ] || python3 "$ROOT/tools/olmgen.py" big "$OPEN" --members 200000 --size 1000 \
    --folders 2000 >/dev/null
[ -f "$LIST" ] || python3 "$ROOT/tools/olmxml.py" records-bench "$LIST" --count 10000 \
    --size 5000 --folders 1 >/dev/null
if [ ! -f "$BIG" ]; then
    ROOT="$ROOT" python3 - "$BIG" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ.get("ROOT", "."), "tools"))
from olmgen import OlmWriter
from olmxml import email_xml
folder = "Local/com.microsoft.__Messages/Inbox/"
url = folder + "com.microsoft.__Attachments/big_0000"
with OlmWriter(sys.argv[1]) as w:
    w.folder(folder)
    w.add(url, os.urandom(25 * 1024 * 1024))
    w.add(folder + "message_00000.xml", email_xml(
        subject="25 MB", body="see attachment", html_body="<p>see attachment</p>",
        attachments=[{"name": "big.bin", "content_type": "application/octet-stream",
                      "url": url, "content_id": None}]))
PY
fi
cat "$OPEN" "$LIST" "$BIG" >/dev/null

timed_ms() { # runs the olm-bench command; prints the milliseconds of its timing line
    "$@" 2>&1 >/dev/null | awk -F': ' '/: [0-9.]+ s$/ {sub(" s","",$2); print $2*1000}' | tail -1
}
job_ms() { # reads a window run's output; prints the milliseconds of the job (the last one)
    grep 'longest' | tail -1 | sed -E 's/.*: ([0-9.]+) ms;.*/\1/'
}
from_ok_ms() { # reads a window run's output; prints the milliseconds from the dialog's OK
    sed -n -E 's/^OK pressed until the tree is complete: ([0-9.]+) ms/\1/p'
}
best() { # best of RUNS: $1 label, rest the command; prints milliseconds from the timing line
    local label=$1; shift
    local best=""
    for _ in $(seq "$RUNS"); do
        local ms
        ms=$(timed_ms "$@")
        if [ -z "$best" ] || awk "BEGIN{exit !($ms < $best)}"; then best=$ms; fi
    done
    printf '%-46s %8.1f ms\n' "$label" "$best"
}
window() { # best of RUNS of a window job: $1 label, rest the arguments
    local label=$1; shift
    local best="" gap="" fromOk=""
    for _ in $(seq "$RUNS"); do
        local out line ms g ok
        out=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$WINDOW" "$@" 2>/dev/null)
        line=$(echo "$out" | grep 'longest' | tail -1)
        ok=$(echo "$out" | from_ok_ms)
        if [ -n "$ok" ] && { [ -z "$fromOk" ] || awk "BEGIN{exit !($ok < $fromOk)}"; }; then
            fromOk=$ok
        fi
        ms=$(echo "$out" | job_ms)
        g=$(echo "$line" | sed -E 's/.*gap ([0-9.]+) ms/\1/')
        if [ -z "$best" ] || awk "BEGIN{exit !($ms < $best)}"; then best=$ms; fi
        if [ -z "$gap" ] || awk "BEGIN{exit !($g > $gap)}"; then gap=$g; fi
    done
    printf '%-46s %8.1f ms   (longest gap of all runs %s ms)\n' "$label" "$best" "$gap"
    if [ -n "$fromOk" ]; then
        printf '%-46s %8.1f ms\n' "  of which from the dialog's OK" "$fromOk"
    fi
}

best "olm-bench scan (200,000 members)" "$BENCH" scan "$OPEN"
window "window: Open until the tree is complete" open "$OPEN"
# The scan's time on this kind of machine drifts by a third from one second to the next: the
# Open is also compared in pairs, an olm-bench scan right before each window run, and the median
# of the pairs' ratios is given (PAIRS pairs, default 3 * RUNS).
for _ in $(seq "${PAIRS:-$((3 * RUNS))}"); do
    scan=$(timed_ms "$BENCH" scan "$OPEN")
    out=$(xvfb-run -a -s "-screen 0 1600x1000x24" "$WINDOW" open "$OPEN" 2>/dev/null)
    echo "$scan $(echo "$out" | from_ok_ms) $(echo "$out" | job_ms)"
done | python3 -c '
import statistics, sys
pairs = [tuple(map(float, line.split())) for line in sys.stdin if len(line.split()) == 3]
if pairs:
    med = statistics.median
    print("paired (%d): scan median %.1f ms; Open from OK median %.1f ms, ratio %.2f; "
          "from the command median %.1f ms, ratio %.2f" % (
              len(pairs), med([p[0] for p in pairs]), med([p[1] for p in pairs]),
              med([p[1] / p[0] for p in pairs]), med([p[2] for p in pairs]),
              med([p[2] / p[0] for p in pairs])))'
best "olm-bench records (10,000 e-mails)" "$BENCH" records "$LIST"
window "window: folder click until all rows shown" list "$LIST" \
    "Local/com.microsoft.__Messages/Bench 00"
best "olm-bench mime-one (25 MB attachment)" "$BENCH" mime-one "$BIG" 2 "$WORK/one.mht"
window "window: row click until the preview shows" preview "$BIG" \
    "Local/com.microsoft.__Messages/Inbox" 0
