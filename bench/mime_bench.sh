#!/usr/bin/env bash
# Benchmarks of the message writer (olm-bench mime-one / mime), release build:
#  1. one e-mail with a 25 MB attachment (random bytes, stored in a generated archive): wall time
#     of composing its message file against coreutils base64 over the same 25 MB (target: at most
#     1.5 times), and peak memory over the process's baseline (target: at most 3 times the
#     attachment). Baseline: the same command composing a message without attachment data.
#  2. 5,000 generated e-mails of 5 KB with one small attachment each: messages per second.
# usage: bench/mime_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh, removed at exit)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# A fresh work folder per run, removed at the end; a WORK_DIR given by the caller is kept.
. "$root/bench/work_folder.sh"
bench_work_folder "${2:-}"
bench=$build/bench/olm-bench
size=25000000
runs=7
mkdir -p "$work"
[ -x "$bench" ] || { echo "no $bench: build the olm-bench target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }

python3 "$root/tools/mime_fixtures.py" big-attachment "$work/big.olm" --size $size
python3 "$root/tools/mime_fixtures.py" big-attachment "$work/small.olm" --size 1
python3 "$root/tools/mime_fixtures.py" many "$work/many.olm" --count 5000 --body 5000 --attachment 2000
python3 - "$work/big.olm" "$work/attachment.bin" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    name = [n for n in z.namelist() if "big_0000" in n][0]
    open(sys.argv[2], "wb").write(z.read(name))
PY
# The e-mail is the archive's third member (folder, attachment, e-mail).
index=2
cat "$work/big.olm" "$work/attachment.bin" > /dev/null # both in the page cache

# Best wall time of $runs runs of a command (stdout to the file given first), in seconds. Every
# output file is removed before each run: overwriting a file by truncation makes ext4 flush it
# on close, which would time the disk rather than the program.
best_time() {
    python3 - "$runs" "$work" "$@" <<'PY'
import os, subprocess, sys, time
runs, work, out, cmd = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
best = None
for _ in range(runs):
    for name in ("attachment.b64", "big.mht"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    with open(out, "wb") as f:
        start = time.perf_counter()
        subprocess.run(cmd, stdout=f, stderr=subprocess.DEVNULL, check=True)
        took = time.perf_counter() - start
    best = took if best is None or took < best else best
print("%.4f" % best)
PY
}
# Peak resident memory (kB) of one run, from GNU time.
peak_rss() {
    /usr/bin/time -f "%M" -o "$work/time.txt" "$@" > /dev/null 2>&1
    cat "$work/time.txt"
}

base64_best=$(best_time "$work/attachment.b64" base64 "$work/attachment.bin")
mime_best=$(best_time /dev/null "$bench" mime-one "$work/big.olm" $index "$work/big.mht")
rm -f "$work/big.mht" "$work/small.mht"
big_rss=$(peak_rss "$bench" mime-one "$work/big.olm" $index "$work/big.mht")
base_rss=$(peak_rss "$bench" mime-one "$work/small.olm" $index "$work/small.mht")

echo "25 MB attachment ($size bytes), best of $runs:"
echo "  coreutils base64 (to a file):   ${base64_best} s"
echo "  olm-bench mime-one:             ${mime_best} s (whole process: scan, read, compose, write)"
python3 - "$base64_best" "$mime_best" "$big_rss" "$base_rss" "$size" <<'PY'
import sys
b64, mime, big, base, size = (float(v) for v in sys.argv[1:])
print("  time ratio:                     %.2f (target <= 1.5)" % (mime / b64))
over = (big - base) * 1024
print("  peak RSS:                       %.1f MB, baseline %.1f MB (1-byte attachment), over "
      "baseline %.1f MB = %.2f x the attachment (target <= 3)"
      % (big / 1024, base / 1024, over / 1e6, over / size))
PY

rm -rf "$work/many"
mkdir -p "$work/many"
"$bench" mime "$work/many.olm" "$work/many" > "$work/many.txt" 2> "$work/many.err"
echo "5,000 e-mails of 5 KB with one 2,000-byte attachment each:"
echo "  $(cat "$work/many.err")"
echo "  message files: $(wc -l < "$work/many.txt")"
