#!/usr/bin/env python3
"""mime_fixtures: archives for checking and timing the message writer, shaped like OLM exports.

Python 3, standard library and tools/olmgen.py only.

    mime_fixtures.py checks OUT
        E-mails that exercise the writer: non-ASCII names and subjects, quotes, commas, angle
        brackets and line breaks in them, HTML with a stale meta charset, plain text only, both
        bodies, an empty address list, ThreadTopic without Subject, summer and winter dates,
        attachments stored and deflated, with and without name, type and content identifier,
        an empty member, a URL that matches nothing and one whose member stands after its e-mail
        (above the search start).
    mime_fixtures.py big-attachment OUT [--size 25000000] [--seed 1]
        One e-mail with one attachment of SIZE random bytes, stored.
    mime_fixtures.py many OUT [--count 5000] [--body 5000] [--attachment 2000]
        COUNT e-mails with a BODY-byte HTML body and one ATTACHMENT-byte attachment each.
    mime_fixtures.py repeats OUT [--size 31000000] [--count 100] [--last 0]
        One member of SIZE zero bytes, deflated (31,000,000 zeros take 30 KB), and one e-mail
        whose attachment list names it COUNT times; with --last, then one more attachment: a
        member of LAST random bytes, stored. The hostile shape: a tiny archive whose message
        would hold gigabytes.
    mime_fixtures.py big-body OUT [--size 24000000] [--char =]
        One e-mail whose HTML body is SIZE copies of CHAR, deflated. Quoted-printable writes "="
        as three bytes, so the default body makes a message of 73 MB.
"""

import argparse
import os
import random
import sys
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from olmgen import OlmWriter  # noqa: E402

FOLDER = "Local/com.microsoft.__Messages/Inbox/"
ATTACHMENTS = FOLDER + "com.microsoft.__Attachments/"


def addresses(tag, people):
    if people is None:
        return ""
    items = "".join(
        '<emailAddress OPFContactEmailAddressAddress=%s OPFContactEmailAddressName=%s '
        'OPFContactEmailAddressType="0"></emailAddress>' % (quoteattr(a), quoteattr(n))
        for n, a in people)
    return "<%s>%s</%s>" % (tag, items, tag)


def text(tag, value):
    if value is None:
        return ""
    return "<%s xml:space=\"preserve\">%s</%s>" % (tag, escape(value), tag)


def attachment_list(attachments):
    if attachments is None:
        return ""
    items = []
    for a in attachments:
        attrs = "".join(
            " %s=%s" % (key, quoteattr(a[field]))
            for key, field in (("OPFAttachmentContentID", "cid"),
                               ("OPFAttachmentContentType", "type"),
                               ("OPFAttachmentName", "name"),
                               ("OPFAttachmentURL", "url"))
            if a.get(field) is not None)
        items.append("<messageAttachment%s></messageAttachment>" % attrs)
    return "<OPFMessageCopyAttachmentList>%s</OPFMessageCopyAttachmentList>" % "".join(items)


def email_xml(subject=None, topic=None, sender=None, to=None, cc=None, bcc=None, html=None,
              plain=None, mod_date=None, sent_time=None, attachments=None):
    body = "".join([
        attachment_list(attachments),
        text("OPFMessageCopyBody", plain),
        addresses("OPFMessageCopyCCAddresses", cc),
        addresses("OPFMessageCopyBCCAddresses", bcc),
        addresses("OPFMessageCopyFromAddresses", sender),
        text("OPFMessageCopyHTMLBody", html),
        text("OPFMessageCopyModDate", mod_date),
        text("OPFMessageCopySentTime", sent_time),
        text("OPFMessageCopySubject", subject),
        text("OPFMessageCopyThreadTopic", topic),
        addresses("OPFMessageCopyToAddresses", to),
    ])
    return ('<emails elementCount="1"><email>%s</email></emails>' % body).encode("utf-8")


def random_bytes(size, seed):
    return random.Random(seed).randbytes(size)


