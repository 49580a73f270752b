#!/usr/bin/env bash
# Scan and read benchmark on a generated export-shaped archive (1 GB: 200,000 stored members of
# 5000 bytes with ZIP64 headers). Everything runs with a warm page cache. The machine is shared, so
# each comparison is made in pairs run one right after the other (dd then scan, cat then read),
# RUNS pairs, and the medians are reported: the median of the pair ratios is the figure. Also
# reports bsdtar and unzip listing times, the scan's peak memory against the entry list it
# builds, and the system calls of each command (strace -c, when strace is installed).
#
#   bench/scan_read_bench.sh [BUILD_DIR]        (default: build)
#   MEMBERS=200000 SIZE=5000 RUNS=11 WORK=/tmp/olm-bench bench/scan_read_bench.sh
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
BENCH="$BUILD/bench/olm-bench"
MEMBERS="${MEMBERS:-200000}"
SIZE="${SIZE:-5000}"
RUNS="${RUNS:-11}"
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

# Wall time of one run of a shell command line, in seconds.
timed() {
    local start end
    start=$(date +%s.%N)
    bash -c "$1" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }'
}

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Peak resident memory of a command, in KB.
peak() { /usr/bin/time -f '%M' bash -c "exec $1 >/dev/null 2>/dev/null" 2>&1 | tail -1; }

cat "$ARCHIVE" >/dev/null # warm the page cache
SIZE_BYTES=$(stat -c %s "$ARCHIVE")
echo "archive: $ARCHIVE ($SIZE_BYTES bytes, $MEMBERS members of $SIZE bytes)"

BSDTAR=$(timed "bsdtar -tf - < '$ARCHIVE'")
UNZIP=$(timed "unzip -Z1 '$ARCHIVE'")

# Pairs: dd then scan, cat then read (whose ReadEntry phase it reports itself on stderr).
PAIRS="$WORK/pairs.txt"
: >"$PAIRS"
for _ in $(seq "$RUNS"); do
    dd_t=$(timed "dd if='$ARCHIVE' of=/dev/null bs=1M")
    scan_t=$(timed "'$BENCH' scan '$ARCHIVE'")
    cat_t=$(timed "cat '$ARCHIVE' > /dev/null")
    line=$("$BENCH" read "$ARCHIVE" 2>&1 >/dev/null | grep '^read: scan')
    entry_t=$(echo "$line" | sed -E 's/.*ReadEntry ([0-9.]+) s.*/\1/')
    echo "$dd_t $scan_t $cat_t $entry_t" >>"$PAIRS"
done
col_median() { awk -v c="$1" '{ print $c }' "$PAIRS" | median; }
DD=$(col_median 1) SCAN=$(col_median 2) CAT=$(col_median 3) READ_ENTRY=$(col_median 4)
SCAN_RATIO=$(awk '{ print $2 / $1 }' "$PAIRS" | median)
READ_RATIO=$(awk '{ print $4 / $3 }' "$PAIRS" | median)

BASE_KB=$(peak "'$BENCH' scan '$WORK/tiny.olm'")
SCAN_KB=$(peak "'$BENCH' scan '$ARCHIVE'")
READ_KB=$(peak "'$BENCH' read '$ARCHIVE'")
LIST_MB=$("$BENCH" scan "$ARCHIVE" 2>&1 >/dev/null | sed -nE 's/.*entry list ([0-9.]+) MB.*/\1/p')

echo
echo "scan (warm cache; medians of $RUNS pairs)"
printf '  %-28s %8s s\n' "dd bs=1M" "$DD" "olm-bench scan A" "$SCAN"
printf '  %-28s %8s s (one run)\n' "bsdtar -tf - < A" "$BSDTAR" "unzip -Z1 A" "$UNZIP"
echo "  olm-bench scan / dd: $SCAN_RATIO (median of the pair ratios; target <= 1.5)"
echo
echo "read (warm cache; medians of $RUNS pairs)"
printf '  %-28s %8s s\n' "cat" "$CAT" "ReadEntry of every member" "$READ_ENTRY"
echo "  ReadEntry / cat: $READ_RATIO (median of the pair ratios; target <= 1.5)"
echo
echo "peak memory (max RSS)"
echo "  olm-bench scan tiny archive (process baseline): $BASE_KB KB"
echo "  olm-bench scan A: $SCAN_KB KB; olm-bench read A: $READ_KB KB"
echo "  entry list: $LIST_MB MB; scan above baseline: $(awk -v a="$SCAN_KB" -v b="$BASE_KB" 'BEGIN { printf "%.1f", (a - b) / 1024 }') MB (target <= entry list + 4 MB)"
if command -v strace >/dev/null; then
    echo
    echo "system calls (strace -c -f)"
    for command in scan read; do
        echo "  olm-bench $command A:"
        strace -c -f "$BENCH" "$command" "$ARCHIVE" 2>&1 >/dev/null |
            awk '$NF ~ /^(pread64|read|newfstatat|fstat|lseek|mmap|munmap|brk|madvise)$/ { printf "    %-12s %s\n", $NF, $4 }'
    done
fi
