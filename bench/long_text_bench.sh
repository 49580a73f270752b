#!/usr/bin/env bash
# Row clicks on items with long texts, in the window (bench/main_road_bench.cpp's clicks mode,
# real pointer under Xvfb): each click's time until the preview's job has ended and the window
# has drawn it, the longest time the interface thread went without a 20 ms tick, and the whole
# program's peak memory (/usr/bin/time -v).
#   crowd        a folder of 40 e-mails, row 5 sent to 5,000 named people (a To of about 300 KB):
#                rows 2, 5, 9, 5, 30 clicked (tools/olmxml.py long-texts)
#   plain        the same folder without that e-mail (39 e-mails): rows 2, 5, 9, 5, 29 clicked
#   book         the address book of the crowd archive: a contact whose notes are 600,000
#                characters on one line (row 0), a group of 5,000 members (row 1)
#   subject      one e-mail whose subject is 8 MB (a 16 KB archive)
#   to           one e-mail of 583,549 To addresses (about 7 MB of To text)
#   note         a note of 60 MB of text on one line
#   note-lines   a note of 60 MB of text in lines of 80 characters (written as "&#10;": the
#                reader takes a raw line end in a text for a blank)
#   contact      a contact whose notes are 60 MB of text on one line
#   marks        a note of 27 lines, each one letter and 9,999 combining accents
#   million-marks  a note of one letter and 1,000,000 combining accents
#   mark-titles  400 notes, each titled one letter and 1,200 combining accents: rows 0, 5, 9,
#                200, 9, 399 clicked (no two in a row at one place on the screen, which would
#                be a double click)
#   attachments  one e-mail with 10,000 attachments (no content), each named with 1,505
#                characters
#   (the last four: tools/olmxml.py display-texts)
#   subjects     16 e-mails, each with a subject of 60 MB (a 1 MB archive): the folder listed
#                (main_road_bench list), not clicked
#   texts1000    1,000 e-mails, each with a subject of 1 MB (a 1 MB archive): listed, not clicked
# usage: bench/long_text_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh, removed at exit)]
#        CASES="crowd plain" RUNS=3 to choose.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# A fresh work folder per run, removed at the end; a WORK_DIR given by the caller is kept.
. "$root/bench/work_folder.sh"
bench_work_folder "${2:-}"
window=$build/bench/main_road_bench
runs=${RUNS:-3}
bench_window_setup

[ -f "$work/crowd.olm" ] || python3 "$root/tools/olmxml.py" long-texts "$work/crowd.olm"
[ -f "$work/plain.olm" ] || python3 "$root/tools/olmxml.py" long-texts "$work/plain.olm" --plain
ROOT="$root" python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter, deflate_repeated
from olmxml import email_xml, notes_xml, contacts_xml
work = sys.argv[1]
folder = "Local/com.microsoft.__Messages/Inbox/"

# An item file holding count copies of piece where marker stands, deflated piece by piece.
def streamed(name, member, xml, marker, piece, count, member_folder=folder, copies=1):
    path = os.path.join(work, name + ".olm")
    if os.path.exists(path):
        return
    prefix, suffix = xml.split(marker)
    payload, size = deflate_repeated(prefix, piece, count, suffix, 9)
    with OlmWriter(path) as w:
        w.folder(member_folder)
        for i in range(copies):
            w.add(member_folder + (member % i if "%" in member else member), b"",
                  method="deflate", header_compressed=len(payload), header_uncompressed=size,
                  data_override=payload)

streamed("subject", "message_00000.xml", email_xml(subject="@@", body="b", thread_topic="t"),
         b"@@", b"subject ", 1 << 20)
to = email_xml(subject="many", body="b", to=[])
at = to.index(b"</OPFMessageCopyToAddresses>")
streamed("to", "message_00000.xml", to[:at] + b"@@" + to[at:], b"@@",
         b'<a OPFContactEmailAddressAddress="abc@cd.ef"/>', 583549)
streamed("note", "Notes.xml", notes_xml([{"title": "long note", "text": "@@"}]), b"@@",
         b"note text ", 6_000_000, "Local/Notes/")
streamed("note-lines", "Notes.xml", notes_xml([{"title": "long note", "text": "@@"}]), b"@@",
         b"a line of a long note, eighty characters long, as plain text notes have them.&#10;",
         750_000, "Local/Notes/")
streamed("contact", "Contacts.xml",
         contacts_xml([{"OPFContactCopyDisplayName": "Long Notes", "OPFContactCopyNotesPlain":
                        "@@"}]), b"@@", b"note text ", 6_000_000, "Local/Address Book/")
streamed("subjects", "message_%05d.xml", email_xml(subject="@@", body="b", thread_topic="t"),
         b"@@", b"subject ", 7_500_000, copies=16)
streamed("texts1000", "message_%05d.xml",
         email_xml(subject="@@", body="b", thread_topic="t"), b"@@", b"subject ", 1 << 17,
         copies=1000)
PY

for shape in marks million-marks mark-titles attachments; do
    [ -f "$work/$shape.olm" ] || python3 "$root/tools/olmxml.py" display-texts "$shape" "$work/$shape.olm"
done

# Each case: archive, folder, rows.
declare -A archive=([book]=crowd)
declare -A folder=([book]="Local/Address Book" [crowd]="Local/com.microsoft.__Messages/Inbox"
    [plain]="Local/com.microsoft.__Messages/Inbox" [subject]="Local/com.microsoft.__Messages/Inbox"
    [to]="Local/com.microsoft.__Messages/Inbox" [note]="Local/Notes" [note-lines]="Local/Notes"
    [contact]="Local/Address Book" [marks]="Local/Notes" [million-marks]="Local/Notes"
    [mark-titles]="Local/Notes" [attachments]="Local/com.microsoft.__Messages/Inbox"
    [subjects]="Local/com.microsoft.__Messages/Inbox" [texts1000]="Local/com.microsoft.__Messages/Inbox")
# Cases that only list their folder.
declare -A listed=([subjects]=1 [texts1000]=1)
declare -A rows=([book]="0 1 0 1" [crowd]="2 5 9 5 30" [plain]="2 5 9 5 29" [subject]="0 0" [to]="0 0"
    [note]="0 0" [note-lines]="0 0" [contact]="0 0" [marks]="0" [million-marks]="0"
    [mark-titles]="0 5 9 200 9 399" [attachments]="0")

for name in ${CASES:-crowd plain book subject to note note-lines contact marks million-marks mark-titles attachments subjects texts1000}; do
    olm="$work/${archive[$name]:-$name}.olm"
    ls -l "$olm" | awk -v name="$name" '{printf "%s: %s, archive of %d bytes\n", name, $NF, $5}'
    for run in $(seq "$runs"); do
        if [ -n "${listed[$name]:-}" ]; then
            out=$(timeout "${TIMEOUT:-900}" xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/time -v "$window" list \
                "$olm" "${folder[$name]}" 2>&1) || true
        else
            # shellcheck disable=SC2086
            out=$(timeout "${TIMEOUT:-900}" xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/time -v "$window" clicks \
                "$olm" "${folder[$name]}" ${rows[$name]} 2>&1) || true
        fi
        echo "$out" | { grep -E 'click until shown|rows:|interface-thread gap' || echo "no preview within ${TIMEOUT:-900} s"; } |
            sed "s/^/  run $run: /"
        echo "$out" | awk '/Maximum resident set size/ {printf "  run '"$run"': peak %.0f MB\n", $NF/1024}'
        echo "$out" | { grep -E 'Elapsed \(wall' || true; } | sed "s/^\s*/  run $run: /"
    done
done
