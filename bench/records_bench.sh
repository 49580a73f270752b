#!/usr/bin/env bash
# Records benchmark: parse and map 20,000 generated e-mail XML files of 5 KB each (one archive of
# stored members), as `olm-bench records` does it for the folder listing.
#
#   bench/records_bench.sh [BUILD_DIR]        (default: build; BENCH=path overrides the binary)
#
# Prints the harness's own timing line (read, parse, map seconds and items per second; JSON output
# not included) for three warm runs, then, under callgrind, the share of instructions spent in
# TinyXML's parse, in our buffer preparation (line ends, copy, nesting scan), and in our mapping.
# Environment: WORK (scratch folder, default a fresh temporary one), COUNT, SIZE, CALLGRIND=0
# to skip the profile.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
BENCH=${BENCH:-$BUILD_DIR/bench/olm-bench}
COUNT=${COUNT:-20000}
SIZE=${SIZE:-5000}
# A fresh work folder per run, removed at the end; a WORK given by the caller is kept, and the
# archives it holds already are used again.
if [ -n "${WORK:-}" ]; then
    mkdir -p "$WORK"
else
    WORK="$(mktemp -d)"
    trap 'rm -rf "$WORK"' EXIT
fi
ARCHIVE="$WORK/records-${COUNT}x${SIZE}.olm"

if [ ! -f "$ARCHIVE" ]; then
    python3 tools/olmxml.py records-bench "$ARCHIVE" --count "$COUNT" --size "$SIZE"
fi
echo "archive: $ARCHIVE ($(stat -c %s "$ARCHIVE") bytes, $COUNT e-mails of $SIZE bytes)"
cat "$ARCHIVE" > /dev/null

for run in 1 2 3; do
    "$BENCH" records "$ARCHIVE" 2>&1 >/dev/null | grep '^records: [0-9]* items'
done

if [ "${CALLGRIND:-1}" != 0 ] && command -v valgrind > /dev/null; then
    OUT="$WORK/callgrind.out"
    valgrind --tool=callgrind --callgrind-out-file="$OUT" "$BENCH" records "$ARCHIVE" \
        > /dev/null 2> "$WORK/callgrind.log"
    callgrind_annotate --inclusive=yes "$OUT" > "$WORK/callgrind.txt"
    total=$(grep -m1 'PROGRAM TOTALS' "$WORK/callgrind.txt" | awk '{gsub(",","",$1); print $1}')
    share() { # $1: label, $2: function pattern in the inclusive listing
        local ir
        ir=$(grep -m1 -E "$2" "$WORK/callgrind.txt" | awk '{gsub(",","",$1); print $1}')
        awk -v l="$1" -v n="${ir:-0}" -v t="$total" \
            'BEGIN { printf "%-40s %6.1f%% of all instructions\n", l, 100 * n / t }'
    }
    echo "callgrind (inclusive instruction counts; $WORK/callgrind.txt):"
    share "TinyXML parse (TiXmlDocument::Parse)" 'TiXmlDocument::Parse'
    share "buffer prep + parse (LoadBuffer)" 'LoadBuffer\('
    share "nesting scan (XmlNestingWithin)" 'NestingScanner::Within'
    share "mapping (ReadMailItem)" 'COlmItemReader::ReadMailItem'
    share "releasing (FreeMailRecord)" 'COlmItemReader::FreeMailRecord'
    share "clearing the document (ClearDocument)" 'COlmItemReader::ClearDocument'
    share "member reading (ReadEntry)" 'COlmZipReader::ReadEntry'
fi