def build_checks(out):
    html = ('<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=iso-2022-jp">\n'
            '<html><body><p>パーティーは何時ですか？ Приём café — עברית 한국어</p>\n'
            + "<p>" + "long line with = signs and spaces " * 12 + "</p>\n"
            + "<p>trailing blank \n.\nend</p></body></html>")
    docx = ("The quick brown fox — " * 4000).encode("utf-8")
    with OlmWriter(out) as w:
        w.folder("Local/")
        w.folder("Local/com.microsoft.__Messages/")
        w.folder(FOLDER)
        w.folder(ATTACHMENTS)
        w.add(ATTACHMENTS + "m1_0000", random_bytes(100000, 1))
        w.add(ATTACHMENTS + "m1_0001", docx, method="deflate")
        w.add(ATTACHMENTS + "m1_0002", random_bytes(3000, 2))
        w.add(ATTACHMENTS + "m1_0003", b"")
        w.add(FOLDER + "message_00000.xml", email_xml(
            subject="パーティーは何時ですか？ “quoted” \"plain\" <tag>",
            sender=[("Jörg \"Jo\" Müller, Jr.", "joerg@example.org")],
            to=[("Анна", "anna@example.org"), ("", "bare@example.org"), ("name only", "")],
            cc=[("שרה", "sara@example.org")],
            bcc=[("민수", "minsu@example.org")],
            html=html, plain="the plain text that loses to the HTML",
            mod_date="2018-07-14T10:30:00", sent_time="2018-01-01T00:00:00",
            attachments=[
                {"name": "report.pdf", "type": "application/pdf", "cid": "part1.abc@example",
                 "url": ATTACHMENTS + "m1_0000"},
                {"name": "Lettre à Zoë.docx", "url": ATTACHMENTS + "m1_0001",
                 "type": "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
                {"name": 'a "quoted" \\name;.txt', "url": ATTACHMENTS + "m1_0002"},
                {"name": "empty.bin", "type": "application/octet-stream",
                 "url": ATTACHMENTS + "m1_0003"},
                {"name": "missing.pdf", "type": "application/pdf",
                 "url": ATTACHMENTS + "nothing_0000"},
                {"name": "later.pdf", "type": "application/pdf", "url": ATTACHMENTS + "m2_0000"},
                {"url": ATTACHMENTS + "m1_0002"},
                {"name": "no-url.txt"},
            ]))
        # Plain text only, ThreadTopic standing in for the subject, a winter date sent.
        w.add(FOLDER + "message_00001.xml", email_xml(
            topic="Re: plain topic", sender=[("Plain Sender", "plain@example.org")],
            to=[("Receiver", "r@example.org")],
            plain="line one\nline two — ümlaut\n\n-- \nsignature\n",
            sent_time="2018-12-24T18:00:00"))
        # An empty To list, no date, no body, an empty attachment list.
        w.add(FOLDER + "message_00002.xml", email_xml(
            subject="Nothing else", to=[], attachments=[]))
        # Both bodies: the HTML wins. The member after it is above its search start.
        w.add(FOLDER + "message_00003.xml", email_xml(
            subject="ascii only", sender=[("A", "a@example.org")],
            html="<p>short</p>", plain="short", mod_date="2018-03-25T01:30:00",
            attachments=[{"name": "later.pdf", "url": ATTACHMENTS + "m2_0000"}]))
        w.add(ATTACHMENTS + "m2_0000", random_bytes(500, 3))
        # Only a subject.
        w.add(FOLDER + "message_00004.xml", email_xml(subject="only a subject"))


def build_big(out, size, seed):
    with OlmWriter(out) as w:
        w.folder(FOLDER)
        w.add(ATTACHMENTS + "big_0000", random_bytes(size, seed))
        w.add(FOLDER + "message_00000.xml", email_xml(
            subject="big attachment", sender=[("Big", "big@example.org")],
            to=[("You", "you@example.org")], html="<p>see the attachment</p>",
            mod_date="2018-06-20T23:49:52",
            attachments=[{"name": "big.bin", "type": "application/octet-stream",
                          "url": ATTACHMENTS + "big_0000"}]))


def build_many(out, count, body, attachment):
    rng = random.Random(5)
    words = ["alpha", "beta", "gamma", "delta", "café", "naïve", "Grüße", "泉", "привет"]
    with OlmWriter(out) as w:
        w.folder(FOLDER)
        for i in range(count):
            url = ATTACHMENTS + "m%05d_0000" % i
            w.add(url, rng.randbytes(attachment))
            html = []
            size = 0
            while size < body:
                word = rng.choice(words)
                html.append(word)
                size += len(word.encode("utf-8")) + 1
            w.add(FOLDER + "message_%05d.xml" % i, email_xml(
                subject="message %d %s" % (i, rng.choice(words)),
                sender=[("Sender %d" % i, "s%d@example.org" % i)],
                to=[("Receiver", "r@example.org")],
                html="<p>" + " ".join(html) + "</p>", mod_date="2018-06-20T23:49:52",
                attachments=[{"name": "file%d.pdf" % i, "type": "application/pdf",
                              "url": url}]))


def build_repeats(out, size, count, last):
    with OlmWriter(out) as w:
        w.folder(FOLDER)
        w.add(ATTACHMENTS + "zero_0000", bytes(size), method="deflate")
        attachments = [{"name": "zero%d.bin" % i, "type": "application/octet-stream",
                        "url": ATTACHMENTS + "zero_0000"} for i in range(count)]
        if last:
            w.add(ATTACHMENTS + "last_0000", random_bytes(last, 4))
            attachments.append({"name": "last.bin", "type": "application/octet-stream",
                                "url": ATTACHMENTS + "last_0000"})
        w.add(FOLDER + "message_00000.xml", email_xml(
            subject="the same member %d times" % count, sender=[("R", "r@example.org")],
            to=[("You", "you@example.org")], html="<p>see the attachments</p>",
            mod_date="2018-06-20T23:49:52", attachments=attachments))


def build_big_body(out, size, char):
    with OlmWriter(out) as w:
        w.folder(FOLDER)
        w.add(FOLDER + "message_00000.xml", email_xml(
            subject="a big body", sender=[("B", "b@example.org")],
            to=[("You", "you@example.org")], html=char * size,
            mod_date="2018-06-20T23:49:52"), method="deflate")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("checks")
    p.add_argument("out")
    p = sub.add_parser("big-attachment")
    p.add_argument("out")
    p.add_argument("--size", type=int, default=25000000)
    p.add_argument("--seed", type=int, default=1)
    p = sub.add_parser("many")
    p.add_argument("out")
    p.add_argument("--count", type=int, default=5000)
    p.add_argument("--body", type=int, default=5000)
    p.add_argument("--attachment", type=int, default=2000)
    p = sub.add_parser("repeats")
    p.add_argument("out")
    p.add_argument("--size", type=int, default=31000000)
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--last", type=int, default=0)
    p = sub.add_parser("big-body")
    p.add_argument("out")
    p.add_argument("--size", type=int, default=24000000)
    p.add_argument("--char", default="=")
    args = parser.parse_args()
    if args.command == "checks":
        build_checks(args.out)
    elif args.command == "big-attachment":
        build_big(args.out, args.size, args.seed)
    elif args.command == "repeats":
        build_repeats(args.out, args.size, args.count, args.last)
    elif args.command == "big-body":
        build_big_body(args.out, args.size, args.char)
    else:
        build_many(args.out, args.count, args.body, args.attachment)


if __name__ == "__main__":
    main()
