#!/usr/bin/env bash
# Deep folder trees from little input, in the window and in olm-bench:
#   - a 948 KB archive of 900 folder members whose 1,023-byte names nest some 456,000 folders
#     508 deep: Open until the tree is complete, the interface thread's longest wait and the
#     whole program's peak memory; `olm-bench scan` and `olm-bench rows` on it;
#   - two snapshots naming one folder 100,000 levels deep (400 KB) and 1,000,000 levels deep
#     (4 MB): Load until the tree is complete or the snapshot is refused;
#   - wide trees: a 940 KB archive of 900 folders named with some 1,005 letters each, and an
#     archive of 20,202 folders (200 top folders of 100 each, one e-mail in each): Open until
#     the tree is complete, the interface thread's longest wait and the peak memory.
# Each window run is given TIMEOUT seconds (default 120); one that takes longer is reported as
# such. Peak memory is the maximum resident set size of `/usr/bin/time -v`.
#
#   bench/deep_tree_bench.sh [BUILD_DIR]        (default: build; WORK: a fresh temporary folder)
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
TIMEOUT="${TIMEOUT:-120}"
BENCH="$BUILD/bench/olm-bench"
WINDOW="$BUILD/bench/main_road_bench"
mkdir -p "$WORK/home"
export GSETTINGS_BACKEND=memory HOME="$WORK/home" NO_AT_BRIDGE=1 TZ=UTC

DEEP="$WORK/deep-900-names.olm"
SNAP100K="$WORK/deep-100000.OLMSNAP"
SNAP1M="$WORK/deep-1000000.OLMSNAP"
LABELS="$WORK/long-labels-900.olm"
WIDE="$WORK/tree-20202.olm"
if [ ! -f "$DEEP" ] || [ ! -f "$SNAP100K" ] || [ ! -f "$SNAP1M" ] || [ ! -f "$LABELS" ] ||
    [ ! -f "$WIDE" ]; then
    ROOT="$ROOT" python3 - "$DEEP" "$SNAP100K" "$SNAP1M" "$LABELS" "$WIDE" <<'PY'
import os, struct, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter
from olmxml import email_xml
deep, snap100k, snap1m, labels, wide = sys.argv[1:6]
# Each name: its own top folder, then one-letter folders up to the scan's 1,024-byte limit.
with OlmWriter(deep) as w:
    for i in range(900):
        head = "Local/%04d/" % i
        w.folder(head + "a/" * ((1024 - len(head)) // 2), zip64=False)
    w.close(central_directory=False)

def snapshot(target, olm, name):
    path = olm.encode("utf-16-le")
    text = name.encode("utf-16-le")
    with open(target, "wb") as f:
        f.write(struct.pack("<I", len(path)) + path + struct.pack("<Q", 1))
        f.write(struct.pack("<QQQI", 0, 0, 0, len(text)) + text)

snapshot(snap100k, deep, "a/" * 100000)
snapshot(snap1m, deep, "a/" * 1000000)

# Each folder its own top folder, named with 1,005 letters: one label each, long ones.
with OlmWriter(labels) as w:
    for i in range(900):
        w.folder("Local/%04d%s/" % (i, "x" * 1001), zip64=False)
    w.close(central_directory=False)

# A tree of real size: 200 top folders of 100 subfolders, each subfolder holding one e-mail.
message = email_xml(subject="Wide tree", body="b" * 440, html_body=None, attachments=[])
with OlmWriter(wide) as w:
    for i in range(200):
        top = "Local/com.microsoft.__Messages/Top %03d/" % i
        w.folder(top)
        for j in range(100):
            w.folder(top + "Sub %03d/" % j)
            w.add(top + "Sub %03d/message_00000.xml" % j, message)
PY
fi
cat "$DEEP" "$SNAP100K" "$SNAP1M" "$LABELS" "$WIDE" >/dev/null
ls -l "$DEEP" "$SNAP100K" "$SNAP1M" "$LABELS" "$WIDE" | awk '{printf "%10d bytes  %s\n", $5, $NF}'

timed() { # label, then the command: its timing line (olm-bench) and peak memory
    local label=$1; shift
    local out
    out=$( { /usr/bin/time -v "$@" >/dev/null; } 2>&1 || true)
    printf '%-44s %s; peak %s MB\n' "$label" \
        "$(echo "$out" | grep -E ': [0-9.]+ s$' | tail -1 | sed -E 's/.*: //')" \
        "$(echo "$out" | awk '/Maximum resident/ {printf "%.0f", $NF / 1024}')"
}
window() { # label, then the window bench's arguments
    local label=$1; shift
    local out status=0
    out=$(timeout "$TIMEOUT" xvfb-run -a -s "-screen 0 1600x1000x24" \
        /usr/bin/time -v "$WINDOW" "$@" 2>&1) || status=$?
    if [ "$status" = 124 ]; then
        printf '%-44s not done in %s s\n' "$label" "$TIMEOUT"
        return
    fi
    printf '%-44s %s; peak %s MB; exit %s\n' "$label" \
        "$(echo "$out" | grep 'longest' | sed -E 's/^[^:]*: //')" \
        "$(echo "$out" | awk '/Maximum resident/ {printf "%.0f", $NF / 1024}')" "$status"
    echo "$out" | grep -E '^(folders|items) in the tree' | sed 's/^/    /' || true
}

timed "olm-bench scan (deep archive)" "$BENCH" scan "$DEEP"
timed "olm-bench rows (deep archive)" "$BENCH" rows "$DEEP"
window "window: Open (deep archive)" open "$DEEP"
window "window: Load (100,000 levels)" load "$SNAP100K"
window "window: Load (1,000,000 levels)" load "$SNAP1M"
window "window: Open (900 long labels)" open "$LABELS"
window "window: Open (20,202 folders)" open "$WIDE"
