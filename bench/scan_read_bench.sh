#!/usr/bin/env bash
# Scan and read benchmark on a generated export-shaped archive (1 GB: 200,000 stored members of
# 5000 bytes with ZIP64 headers). Everything runs with a warm page cache; each timing is the best
# of RUNS runs. Compares `olm-bench scan` with dd, cat, bsdtar and unzip, the member reading with
# cat, and the scan's peak memory with the size of the entry list it builds.
#
#   bench/scan_read_bench.sh [BUILD_DIR]        (default: build)
#   MEMBERS=200000 SIZE=5000 RUNS=5 WORK=/tmp/olm-bench bench/scan_read_bench.sh
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
BENCH="$BUILD/bench/olm-bench"
MEMBERS="${MEMBERS:-200000}"
SIZE="${SIZE:-5000}"
RUNS="${RUNS:-5}"
WORK="${WORK:-/tmp/olm-bench}"
ARCHIVE="$WORK/big-${MEMBERS}x${SIZE}.olm"

if [ ! -x "$BENCH" ]; then
    echo "olm-bench not found at $BENCH: build it first (cmake --build $BUILD --target olm-bench)" >&2
    exit 1
fi
missing=()
command -v bsdtar >/dev/null || missing+=(libarchive-tools)
command -v unzip >/dev/null || missing+=(unzip)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "missing tools: ${missing[*]} (apt-get install them)" >&2
        exit 1
    fi
fi

mkdir -p "$WORK"
if [ ! -s "$ARCHIVE" ]; then
    echo "generating $ARCHIVE ..." >&2
    python3 "$ROOT/tools/olmgen.py" big "$ARCHIVE" --members "$MEMBERS" --size "$SIZE"
fi
python3 "$ROOT/tools/olmgen.py" build "$WORK/tiny.olm" - <<<'{"members": [{"op": "add", "name": "a", "data": "x"}]}'

# Best wall time of RUNS runs of a shell command line, in seconds.
best() {
    local cmd="$1" bestTime="" t start end
    for _ in $(seq "$RUNS"); do
        start=$(date +%s.%N)
        bash -c "$cmd" >/dev/null 2>&1
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        if [ -z "$bestTime" ] || awk -v t="$t" -v b="$bestTime" 'BEGIN { exit !(t < b) }'; then
            bestTime=$t
        fi
    done
    printf '%.3f' "$bestTime"
}

# Peak resident memory of a command, in KB.
peak() { /usr/bin/time -f '%M' bash -c "exec $1 >/dev/null 2>/dev/null" 2>&1 | tail -1; }

cat "$ARCHIVE" >/dev/null # warm the page cache
SIZE_BYTES=$(stat -c %s "$ARCHIVE")
echo "archive: $ARCHIVE ($SIZE_BYTES bytes, $MEMBERS members of $SIZE bytes)"

DD=$(best "dd if='$ARCHIVE' of=/dev/null bs=1M")
CAT=$(best "cat '$ARCHIVE' > /dev/null")
BSDTAR=$(best "bsdtar -tf - < '$ARCHIVE'")
UNZIP=$(best "unzip -Z1 '$ARCHIVE'")
SCAN=$(best "'$BENCH' scan '$ARCHIVE'")

# The read command reports its phases apart on stderr; keep the run with the best total.
READ_TOTAL="" READ_LINE=""
for _ in $(seq "$RUNS"); do
    start=$(date +%s.%N)
    line=$("$BENCH" read "$ARCHIVE" 2>&1 >/dev/null | grep '^read: scan')
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
    if [ -z "$READ_TOTAL" ] || awk -v t="$t" -v b="$READ_TOTAL" 'BEGIN { exit !(t < b) }'; then
        READ_TOTAL=$t READ_LINE=$line
    fi
done
READ_ENTRY=$(echo "$READ_LINE" | sed -E 's/.*ReadEntry ([0-9.]+) s.*/\1/')

BASE_KB=$(peak "'$BENCH' scan '$WORK/tiny.olm'")
SCAN_KB=$(peak "'$BENCH' scan '$ARCHIVE'")
READ_KB=$(peak "'$BENCH' read '$ARCHIVE'")
LIST_MB=$("$BENCH" scan "$ARCHIVE" 2>&1 >/dev/null | sed -nE 's/.*entry list ([0-9.]+) MB.*/\1/p')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo
echo "scan (warm cache, best of $RUNS)"
printf '  %-28s %8s s\n' "dd bs=1M" "$DD" "cat" "$CAT" "bsdtar -tf - < A" "$BSDTAR" \
    "unzip -Z1 A" "$UNZIP" "olm-bench scan A" "$SCAN"
echo "  olm-bench scan / dd: $(ratio "$SCAN" "$DD") (target <= 2)"
echo
echo "read (warm cache, best of $RUNS)"
printf '  %-28s %8.3f s\n' "olm-bench read A (total)" "$READ_TOTAL"
echo "  phases: ${READ_LINE#read: }"
echo "  ReadEntry of every member / cat: $(ratio "$READ_ENTRY" "$CAT") (target <= 1.5)"
echo
echo "peak memory (max RSS)"
echo "  olm-bench scan tiny archive (process baseline): $BASE_KB KB"
echo "  olm-bench scan A: $SCAN_KB KB; olm-bench read A: $READ_KB KB"
echo "  entry list: $LIST_MB MB; scan above baseline: $(awk -v a="$SCAN_KB" -v b="$BASE_KB" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MB (target <= entry list + 4 MB)"
