#!/usr/bin/env python3
"""olmxml: writes OLM item XML (e-mails, Contacts.xml, Groups.xml, Notes.xml) shaped like a real
export, and archives of it through olmgen's writer.

Python 3, standard library only.

Shape of the real export's item files: no XML declaration, no byte-order mark, UTF-8; every element
carries xml:space="preserve"; an item file's root holds an elementCount attribute; dates are
YYYY-MM-DDTHH:MM:SS (UTC); flags are written 1E0/0E0; an e-mail's elements come in name order.

Item API
--------
    from olmxml import email_xml, contacts_xml, groups_xml, notes_xml
    email_xml(subject="Hi", to=[("Ann", "ann@example.test")], from_=[("Bob", "bob@example.test")],
              cc=[], bcc=[], body="text", html_body="<p>text</p>", mod_date="2018-06-20T23:49:52",
              sent_time=None, received_time=None, reminder=None, priority=3, is_read=True,
              flag_status=0, message_id="id@example.test", thread_topic=None, in_reply_to=None,
              categories=["Blue Category"],
              attachments=[{"name": "a.pdf", "content_type": "application/pdf",
                            "url": "Local/.../com.microsoft.__Attachments/id_0000",
                            "content_id": None}],
              extra="")                          -> bytes (one e-mail file)
    contacts_xml([{"OPFContactCopyFirstName": "Jane", ...,
                   "emails": [("jane@example.test", True)], "categories": [...]}]) -> bytes
        plain keys are element names with a text value; "emails" (address, is_default) becomes
        OPFContactCopyEmailAddressList, "default_email" / "default_im" the two address elements.
    groups_xml([{"name": "Team", "due": "2018-06-21T06:00:00",
                 "members": [("Jane Doe", "jane@example.test", 0)], "notes": None}]) -> bytes
    notes_xml([{"title": "note 1", "created": ..., "modified": ..., "text": ..., "html": ...}])
    Values that are None are left out; texts are escaped.

Archives (through olmgen.OlmWriter)
-----------------------------------
    write_sample(path)        a small export: folders, e-mails with attachment members before the
                              e-mail that names them, Contacts.xml, Groups.xml, Notes.xml.
    write_records_bench(path, count=20000, size=5000, folders=20, method="stored")
                              count e-mails of exactly `size` bytes each, in `folders` folders.
    write_long_texts(path, count=40, recipients=5000, at=5, notes=600000, plain=False)
                              an Inbox of `count` e-mails, the one at `at` sent to `recipients`
                              named people; a contact and a note whose texts are `notes`
                              characters on one line; a group of `recipients` members. plain:
                              the same Inbox without the e-mail at `at`, and nothing else.
    write_page_shape(path, shape)
                              an Inbox of an e-mail whose page costs the web engine far more than
                              its bytes (shape: pixels, svg-use, images, data-images), then an
                              ordinary one.

Command line
------------
    olmxml.py email [--size N] [--seed N]            one e-mail file to standard output
    olmxml.py sample OUT.olm
    olmxml.py records-bench OUT.olm [--count 20000] [--size 5000] [--folders 20] [--deflate]
    olmxml.py long-texts OUT.olm [--count 40] [--recipients 5000] [--at 5] [--notes 600000]
                                 [--plain]
    olmxml.py page-shape SHAPE OUT.olm
"""

import argparse
import base64
import os
import random
import struct
import sys
import zlib
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from olmgen import OlmWriter  # noqa: E402

MESSAGES = "Local/com.microsoft.__Messages/"
PRESERVE = ' xml:space="preserve"'


def _text(name, value):
    if value is None:
        return ""
    return "<%s%s>%s</%s>" % (name, PRESERVE, escape(str(value)), name)


def _flag(value):
    return "1E0" if value else "0E0"


def _address_list(name, addresses):
    if addresses is None:
        return ""
    items = "".join(
        '<emailAddress%s OPFContactEmailAddressAddress=%s OPFContactEmailAddressName=%s '
        'OPFContactEmailAddressType="0"></emailAddress>'
        % (PRESERVE, quoteattr(address), quoteattr(display))
        for display, address in addresses)
    return "<%s%s>%s</%s>" % (name, PRESERVE, items, name)


