#!/usr/bin/env bash
# Snapshots checked against their archive on Load:
#   one-mail    a 59 KB archive: three folders and one e-mail whose XML inflates to 60 MB
#   crafted     a 27 KB snapshot of it: the three folders and 197 entries that all name the
#               e-mail's data under other names (message_00001 to message_00197.xml), each of
#               which a listing of Inbox would inflate again
#   crafted-genuine  the same with message_00000 to message_00196.xml: one is the e-mail's own
#   crafted-1mb the same as crafted with 7,800 such entries (1 MB)
#   big         an export-shaped archive of 20,000 members (olmgen big) and its own snapshot
# Reported: olm-bench snapshot-load (reading and checking, headless), the window's Load until the
# tree is complete and then a click on Inbox until its rows are shown (main_road_bench), and for
# comparison the window's Open of the archive and the same click.
#   bench/snapshot_check_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/work_folder.sh"
bench_arguments "$@"
bench=$build/bench/olm-bench
window=$build/bench/main_road_bench
mkdir -p "$work/home"
export GSETTINGS_BACKEND=memory HOME="$work/home" NO_AT_BRIDGE=1 TZ=UTC

ROOT="$root" python3 - "$work" <<'PY'
import os, struct, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter, deflate_repeated
from olmxml import email_xml
work = sys.argv[1]
archive = os.path.join(work, "one-mail.olm")
inbox = "Local/com.microsoft.__Messages/Inbox/"
xml = email_xml(subject="large", html_body="@@", thread_topic="t")
prefix, suffix = xml.split(b"@@")
payload, size = deflate_repeated(prefix, b"a", 60_000_000, suffix, level=9)
with OlmWriter(archive) as w:
    folders = [w.folder(name) for name in
               ("Local/", "Local/com.microsoft.__Messages/", inbox)]
    mail = w.add(inbox + "message_00000.xml", b"", method="deflate",
                 header_compressed=len(payload), header_uncompressed=size,
                 data_override=payload)

def text(name):
    data = name.encode("utf-16-le")
    return struct.pack("<I", len(data)) + data

def snapshot(target, first, mails):
    records = [struct.pack("<QQQ", f.data_offset, 0, 0) + text(f.name.decode()) for f in folders]
    for i in range(first, first + mails):
        records.append(struct.pack("<QQQ", mail.data_offset, len(payload), size) +
                       text(inbox + "message_%05d.xml" % i))
    with open(target, "wb") as f:
        f.write(text(archive) + struct.pack("<Q", len(records)) + b"".join(records))

snapshot(os.path.join(work, "crafted.OLMSNAP"), 1, 197)
snapshot(os.path.join(work, "crafted-genuine.OLMSNAP"), 0, 197)
snapshot(os.path.join(work, "crafted-1mb.OLMSNAP"), 1, 7800)
PY
[ -f "$work/big.olm" ] || python3 "$root/tools/olmgen.py" big "$work/big.olm" --members 20000 \
    --size 5000 --folders 50 >/dev/null
"$bench" snapshot-save "$work/big.olm" "$work/big.OLMSNAP" 2>/dev/null
ls -l "$work"/*.olm "$work"/*.OLMSNAP | awk '{printf "%10d bytes  %s\n", $5, $NF}'

for snapshot in crafted crafted-genuine crafted-1mb big; do
    /usr/bin/time -o "$work/time.txt" -f "%e s, peak %M KB" "$bench" snapshot-load \
        "$work/$snapshot.OLMSNAP" 2>"$work/err.txt" >/dev/null || true
    printf '%-40s %s (%s)\n' "olm-bench snapshot-load $snapshot" \
        "$(grep 'left out' "$work/err.txt" | sed 's/^snapshot-load: //')" \
        "$(tail -1 "$work/time.txt")"
done

inboxPath="Local/com.microsoft.__Messages/Inbox"
run_window() { # label, then the window bench's arguments
    local label=$1; shift
    echo "$label"
    timeout 900 xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/time -f "    peak %M KB" \
        "$window" "$@" 2>&1 | grep -E '^(load|folder|rows|items|    peak)' | sed 's/^/    /'
}
run_window "window: Load crafted, click Inbox" load "$work/crafted.OLMSNAP" "$inboxPath"
run_window "window: Load crafted-genuine, click Inbox" load "$work/crafted-genuine.OLMSNAP" \
    "$inboxPath"
run_window "window: Load crafted-1mb, click Inbox" load "$work/crafted-1mb.OLMSNAP" "$inboxPath"
run_window "window: Open one-mail, click Inbox" list "$work/one-mail.olm" "$inboxPath"
