#!/usr/bin/env bash
# Time and peak memory of the paths a small crafted archive drives through one item file:
#   tags        one e-mail whose XML inflates to 50 MB of "<x/>" (a 49 KB archive)
#   dense       one e-mail of 3.3 million elements of 16 bytes: as many as an item file of its
#               length may have
#   parts       one e-mail of 2.5 million attachment elements without a URL
#   references  one e-mail of 124,000 references to a missing member, among 20,000 members of
#               names as long as the reference
# Each archive is listed (olm-bench records) and its e-mail previewed (olm-bench mime-one).
# usage: bench/hostile_items_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: temporary)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=${2:-$(mktemp -d)}
bench=$build/bench/olm-bench
mkdir -p "$work"
[ -x "$bench" ] || { echo "no $bench: build the olm-bench target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }

ROOT="$root" python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter
from olmxml import email_xml
work = sys.argv[1]
folder = "Local/com.microsoft.__Messages/Inbox/"
attachments = folder + "com.microsoft.__Attachments/"

def archive(name, xml, padding=0):
    path = os.path.join(work, name + ".olm")
    if os.path.exists(path):
        return
    with OlmWriter(path) as w:
        w.folder(folder)
        for i in range(padding):
            w.add(attachments + "pad_%06d" % i, b"")
        w.add(folder + "message_00000.xml", xml, method="deflate")

def with_attachments(element, count):
    xml = email_xml(subject="many", body="b", attachments=[])
    at = xml.index(b"</OPFMessageCopyAttachmentList>")
    return xml[:at] + element * count + xml[at:]

xml = email_xml(subject="tags", body="b")
at = xml.index(b"</email>")
archive("tags", xml[:at] + b"<x/>" * 12_500_000 + xml[at:])
archive("dense", xml[:at] + b"<xxxxxxxxxxxx/>" * 3_300_000 + xml[at:])
archive("parts", with_attachments(b"<messageAttachment/>", 2_500_000))
archive("references", with_attachments(
    b'<messageAttachment OPFAttachmentURL="%spad_99999x"/>' % attachments.encode(), 124_000),
    padding=20_000)
PY

for name in tags dense parts references; do
    olm="$work/$name.olm"
    index=$("$bench" scan "$olm" 2>/dev/null | awk -F'\t' '/message_00000.xml/ {print $1}')
    for command in "records $olm" "mime-one $olm $index $work/$name.mht"; do
        # An item that fails to parse ends the command with status 1: the figures still count.
        # shellcheck disable=SC2086
        /usr/bin/time -o "$work/time.txt" -f "%e s, peak %M KB" "$bench" $command \
            >/dev/null 2>&1 || true
        figures=$(tail -1 "$work/time.txt")
        printf '%-11s %6s KB archive  %-9s %s\n' "$name" "$(( $(stat -c %s "$olm") / 1024 ))" \
            "${command%% *}" "$figures"
    done
done