def _category_list(name, categories):
    if categories is None:
        return ""
    items = "".join('<category%s OPFCategoryCopyName=%s></category>' % (PRESERVE, quoteattr(c))
                    for c in categories)
    return "<%s%s>%s</%s>" % (name, PRESERVE, items, name)


def _attachment_list(attachments):
    if attachments is None:
        return ""
    items = []
    for a in attachments:
        attrs = ""
        name = a.get("name", "")
        extension = name.rsplit(".", 1)[1] if "." in name else ""
        for attr, value in (("OPFAttachmentContentExtension", extension),
                            ("OPFAttachmentContentFileSize", a.get("file_size")),
                            ("OPFAttachmentContentID", a.get("content_id")),
                            ("OPFAttachmentContentType", a.get("content_type")),
                            ("OPFAttachmentName", a.get("name")),
                            ("OPFAttachmentURL", a.get("url"))):
            if value is not None:
                attrs += " %s=%s" % (attr, quoteattr(str(value)))
        items.append("<messageAttachment%s%s></messageAttachment>" % (PRESERVE, attrs))
    return "<OPFMessageCopyAttachmentList%s>%s</OPFMessageCopyAttachmentList>" % (
        PRESERVE, "".join(items))


def email_xml(subject=None, to=None, from_=None, cc=None, bcc=None, body=None, html_body=None,
              mod_date=None, sent_time=None, received_time=None, reminder=None, priority=3,
              is_read=True, flag_status=0, message_id=None, thread_topic=None, in_reply_to=None,
              categories=None, attachments=None, extra=""):
    if thread_topic is None:
        thread_topic = subject
    parts = [
        _attachment_list(attachments),
        _address_list("OPFMessageCopyBCCAddresses", bcc),
        _text("OPFMessageCopyBody", body),
        _address_list("OPFMessageCopyCCAddresses", cc),
        _category_list("OPFMessageCopyCategoryList", categories),
        _address_list("OPFMessageCopyFromAddresses", from_),
        _text("OPFMessageCopyGetFlagStatus", flag_status),
        _text("OPFMessageCopyHTMLBody", html_body),
        _text("OPFMessageCopyInReplyTo", in_reply_to),
        _text("OPFMessageCopyMessageID", message_id),
        _text("OPFMessageCopyModDate", mod_date),
        _text("OPFMessageCopyReceivedTime", received_time),
        _text("OPFMessageCopyReminderDateTime", reminder),
        _text("OPFMessageCopySentTime", sent_time),
        _text("OPFMessageCopySubject", subject),
        _text("OPFMessageCopyThreadTopic", thread_topic),
        _address_list("OPFMessageCopyToAddresses", to),
        _text("OPFMessageGetHasHTML", _flag(html_body is not None)),
        _text("OPFMessageGetIsRead", _flag(is_read)),
        _text("OPFMessageGetPriority", priority),
        extra,
    ]
    xml = '<emails%s elementCount="1"><email%s>%s</email></emails>' % (
        PRESERVE, PRESERVE, "".join(parts))
    return xml.encode("utf-8")


def _contact_address(address, is_default, kind=0):
    return ('<contactEmailAddress%s OPFContactEmailAddressAddress=%s '
            'OPFContactEmailAddressIsDefault="%d" OPFContactEmailAddressType="%d">'
            '</contactEmailAddress>' % (PRESERVE, quoteattr(address), 1 if is_default else 0, kind))


