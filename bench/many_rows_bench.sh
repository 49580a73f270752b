#!/usr/bin/env bash
# Time and peak memory of listings and previews that many rows drive, from small crafted archives
# and from real-sized folders:
#   contacts3    three contacts files of 4,194,302 elements of 16 bytes each (as many as an item
#                file may hold) in one folder
#   contacts7    seven such files in one folder
#   wide3        three contacts files of 2,796,200 elements of 24 bytes each: as many as a file
#                may hold where an element counts as two nodes of the node bound
#   group        one contact group of 604,581 members
#   manyfiles    one folder of contacts files of 100,001 four-byte elements each
#   manyfolders  folders of one such contacts file each
#   real         real-sized: an address book of 50,000 contacts beside a group of 5,000 members,
#                and a folder of 100,000 e-mails (both must list whole)
#   book         an address book of 50,000 contacts (one Contacts.xml of about 42 MB) beside an
#                Inbox of 2,000 e-mails: the book listed alone, then the first, middle and last
#                contacts clicked, then three e-mails clicked (main_road_bench list and clicks):
#                a contact click should cost about what an e-mail click does, and the clicks'
#                peak stay near the listing's
# Each archive goes through `olm-bench rows` (all folders); the crafted folders, the address book
# and the group are also listed and their first row previewed in the window (main_road_bench
# preview, under Xvfb), which prints the longest time the interface thread went without a tick.
# Time and peak memory are of the whole process (/usr/bin/time).
# usage: bench/many_rows_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh, removed at exit)]
#        CASES="contacts3 group" bench/many_rows_bench.sh ...   (a choice of cases)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
# A fresh work folder per run, removed at the end; a WORK_DIR given by the caller is kept.
. "$root/bench/work_folder.sh"
bench_work_folder "${2:-}"
bench=$build/bench/olm-bench
window=$build/bench/main_road_bench
cases=${CASES:-contacts3 contacts7 wide3 group manyfiles manyfolders real book}
mkdir -p "$work/home"
[ -x "$bench" ] || { echo "no $bench: build the olm-bench target first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "no /usr/bin/time: apt-get install time" >&2; exit 1; }
export GSETTINGS_BACKEND=memory HOME="$work/home" NO_AT_BRIDGE=1 TZ=UTC

ROOT="$root" python3 - "$work" $cases <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter
import random
from olmxml import MESSAGES, bench_email, contact_element, group_element, write_records_bench
work, cases = sys.argv[1], sys.argv[2:]
book = "Local/Address Book/"

def listed(tag, element, count):
    return b"<%s>" % tag + element * count + b"</%s>" % tag

def write(name, members):
    path = os.path.join(work, name + ".olm")
    if os.path.exists(path):
        return
    with OlmWriter(path) as w:
        for name, data in members:
            if data is None:
                w.folder(name)
            else:
                w.add(name, data, method="deflate")

# 16 bytes an element: as many as the node bound lets a file of 64 MB hold.
dense = listed(b"contacts", b"<a/>            ", 4_194_302)
if "contacts3" in cases:
    write("contacts3", [(book, None)] +
          [(book + p + "Contacts.xml", dense) for p in ("", "Old ", "Copy of ")])
if "contacts7" in cases:
    write("contacts7", [(book, None)] +
          [(book + "%d Contacts.xml" % i, dense) for i in range(7)])
if "wide3" in cases:
    wide = listed(b"contacts", b"<a/>" + b" " * 20, 2_796_200)
    write("wide3", [(book, None)] +
          [(book + p + "Contacts.xml", wide) for p in ("", "Old ", "Copy of ")])
if "group" in cases:
    # 107 bytes a member: the file stays under the item file limit of 64 MB.
    member = (b'<a OPFContactEmailAddressAddress="m@ex.com" OPFContactEmailAddressName="M" '
              b'OPFContactEmailAddressType="0"/>')
    write("group", [(book, None), (book + "Groups.xml", listed(
        b"groups", b"<group><OPFGroupCopyDisplayName>many</OPFGroupCopyDisplayName>"
        b"<OPFGroupCopyMemberList>" + member * 604_581 + b"</OPFGroupCopyMemberList></group>",
        1))])
small = listed(b"contacts", b"<a/>", 100_001)
if "manyfiles" in cases:
    write("manyfiles", [(book, None)] +
          [(book + "%d Contacts.xml" % i, small) for i in range(1700)])
if "manyfolders" in cases:
    members = []
    for i in range(1000):
        members += [("Local/%d/" % i, None), ("Local/%d/Contacts.xml" % i, small)]
    write("manyfolders", members)
# An address book of 50,000 contacts of the fields a real one fills.
def address_book_contacts():
    return [contact_element({
        "OPFContactCopyFirstName": "First%05d" % i, "OPFContactCopyLastName": "Last%05d" % i,
        "OPFContactCopyDisplayName": "Person %05d" % i,
        "OPFContactCopyBusinessCompany": "Company %d" % (i % 300),
        "OPFContactCopyBusinessPhone": "+44 20 7946 %04d" % (i % 10000),
        "emails": [("person%05d@example.com" % i, True)],
        "OPFContactCopyModDate": "2018-05-14T10:20:30"})
        for i in range(50_000)]
if "real" in cases and not os.path.exists(os.path.join(work, "real.olm")):
    contacts = address_book_contacts()
    group = group_element({"name": "Everyone", "due": "2018-05-14T10:20:30", "members": [
        ("Person %05d" % i, "person%05d@example.com" % i, 0) for i in range(5_000)]})
    write("real", [(book, None),
                   (book + "Groups.xml", b"<groups>" + group.encode() + b"</groups>"),
                   (book + "Contacts.xml",
                    b"<contacts>" + "".join(contacts).encode() + b"</contacts>")])
    write_records_bench(os.path.join(work, "real-mail.olm"), count=100_000, size=2000,
                        folders=1, method="deflate")
if "book" in cases and not os.path.exists(os.path.join(work, "book.olm")):
    contacts = address_book_contacts()
    rng = random.Random(1)
    with OlmWriter(os.path.join(work, "book.olm")) as w:
        w.folder(book)
        w.add(book + "Contacts.xml", b"<contacts>" + "".join(contacts).encode() + b"</contacts>",
              method="deflate")
        w.folder(MESSAGES)
        w.folder(MESSAGES + "Inbox/")
        for i in range(2000):
            w.add(MESSAGES + "Inbox/message_%05d.xml" % i, bench_email(rng, i, 2000),
                  method="deflate")
PY

measure() { # label, what, command...: prints seconds, peak memory and the window's figures
    local label=$1 what=$2
    shift 2
    local out
    out=$(/usr/bin/time -o "$work/time.txt" -f "%e s, peak %M KB" "$@" 2>/dev/null) || true
    local extra
    extra=$(echo "$out" | sed -n -E 's/^rows: ([0-9]+)/\1 rows;/p
        s/^(.*): ([0-9.]+) ms; longest interface-thread gap ([0-9.]+) ms/\1 \2 ms, gap \3 ms;/p' | tr '\n' ' ')
    printf '%-12s %-8s %s  %s\n' "$label" "$what" "$(tail -1 "$work/time.txt")" "$extra"
}

for name in $cases; do
    olm="$work/$name.olm"
    printf '%-12s %6s KB archive\n' "$name" "$(( $(stat -c %s "$olm") / 1024 ))"
    # The rows, counted on the way to /dev/null.
    measure "$name" rows sh -c "'$bench' rows '$olm' | grep -vc '^folder' | sed 's/^/rows: /'"
    if [ -x "$window" ] && [ "$name" != manyfolders ]; then
        measure "$name" window xvfb-run -a -s "-screen 0 1600x1000x24" "$window" preview "$olm" \
            "Local/Address Book" 0
    fi
    if [ "$name" = book ]; then
        measure book list xvfb-run -a -s "-screen 0 1600x1000x24" "$window" list "$olm" \
            "Local/Address Book"
        measure book contacts xvfb-run -a -s "-screen 0 1600x1000x24" "$window" clicks "$olm" \
            "Local/Address Book" 0 25000 49999
        measure book e-mails xvfb-run -a -s "-screen 0 1600x1000x24" "$window" clicks "$olm" \
            "Local/com.microsoft.__Messages/Inbox" 0 1000 1999
    fi
    if [ "$name" = real ]; then
        printf '%-12s %6s KB archive\n' real-mail "$(( $(stat -c %s "$work/real-mail.olm") / 1024 ))"
        measure real-mail rows sh -c "'$bench' rows '$work/real-mail.olm' | grep -vc '^folder' |
            sed 's/^/rows: /'"
        measure real-mail window xvfb-run -a -s "-screen 0 1600x1000x24" "$window" list \
            "$work/real-mail.olm" "Local/com.microsoft.__Messages/Bench 00"
    fi
done
