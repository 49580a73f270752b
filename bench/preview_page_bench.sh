#!/usr/bin/env bash
# The preview page in the window: time, peak memory and the interface thread's longest wait, from
# the row click until the web view has loaded the page (or the notice in its place) and its web
# process has settled (a second without work). The peak is that of the whole process tree, web processes included, as the
# bench samples it (the largest single process's, as /usr/bin/time counts it, follows):
#   refs-100    one e-mail whose HTML refers 100 times to one 1 MB attachment (a 2.4 KB archive)
#   refs-300    the same with 300 references
#   refs-1000   the same with 1,000 references
#   honest      one e-mail with a 30 MB HTML body of ordinary text
#   tagged      one e-mail with a 30 MB HTML body of tags with attributes and text that speaks of
#               "cid:", and one picture it refers to: the page's references are looked for
# and e-mails whose pages cost the web engine far more than their bytes, each followed by an
# ordinary e-mail previewed after it (tools/olmxml.py page-shape):
#   pixels      a 64 KB PNG of 23,000 x 23,000 pixels shown by "cid:"
#   svg-use     an inline SVG whose <use> elements refer to each other in ten layers of ten
#   images      200,000 <img src="cid:p0"> of one small part
#   data-images 200,000 <img src="data:..."> of one small picture
# usage: bench/preview_page_bench.sh [BUILD_DIR (default: build)] [WORK_DIR (default: fresh, removed at exit)]
#        [CASE...] (default: all, in the order above)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A fresh work folder per run, removed at the end; a WORK_DIR given by the caller is kept.
. "$root/bench/work_folder.sh"
bench_arguments "$@"
window=$build/bench/main_road_bench
bench_window_setup

ROOT="$root" python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tools"))
from olmgen import OlmWriter, deflate_repeated
from olmxml import email_xml
work = sys.argv[1]
folder = "Local/com.microsoft.__Messages/Inbox/"
attachments = folder + "com.microsoft.__Attachments/"

def references(count):
    path = os.path.join(work, "refs-%d.olm" % count)
    if os.path.exists(path):
        return
    url = attachments + "picture_0000"
    html = "<p>one picture, %d times</p>" % count + '<img src="cid:picture@example">' * count
    with OlmWriter(path) as w:
        w.folder(folder)
        w.add(url, bytes(1 << 20), method="deflate")
        w.add(folder + "message_00000.xml", email_xml(
            subject="references", body="b", html_body=html,
            attachments=[{"name": "picture.png", "content_type": "image/png", "url": url,
                          "content_id": "picture@example"}]), method="deflate")

for count in (100, 300, 1000):
    references(count)

path = os.path.join(work, "honest.olm")
if not os.path.exists(path):
    xml = email_xml(subject="honest", html_body="@@", thread_topic="t")
    prefix, suffix = xml.split(b"@@")
    piece = (b"&lt;p&gt;The quarterly figures, as agreed on Monday: revenue 4.2%, costs 3.1%."
             b"&lt;/p&gt;\n")
    payload, size = deflate_repeated(prefix, piece, 30_000_000 // len(piece), suffix)
    with OlmWriter(path) as w:
        w.folder(folder)
        w.add(folder + "message_00000.xml", b"", method="deflate",
              data_override=payload, header_compressed=len(payload), header_uncompressed=size)

path = os.path.join(work, "tagged.olm")
if not os.path.exists(path):
    url = attachments + "picture_0000"
    xml = email_xml(subject="tagged", html_body="@@", thread_topic="t", attachments=[
        {"name": "picture.png", "content_type": "image/png", "url": url,
         "content_id": "picture@example"}])
    prefix, suffix = xml.split(b"@@")
    prefix += b'&lt;img src="cid:picture@example"&gt;'
    piece = (b'&lt;p class="row" style="margin:0 0 4px 0"&gt;Write cid:picture@example in a '
             b'src, not acid:x.&lt;/p&gt;\n')
    payload, size = deflate_repeated(prefix, piece, 30_000_000 // len(piece), suffix)
    with OlmWriter(path) as w:
        w.folder(folder)
        w.add(url, bytes(1024), method="deflate")
        w.add(folder + "message_00000.xml", b"", method="deflate",
              data_override=payload, header_compressed=len(payload), header_uncompressed=size)
PY
shapes=(pixels svg-use images data-images)
for shape in "${shapes[@]}"; do
    [ -f "$work/$shape.olm" ] || python3 "$root/tools/olmxml.py" page-shape "$shape" "$work/$shape.olm"
done

[ ${#cases[@]} -gt 0 ] || cases=(refs-100 refs-300 refs-1000 honest tagged "${shapes[@]}")
for name in "${cases[@]}"; do
    olm="$work/$name.olm"
    rows=(0)
    [[ " ${shapes[*]} " == *" $name "* ]] && rows=(0 1) # the next e-mail after the heavy one
    /usr/bin/time -o "$work/time.txt" -v xvfb-run -a -s "-screen 0 1600x1000x24" "$window" \
        preview "$olm" Local/com.microsoft.__Messages/Inbox "${rows[@]}" >"$work/out.txt" \
        2>/dev/null || echo "    (the bench ended with status $?)"
    peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
    printf '%-11s %6s bytes archive, largest single process %s KB\n' "$name" \
        "$(stat -c %s "$olm")" "$peak"
    grep -E '^row ' "$work/out.txt" | sed 's/^/    /'
done