def contact_element(fields):
    parts = []
    for key in sorted(fields):
        value = fields[key]
        if value is None:
            continue
        if key == "emails":
            parts.append("<OPFContactCopyEmailAddressList%s>%s</OPFContactCopyEmailAddressList>" % (
                PRESERVE, "".join(_contact_address(a, d, i % 3) for i, (a, d) in enumerate(value))))
        elif key == "default_email":
            parts.append("<OPFContactCopyDefaultEmailAddress%s>%s"
                         "</OPFContactCopyDefaultEmailAddress>" % (
                             PRESERVE, _contact_address(value, True)))
        elif key == "default_im":
            parts.append("<OPFContactCopyDefaultIMAddress%s>%s</OPFContactCopyDefaultIMAddress>" % (
                PRESERVE, _contact_address(value, True, 5)))
        elif key == "categories":
            parts.append(_category_list("OPFMessageCopyCategoryList", value))
        elif key == "children":
            parts.append("<OPFContactCopyChildren%s>%s</OPFContactCopyChildren>" % (
                PRESERVE, "".join(_text("string", c) for c in value)))
        else:
            parts.append(_text(key, value))
    return "<contact%s>%s</contact>" % (PRESERVE, "".join(parts))


def _root_xml(tag, elements):
    """An item file holding the given element texts under its root, with their count."""
    return ('<%s%s elementCount="%d">%s</%s>' % (
        tag, PRESERVE, len(elements), "".join(elements), tag)).encode("utf-8")


def contacts_xml(contacts):
    return _root_xml("contacts", [contact_element(c) for c in contacts])


def group_element(group):
    members = "".join(
        '<emailAddress%s OPFContactEmailAddressAddress=%s OPFContactEmailAddressName=%s '
        'OPFContactEmailAddressType="%d"></emailAddress>'
        % (PRESERVE, quoteattr(address), quoteattr(name), kind)
        for name, address, kind in group.get("members", []))
    parts = [
        _text("OPFGroupCopyDisplayName", group.get("name")),
        _text("OPFGroupCopyDueDateTime", group.get("due")),
        "<OPFGroupCopyMemberList%s>%s</OPFGroupCopyMemberList>" % (PRESERVE, members),
        _text("OPFGroupCopyModDate", group.get("modified")),
        _text("OPFGroupCopyNotes", group.get("notes")),
        _text("OPFGroupCopyNotesPlain", group.get("notes_plain")),
    ]
    return "<group%s>%s</group>" % (PRESERVE, "".join(parts))


def groups_xml(groups):
    return _root_xml("groups", [group_element(g) for g in groups])


def note_element(note):
    parts = [
        _text("OPFNoteCopyCreationDate", note.get("created")),
        _text("OPFNoteCopyModDate", note.get("modified")),
        _text("OPFNoteCopyNonHTMLText", note.get("text")),
        _text("OPFNoteCopyText", note.get("html")),
        _text("OPFNoteCopyTitle", note.get("title")),
    ]
    return "<note%s>%s</note>" % (PRESERVE, "".join(parts))


def notes_xml(notes):
    return _root_xml("notes", [note_element(n) for n in notes])


WORDS = ("archive message folder meeting report draft budget travel review schedule invoice "
         "project update summary note agenda question answer customer supplier").split()


def filler(rng, length):
    """Plain words of exactly `length` bytes."""
    out = []
    size = 0
    while size < length:
        word = rng.choice(WORDS)
        out.append(word)
        size += len(word) + 1
    return " ".join(out)[:length]


