#!/usr/bin/env bash
# Scan and read benchmark on a generated export-shaped archive A (1 GB: 200,000 stored members of
# 5000 bytes with ZIP64 headers), and scan benchmark on the same members written by another
# writer, Python's zipfile (archive Z: in folders of 100 with their folder entries, ZIP64 local
# headers, no UTF-8 flag, end records that escape only the member count to the ZIP64 one).
# Everything runs with a warm page cache. The machine is shared, so each comparison is made in
# pairs run one right after the other (dd then scan, cat then read), RUNS pairs, and the medians
# are reported: the median of the pair ratios is the figure. Also
# reports bsdtar and unzip listing times, the scan's peak memory and page faults against the entry
# list it builds, and the system calls of each command (strace -c, when strace is installed).
#
#   bench/scan_read_bench.sh [BUILD_DIR]        (default: build)
#   MEMBERS=200000 SIZE=5000 RUNS=11 WORK=/tmp/olm-bench bench/scan_read_bench.sh
# (WORK: default a fresh temporary folder, removed at the end)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build}"
BENCH="$BUILD/bench/olm-bench"
MEMBERS="${MEMBERS:-200000}"
SIZE="${SIZE:-5000}"
RUNS="${RUNS:-11}"
# A fresh work folder per run, removed at the end; a WORK given by the caller is kept, and the
# archives it holds already are used again.
if [ -n "${WORK:-}" ]; then
    mkdir -p "$WORK"
else
    WORK="$(mktemp -d)"
    trap 'rm -rf "$WORK"' EXIT
fi
ARCHIVE="$WORK/big-${MEMBERS}x${SIZE}.olm"
ZIPFILE="$WORK/zipfile-${MEMBERS}x${SIZE}.olm"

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
if [ ! -s "$ZIPFILE" ]; then
    echo "generating $ZIPFILE ..." >&2
    python3 - "$ZIPFILE" "$MEMBERS" "$SIZE" <<'PY'
