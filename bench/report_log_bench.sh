#!/usr/bin/env bash
# Export, Log and the log of long names, in the window (bench/main_road_bench.cpp, under Xvfb):
# the longest time the interface thread went without a 20 ms tick, the time, and the program's
# peak memory (VmHWM before and after the command; /usr/bin/time -v for a whole run).
#   quotes  64 e-mails whose subjects hold 1,040,000 '"' each (an archive of some 160 KB): the
#           folder listed alone (the listing's peak), then listed and exported (a report of some
#           800 MB, every quote written as "&quot;")
#   log     the same folder listed, LINES (default 20000) lines of the longest a line is kept
#           logged, then the log saved
#   group   a group named with 40,000,000 characters and 10,001 members, beside one contact:
#           the group clicked once, then 20 times (the contact clicked between, as two clicks at one
#           place would be a double click); each click's wait and the run's peak
# usage: bench/report_log_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
. "$root/bench/work_folder.sh"
bench_work_folder "${2:-}"
window=$build/bench/main_road_bench
bench_window_setup

ROOT="$root" python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter, deflate_repeated
from olmxml import email_xml, groups_xml, contacts_xml
work = sys.argv[1]
inbox = "Local/com.microsoft.__Messages/Inbox/"
path = os.path.join(work, "quotes.olm")
if not os.path.exists(path):
    prefix, suffix = email_xml(subject="@@", body="b", thread_topic="t").split(b"@@")
    payload, size = deflate_repeated(prefix, b'"', 1_040_000, suffix, 9)
    with OlmWriter(path) as w:
        w.folder(inbox)
        for i in range(64):
            w.add(inbox + "message_%05d.xml" % i, b"", method="deflate",
                  header_compressed=len(payload), header_uncompressed=size, data_override=payload)
path = os.path.join(work, "group.olm")
if not os.path.exists(path):
    book = "Local/Address Book/"
    members = [("M%d" % i, "m%d@example.org" % i, 0) for i in range(10001)]
    xml = groups_xml([{"name": "@@", "members": members}])
    prefix, suffix = xml.split(b"@@")
    payload, size = deflate_repeated(prefix, b"G", 40_000_000, suffix, 9)
    with OlmWriter(path) as w:
        w.folder(book)
        w.add(book + "Contacts.xml", contacts_xml([{"OPFContactCopyDisplayName": "Ann"}]))
        w.add(book + "Groups.xml", b"", method="deflate", header_compressed=len(payload),
              header_uncompressed=size, data_override=payload)
PY
ls -l "$work/quotes.olm" "$work/group.olm" | awk '{printf "%s: %d bytes\n", $NF, $5}'

run() { # label, then the window's arguments
    local label=$1; shift
    local out
    out=$(timeout "${TIMEOUT:-900}" xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/time -v \
        "$window" "$@" 2>&1) || true
    echo "$label:"
    echo "$out" | grep -E 'rows:|log rows:|until|peak (before|after)' | sed 's/^/  /'
    echo "$out" | awk '/Maximum resident set size/ {printf "  whole run peak %.0f MB\n", $NF/1024}'
}
inbox="Local/com.microsoft.__Messages/Inbox"
run "list the quotes" list "$work/quotes.olm" "$inbox"
run "export the quotes" export "$work/quotes.olm" "$inbox" "$work/report.html"
ls -l "$work/report.html" | awk '{printf "  report: %d bytes\n", $5}'
rm -f "$work/report.html"
run "save a log of ${LINES:-20000} long lines" savelog "$work/quotes.olm" "$inbox" "$work/log.txt" \
    "${LINES:-20000}"
ls -l "$work/log.txt" | awk '{printf "  log file: %d bytes\n", $5}'
rm -f "$work/log.txt"
clicks=""
for _ in $(seq 20); do clicks="$clicks 1 0"; done
run "the group clicked once" clicks "$work/group.olm" "Local/Address Book" 1 0
# shellcheck disable=SC2086
run "the group clicked 20 times" clicks "$work/group.olm" "Local/Address Book" $clicks