def bench_email(rng, index, size):
    """An e-mail file of exactly `size` bytes (when size leaves room for its fixed parts)."""
    day = 1 + index % 28
    fields = dict(
        subject="Bench message %d about the %s" % (index, rng.choice(WORDS)),
        to=[("Recipient %d" % (index % 97), "rcpt%d@example.test" % (index % 97))],
        from_=[("Sender %d" % (index % 89), "sender%d@example.test" % (index % 89))],
        cc=[("Copy", "copy@example.test")] if index % 3 == 0 else None,
        mod_date="2018-06-%02dT%02d:%02d:%02d" % (day, index % 24, index % 60,
                                                   (index * 7) % 60),
        sent_time="2018-06-%02dT08:00:00" % day,
        received_time="2018-06-%02dT08:00:05" % day,
        priority=(3, 2, 4)[index % 3],
        is_read=index % 2 == 0,
        message_id="%08X-BENCH@example.test" % index,
        categories=["Blue Category"] if index % 5 == 0 else None,
        attachments=[{"name": "report%d.pdf" % index, "content_type": "application/pdf",
                      "url": MESSAGES + "Inbox/com.microsoft.__Attachments/%08X-BENCH_0000"
                      % index}] if index % 4 == 0 else None,
    )
    # Filler words need no escaping, so the file grows by exactly the bytes added.
    bare = email_xml(body="", html_body="<p></p>", **fields)
    room = max(0, size - len(bare))
    plain = filler(rng, room // 2)
    html_text = filler(rng, room - len(plain))
    return email_xml(body=plain, html_body="<p>" + html_text + "</p>", **fields)


def write_records_bench(path, count=20000, size=5000, folders=20, method="stored", seed=1):
    rng = random.Random(seed)
    with OlmWriter(path) as w:
        per_folder = (count + folders - 1) // folders
        index = 0
        for f in range(folders):
            folder = MESSAGES + "Bench %02d/" % f
            w.folder(folder)
            for i in range(per_folder):
                if index >= count:
                    break
                w.add(folder + "message_%05d.xml" % i, bench_email(rng, index, size),
                      method=method)
                index += 1
    return count


def write_long_texts(path, count=40, recipients=5000, at=5, notes=600000, plain=False, seed=1):
    rng = random.Random(seed)
    inbox = MESSAGES + "Inbox/"
    people = [("Person %04d Surname%04d" % (i, i), "person.%04d@crowd.example.test" % i)
              for i in range(recipients)]
    long_text = "".join(rng.choice(WORDS) + " " for _ in range(notes // 6))[:notes]
    with OlmWriter(path) as w:
        # The notes and the address book before the e-mails: a folder's listing goes on through
        # the entries after it that name "Notes" or "Address Book".
        if not plain:
            w.folder("Local/Notes/")
            w.add("Local/Notes/Notes.xml", notes_xml([{"title": "long note", "text": long_text}]),
                  method="deflate")
            w.folder("Local/Address Book/")
            w.add("Local/Address Book/Contacts.xml", contacts_xml([
                {"OPFContactCopyDisplayName": "Long Notes", "OPFContactCopyFirstName": "Long",
                 "OPFContactCopyNotesPlain": long_text}]), method="deflate")
            w.add("Local/Address Book/Groups.xml", groups_xml([
                {"name": "Everybody", "members": [(n, a, 0) for n, a in people]}]),
                method="deflate")
        w.folder(MESSAGES)
        w.folder(inbox)
        for i in range(count):
            if i == at and plain:
                continue
            if i == at:
                xml = email_xml(subject="To everybody", to=people,
                                from_=[("Boss", "boss@example.test")], body="hello all",
                                html_body="<p>hello all</p>", mod_date="2018-06-20T10:00:00")
            else:
                xml = bench_email(rng, i, 3000)
            w.add(inbox + "message_%05d.xml" % i, xml, method="deflate")


DISPLAY_SHAPES = ("marks", "million-marks", "mark-titles", "attachments")


def write_display_texts(path, shape):
    """Small archives whose texts cost the window far more to lay out than to read:
    marks          a note of 27 lines, each one letter and 9,999 combining accents (U+0301)
    million-marks  a note of one line: one letter and 1,000,000 combining accents
    mark-titles    400 notes, each titled one letter and 1,200 combining accents
    attachments    one e-mail with 10,000 attachments (no content), each named with 1,505
                   characters"""
    with OlmWriter(path) as w:
        if shape == "attachments":
            inbox = MESSAGES + "Inbox/"
            names = [{"name": "%05d" % i + "n" * 1496 + ".pdf"} for i in range(10000)]
            w.folder(MESSAGES)
            w.folder(inbox)
            w.add(inbox + "message_00000.xml", email_xml(
                subject="Many attachments", to=[("Ann", "ann@example.test")],
                from_=[("Bob", "bob@example.test")], body="b", mod_date="2018-06-20T10:00:00",
                attachments=names), method="deflate")
            return
        accent = "\u0301"
        if shape == "mark-titles":
            notes = [{"title": "a" + accent * 1200, "text": "note %d" % i} for i in range(400)]
            xml = notes_xml(notes)
        else:
            # A line end in a text is written as a reference: the reader takes a raw one for a
            # blank.
            lines = [("a" + accent * 9999).encode("utf-8")] * 27 if shape == "marks" else \
                [("a" + accent * 1000000).encode("utf-8")]
            xml = notes_xml([{"title": shape, "text": "@@"}]).replace(b"@@", b"&#10;".join(lines))
        w.folder("Local/Notes/")
        w.add("Local/Notes/Notes.xml", xml, method="deflate")


PAGE_SHAPES = ("pixels", "svg-use", "images", "data-images")


def _png(width, height):
    """A 1-bit grey PNG of width x height white pixels: its image data deflates a thousandfold."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\0" + b"\xff" * ((width + 7) // 8)
    pack = zlib.compressobj(9)
    data = b"".join(pack.compress(row) for _ in range(height)) + pack.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def write_page_shape(path, shape):
    """Small archives whose e-mail (row 0) costs the web engine far more than its bytes, followed
    by an ordinary e-mail (row 1, body "The next e-mail."):
    pixels       an HTML body showing by "cid:" a 64 KB PNG of 23,000 x 23,000 pixels
    svg-use      an inline SVG whose <use> elements refer to each other in ten layers of ten
    images       200,000 <img src="cid:p0"> of one small PNG part
    data-images  200,000 <img src="data:..."> of one small PNG"""
    inbox = MESSAGES + "Inbox/"
    parts = inbox + "com.microsoft.__Attachments/"
    attachments = None
    with OlmWriter(path) as w:
        w.folder(MESSAGES)
        w.folder(inbox)
        if shape == "pixels":
            w.add(parts + "p0", _png(23000, 23000), method="deflate")
            attachments = [{"name": "p0.png", "content_type": "image/png", "url": parts + "p0",
                            "content_id": "p0"}]
            html = '<p>A picture.</p><img src="cid:p0">'
        elif shape == "svg-use":
            layers = ['<g id="l0"><rect width="9" height="9"/></g>']
            for layer in range(1, 10):
                layers.append('<g id="l%d">' % layer +
                              '<use href="#l%d"/>' % (layer - 1) * 10 + "</g>")
            html = ('<p>A drawing.</p><svg width="90" height="90"><defs>%s</defs>'
                    '<use href="#l9"/></svg>' % "".join(layers))
        elif shape == "images":
            w.add(parts + "p0", _png(1, 1), method="deflate")
            attachments = [{"name": "p0.png", "content_type": "image/png", "url": parts + "p0",
                            "content_id": "p0"}]
            html = "<p>Pictures.</p>" + '<img src="cid:p0">' * 200000
        elif shape == "data-images":
            uri = "data:image/png;base64," + base64.b64encode(_png(1, 1)).decode("ascii")
            html = "<p>Pictures.</p>" + ('<img src="%s">' % uri) * 200000
        else:
            raise ValueError(shape)
        w.add(inbox + "message_00000.xml", email_xml(
            subject="Heavy page", from_=[("Bob", "bob@example.test")], body="b", html_body=html,
            mod_date="2018-06-20T10:00:00", attachments=attachments), method="deflate")
        w.add(inbox + "message_00001.xml", email_xml(
            subject="Next", from_=[("Bob", "bob@example.test")], body="The next e-mail.",
            html_body="<p>The next e-mail.</p>", mod_date="2018-06-21T10:00:00"),
            method="deflate")


def write_sample(path):
    drafts = MESSAGES + "Drafts/"
    attachments = drafts + "com.microsoft.__Attachments/"
    with OlmWriter(path) as w:
        w.add("Categories.xml", b'<categories xml:space="preserve" elementCount="0"></categories>')
        w.folder("Local/Address Book/")
        w.add("Local/Address Book/Contacts.xml", contacts_xml([
            {"OPFContactCopyDisplayName": "Jane Doe", "OPFContactCopyFirstName": "Jane",
             "OPFContactCopyLastName": "Doe", "OPFContactCopyModDate": "2018-06-21T04:30:20",
             "emails": [("jane@example.test", True), ("jane.work@example.test", False)],
             "default_email": "jane@example.test", "categories": ["Family"]},
            {"OPFContactCopyDisplayName": "Zoë Ünal", "OPFContactCopyModDate":
             "2018-06-16T18:44:58"},
        ]))
        w.add("Local/Address Book/Groups.xml", groups_xml([
            {"name": "Team", "due": "2018-06-21T06:00:00",
             "members": [("Jane Doe", "jane@example.test", 0), ("Zoë", "zoe@example.test", 1)]},
        ]))
        w.folder("Local/Notes/")
        w.add("Local/Notes/Notes.xml", notes_xml([
            {"title": "note 1", "created": "2018-06-21T00:39:08",
             "modified": "2018-06-21T00:39:18", "html": "<p>This is my note</p>"},
        ]))
        w.folder(MESSAGES)
        w.folder(drafts)
        w.folder(attachments)
        w.add(attachments + "SAMPLE-1@example.test_0000", b"%PDF-1.4 sample\n")
        w.add(drafts + "message_00000.xml", email_xml(
            subject="Quarterly report", to=[("Ann", "ann@example.test")],
            from_=[("Bob", "bob@example.test")], body="See the report.",
            html_body="<p>See the report.</p>", mod_date="2018-06-20T23:49:52",
            message_id="SAMPLE-1@example.test",
            attachments=[{"name": "report.pdf", "content_type": "application/pdf",
                          "url": attachments + "SAMPLE-1@example.test_0000"}]))
        w.add(drafts + "message_00001.xml", email_xml(
            subject="Grüße aus Köln", to=[("Jürgen", "j@example.test")], body="Hallo",
            mod_date="2018-06-21T03:40:46", priority=4, is_read=False), method="deflate")
        w.folder(MESSAGES + "Inbox/")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write OLM item XML and archives of it.")
    sub = parser.add_subparsers(dest="command", required=True)
    p_email = sub.add_parser("email", help="one e-mail file to standard output")
    p_email.add_argument("--size", type=int, default=5000)
    p_email.add_argument("--seed", type=int, default=1)
    p_sample = sub.add_parser("sample", help="a small export-shaped archive")
    p_sample.add_argument("out")
    p_bench = sub.add_parser("records-bench", help="the records benchmark's archive")
    p_bench.add_argument("out")
    p_bench.add_argument("--count", type=int, default=20000)
    p_bench.add_argument("--size", type=int, default=5000)
    p_bench.add_argument("--folders", type=int, default=20)
    p_bench.add_argument("--deflate", action="store_true")
    p_long = sub.add_parser("long-texts", help="items with long texts")
    p_long.add_argument("out")
    p_long.add_argument("--count", type=int, default=40)
    p_long.add_argument("--recipients", type=int, default=5000)
    p_long.add_argument("--at", type=int, default=5)
    p_long.add_argument("--notes", type=int, default=600000)
    p_long.add_argument("--plain", action="store_true")
    p_display = sub.add_parser("display-texts", help="texts that cost the window to lay out")
    p_display.add_argument("shape", choices=DISPLAY_SHAPES)
    p_display.add_argument("out")
    p_page = sub.add_parser("page-shape", help="an e-mail that costs the web engine, then another")
    p_page.add_argument("shape", choices=PAGE_SHAPES)
    p_page.add_argument("out")
    args = parser.parse_args(argv)
    if args.command == "email":
        sys.stdout.buffer.write(bench_email(random.Random(args.seed), 0, args.size))
    elif args.command == "sample":
        write_sample(args.out)
    elif args.command == "page-shape":
        write_page_shape(args.out, args.shape)
    elif args.command == "display-texts":
        write_display_texts(args.out, args.shape)
    elif args.command == "long-texts":
        write_long_texts(args.out, args.count, args.recipients, args.at, args.notes,
                         args.plain)
    else:
        write_records_bench(args.out, args.count, args.size, args.folders,
                            "deflate" if args.deflate else "stored")
    return 0


if __name__ == "__main__":
    sys.exit(main())
