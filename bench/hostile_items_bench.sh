#!/usr/bin/env bash
# Time and peak memory of the paths a small crafted archive drives through one item file:
#   tags        one e-mail whose XML inflates to 50 MB of "<x/>" (a 49 KB archive)
#   dense       one e-mail of 3.3 million elements of 16 bytes: as many as an item file of its
#               length could have when an element counted as one node
#   parts       one e-mail of 2.5 million attachment elements without a URL
#   references  one e-mail of 124,000 references to a missing member, among 20,000 members of
#               names as long as the reference
#   body        one e-mail whose HTML body is 950 MB of one letter (a 0.9 MB archive)
#   subject     one e-mail whose subject is 950 MB of one letter
#   elements    one e-mail of 900 MB of "<a/>"
#   lying       the body archive with a local header that claims 1 MB
#   honest      one e-mail with a 30 MB HTML body of ordinary text: listed and previewed whole
#   limit-body  one e-mail just under the 64 MB item file limit, nearly all of it HTML body of one
#               letter: listed, its message (70 MB) too long for the preview pane to be written
#   limit-dense one e-mail just under the limit, of 16-byte elements: as many nodes as an item
#               file could have when an element counted as one node
#   limit-mixed one e-mail just under the limit: 4.44 million four-byte elements, as many as it
#               could have when an element counted as one node, and the rest, 46 MB, one HTML
#               body text
#   limit-tags  the same with as many four-byte elements as an item file may have (an element
#               counts as two nodes), the rest one HTML body text
#   limit-attrs one e-mail just under the limit: elements of as many attributes as one may carry
#               (64), as many nodes as an item file may have, the rest one HTML body text
#   limit-texts the same with a one-letter text before each four-byte element: the costliest item
#               file that is still read
#   charrefs    one e-mail just under the limit whose subject is 2.4 million times a reference to
#               0, a lone surrogate and a surrogate pair written as two references (28 bytes),
#               each read as the character it names or U+FFFD
# Each archive is listed (olm-bench records and rows) and its e-mail previewed (olm-bench
# mime-one, which prints the size of the message file it wrote).
# usage: bench/hostile_items_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh, removed at exit)]
#        [CASE...] (default: all, in the order above)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A fresh work folder per run, removed at the end; a WORK_DIR given by the caller is kept.
. "$root/bench/work_folder.sh"
bench_arguments "$@"
bench=$build/bench/olm-bench
mkdir -p "$work"
[ -x "$bench" ] || { echo "no $bench: build the olm-bench target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }

ROOT="$root" python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter, deflate_repeated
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

# An e-mail whose XML holds count copies of piece where marker stands, deflated piece by piece so
# that no gigabyte is ever held; claim, when given, is the size the local header states.
def streamed(name, xml, marker, piece, count, claim=None):
    path = os.path.join(work, name + ".olm")
    if os.path.exists(path):
        return
    prefix, suffix = xml.split(marker)
    payload, size = deflate_repeated(prefix, piece, count, suffix)
    with OlmWriter(path) as w:
        w.folder(folder)
        w.add(folder + "message_00000.xml", b"", method="deflate",
              header_compressed=len(payload), header_uncompressed=claim or size,
              data_override=payload)

streamed("body", email_xml(subject="body", html_body="@@", thread_topic="t"), b"@@", b"a",
         950_000_000)
streamed("subject", email_xml(subject="@@", body="b", thread_topic="t"), b"@@", b"a",
         950_000_000)
streamed("lying", email_xml(subject="body", html_body="@@", thread_topic="t"), b"@@", b"a",
         950_000_000, claim=1_000_000)
streamed("honest", email_xml(subject="honest", html_body="@@", thread_topic="t"), b"@@",
         b"&lt;p&gt;The quarterly figures, as agreed on Monday: revenue 4.2%, costs 3.1%."
         b"&lt;/p&gt;\n", 30_000_000 // 80)

xml = email_xml(subject="tags", body="b")
at = xml.index(b"</email>")
archive("tags", xml[:at] + b"<x/>" * 12_500_000 + xml[at:])
archive("dense", xml[:at] + b"<xxxxxxxxxxxx/>" * 3_300_000 + xml[at:])
streamed("elements", xml[:at] + b"@@" + xml[at:], b"@@", b"<a/>", 225_000_000)
limit = 64 << 20  # kMaxItemFileSize
streamed("limit-body", email_xml(subject="body", html_body="@@", thread_topic="t"), b"@@", b"a",
         limit - 2000)
streamed("limit-dense", xml[:at] + b"@@" + xml[at:], b"@@", b"<xxxxxxxxxxxxx/>", limit // 16 - 125)
# The densest file read whole: the node bound spent on "<a/>", the bytes left over on one text.
mixed = email_xml(subject="mixed", html_body="@@", thread_topic="t")
mixed_tags = 4_444_100
mixed_text = limit - 2000 - (len(mixed) - 2) - 4 * mixed_tags
at = mixed.index(b"</email>")
streamed("limit-mixed", mixed[:at] + b"<a/>" * mixed_tags + mixed[at:], b"@@", b"a", mixed_text)
# The bound of olm/OlmXmlBuffer.h: 250,000 nodes and one per 12 bytes, an element counting two;
# the e-mail's own elements and texts are left room.
bound = 250_000 + (limit - 2000) // 12 - 200
tags = bound // 2
rest = limit - 2000 - (len(mixed) - 2) - 4 * tags
streamed("limit-tags", mixed[:at] + b"<a/>" * tags + mixed[at:], b"@@", b"a", rest)
names = [a + b for a in "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
         for b in "abcdefghijklmnopqrstuvwxyz0123456789"][:64]
attributed = b"<a" + b"".join(b' %s=""' % n.encode() for n in names) + b"/>"
count = bound // (2 + len(names))
rest = limit - 2000 - (len(mixed) - 2) - len(attributed) * count
streamed("limit-attrs", mixed[:at] + attributed * count + mixed[at:], b"@@", b"a", rest)
streamed("limit-texts", mixed[:at] + b"t<a/>" * (bound // 3) + mixed[at:], b"@@", b"a",
         limit - 2000 - (len(mixed) - 2) - 5 * (bound // 3))
streamed("charrefs", email_xml(subject="@@", body="b", thread_topic="t"), b"@@",
         b"&#0;&#xD800;&#xD83D;&#xDE00;", (limit - 2000) // 28)
archive("parts", with_attachments(b"<messageAttachment/>", 2_500_000))
archive("references", with_attachments(
    b'<messageAttachment OPFAttachmentURL="%spad_99999x"/>' % attachments.encode(), 124_000),
    padding=20_000)
PY

[ ${#cases[@]} -gt 0 ] || cases=(tags dense parts references body subject elements lying honest
    limit-body limit-dense limit-mixed limit-tags limit-attrs limit-texts charrefs)
for name in "${cases[@]}"; do
    olm="$work/$name.olm"
    index=$("$bench" scan "$olm" 2>/dev/null | awk -F'\t' '/message_00000.xml/ {print $1}')
    for command in "records $olm" "rows $olm" "mime-one $olm $index $work/$name.mht"; do
        rm -f "$work/$name.mht"
        # An item that fails to parse ends the command with status 1: the figures still count.
        # shellcheck disable=SC2086
        /usr/bin/time -o "$work/time.txt" -f "%e s, peak %M KB" "$bench" $command \
            >/dev/null 2>&1 || true
        figures=$(tail -1 "$work/time.txt")
        message=""
        [ -e "$work/$name.mht" ] && message=", message $(stat -c %s "$work/$name.mht") bytes"
        printf '%-11s %6s KB archive  %-9s %s%s\n' "$name" "$(( $(stat -c %s "$olm") / 1024 ))" \
            "${command%% *}" "$figures" "$message"
    done
done