import random, sys, zipfile
out, members, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pool = random.Random(7).randbytes(max(1 << 20, 2 * size))
folder = None
with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_STORED) as z:
    for i in range(members):
        if i % 100 == 0:
            folder = "Local/com.microsoft.__Messages/Inbox/Folder %04d/" % (i // 100)
            z.mkdir(folder)
        start = (i * 7919) % (len(pool) - size)
        with z.open("%smessage_%06d.xml" % (folder, i), "w", force_zip64=True) as member:
            member.write(pool[start:start + size])
PY
    mv "$ZIPFILE.part" "$ZIPFILE"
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

# Peak resident memory of a command in KB, and its minor page faults.
peak() { /usr/bin/time -f '%M %R' bash -c "exec $1 >/dev/null 2>/dev/null" 2>&1 | tail -1; }

cat "$ARCHIVE" "$ZIPFILE" >/dev/null # warm the page cache
echo "archive A: $ARCHIVE ($(stat -c %s "$ARCHIVE") bytes, $MEMBERS members of $SIZE bytes)"
echo "archive Z: $ZIPFILE ($(stat -c %s "$ZIPFILE") bytes, the same written by Python's zipfile)"

BSDTAR=$(timed "bsdtar -tf - < '$ARCHIVE'")
UNZIP=$(timed "unzip -Z1 '$ARCHIVE'")

# Pairs: dd then scan, cat then read (whose ReadEntry phase it reports itself on stderr), on A;
# dd then scan on Z.
PAIRS="$WORK/pairs.txt"
: >"$PAIRS"
for _ in $(seq "$RUNS"); do
    dd_t=$(timed "dd if='$ARCHIVE' of=/dev/null bs=1M")
    scan_t=$(timed "'$BENCH' scan '$ARCHIVE'")
    cat_t=$(timed "cat '$ARCHIVE' > /dev/null")
    line=$("$BENCH" read "$ARCHIVE" 2>&1 >/dev/null | grep '^read: scan')
    entry_t=$(echo "$line" | sed -E 's/.*ReadEntry ([0-9.]+) s.*/\1/')
    dd_z=$(timed "dd if='$ZIPFILE' of=/dev/null bs=1M")
    scan_z=$(timed "'$BENCH' scan '$ZIPFILE'")
    echo "$dd_t $scan_t $cat_t $entry_t $dd_z $scan_z" >>"$PAIRS"
done
col_median() { awk -v c="$1" '{ print $c }' "$PAIRS" | median; }
DD=$(col_median 1) SCAN=$(col_median 2) CAT=$(col_median 3) READ_ENTRY=$(col_median 4)
DD_Z=$(col_median 5) SCAN_Z=$(col_median 6)
SCAN_RATIO=$(awk '{ print $2 / $1 }' "$PAIRS" | median)
READ_RATIO=$(awk '{ print $4 / $3 }' "$PAIRS" | median)
SCAN_Z_RATIO=$(awk '{ print $6 / $5 }' "$PAIRS" | median)

read -r BASE_KB BASE_FAULTS <<<"$(peak "'$BENCH' scan '$WORK/tiny.olm'")"
read -r SCAN_KB SCAN_FAULTS <<<"$(peak "'$BENCH' scan '$ARCHIVE'")"
read -r READ_KB _ <<<"$(peak "'$BENCH' read '$ARCHIVE'")"
read -r SCAN_Z_KB SCAN_Z_FAULTS <<<"$(peak "'$BENCH' scan '$ZIPFILE'")"
list_mb() { "$BENCH" scan "$1" 2>&1 >/dev/null | sed -nE 's/.*entry list ([0-9.]+) MB.*/\1/p'; }
LIST_MB=$(list_mb "$ARCHIVE")
LIST_Z_MB=$(list_mb "$ZIPFILE")

echo
echo "scan (warm cache; medians of $RUNS pairs)"
printf '  %-28s %8s s\n' "dd bs=1M" "$DD" "olm-bench scan A" "$SCAN"
printf '  %-28s %8s s (one run)\n' "bsdtar -tf - < A" "$BSDTAR" "unzip -Z1 A" "$UNZIP"
echo "  olm-bench scan / dd: $SCAN_RATIO (median of the pair ratios; target <= 1.5)"
printf '  %-28s %8s s\n' "dd bs=1M Z" "$DD_Z" "olm-bench scan Z" "$SCAN_Z"
echo "  olm-bench scan Z / dd Z: $SCAN_Z_RATIO (median of the pair ratios; target <= 1.5)"
echo
echo "read (warm cache; medians of $RUNS pairs)"
printf '  %-28s %8s s\n' "cat" "$CAT" "ReadEntry of every member" "$READ_ENTRY"
echo "  ReadEntry / cat: $READ_RATIO (median of the pair ratios; target <= 1.5)"
echo
echo "peak memory (max RSS) and minor page faults"
echo "  olm-bench scan tiny archive (process baseline): $BASE_KB KB, $BASE_FAULTS faults"
echo "  olm-bench scan A: $SCAN_KB KB, $SCAN_FAULTS faults; olm-bench read A: $READ_KB KB"
echo "  olm-bench scan Z: $SCAN_Z_KB KB, $SCAN_Z_FAULTS faults"
above() { awk -v a="$1" -v b="$BASE_KB" 'BEGIN { printf "%.1f", (a - b) / 1024 }'; }
echo "  A: entry list $LIST_MB MB; scan above baseline: $(above "$SCAN_KB") MB (target <= entry list + 4 MB)"
echo "  Z: entry list $LIST_Z_MB MB; scan above baseline: $(above "$SCAN_Z_KB") MB (target <= entry list + 4 MB)"
if command -v strace >/dev/null; then
    echo
    echo "system calls (strace -c -f)"
    for run in "scan A $ARCHIVE" "read A $ARCHIVE" "scan Z $ZIPFILE"; do
        read -r command label file <<<"$run"
        echo "  olm-bench $command $label:"
        strace -c -f "$BENCH" "$command" "$file" 2>&1 >/dev/null |
            awk '$NF ~ /^(pread64|read|newfstatat|fstat|lseek|mmap|munmap|brk|madvise)$/ { printf "    %-12s %s\n", $NF, $4 }'
    done
fi
