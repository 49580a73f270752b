#!/usr/bin/env python3
"""mime_check: reads the message files the writer composes with Python's own email package.

    mime_check.py --bench OLM_BENCH --work DIR ARCHIVE...

For every archive: `olm-bench records` gives the item records, `olm-bench mime` composes one
message file per e-mail (header encoding on, as the preview after a scan). Each file is parsed
with the standard library's email parser and must show:
  - no parser defects, in the message or any part; CR LF line ends in every header block;
  - From, To, CC, BCC and Subject decoding to the record's texts (Subject: ThreadTopic when the
    record has no Subject); no header that the record does not give;
  - a Date that is the record's ModDate (else SentTime) instant, with the local zone's true offset
    at that instant (the TZ of this process);
  - a first part holding the record's HTML (labelled UTF-8) or else its plain text, byte for byte;
  - one part per attachment, in order: found members (searched from the e-mail's entry down, by
    Python's own zipfile reader) decode byte for byte to the member, with the record's name,
    content type and content identifier; the others are empty parts. A found member keeps its
    content only below 30 MB and while it fits in what is left of the message's 40 MB budget
    for attachment content; otherwise its part has the same header lines and no content;
  - the count of attachment parts with content that olm-bench read back with the program's own
    parser equal to what Python finds.
Exit status 0 when every file passes; otherwise each problem is printed and the status is 1.
"""

import argparse
import datetime
import email
import email.header
import email.policy
import email.utils
import json
import os
import re
import subprocess
import sys
import time
import zipfile

BOUNDARY = re.compile(r"__=_Part_Boundary_00[1-9]_\d{6}\.\d{6}\Z")
MAX_CONTENT = 0x1E00000
ATTACHMENT_BUDGET = 40 << 20


def decode_header_value(raw):
    parts = email.header.decode_header(raw)
    out = b""
    for value, charset in parts:
        if isinstance(value, str):
            value = value.encode("utf-8")
        out += value
    return out.decode("utf-8")


def utc_instant(iso):
    return datetime.datetime.strptime(iso, "%Y-%m-%dT%H:%M:%SZ").replace(
        tzinfo=datetime.timezone.utc)


class Checker:
    def __init__(self, archive):
        self.archive = archive
        self.problems = []
        with zipfile.ZipFile(archive) as z:
            members = sorted(z.infolist(), key=lambda m: m.header_offset)
            self.names = [m.filename.encode("utf-8") if m.flag_bits & 0x800
                          else m.filename.encode("cp437") for m in members]
            self.data = {}
            self.infos = members
            self.zip_path = archive

    def member_bytes(self, index):
        with zipfile.ZipFile(self.zip_path) as z:
            return z.read(self.infos[index])

    def fail(self, index, text):
        self.problems.append("%s: entry %s: %s" % (os.path.basename(self.archive), index, text))

    def check(self, index, record, path, bench_count):
        with open(path, "rb") as f:
            raw = f.read()
        # Header blocks (the message's and each part's) end their lines with CR LF only; the text
        # parts keep their own line ends.
        for block in re.findall(rb"(?:\A|--__=_Part_Boundary_[0-9_.]+\r\n)(.*?\r\n)\r\n", raw, re.S):
            if b"\r" in block.replace(b"\r\n", b"") or b"\n" in block.replace(b"\r\n", b""):
                self.fail(index, "a header line ends other than with CR LF")
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        strict = email.message_from_bytes(raw, policy=email.policy.default)
        for part in strict.walk():
            if part.defects:
                self.fail(index, "parser defects: %r" % part.defects)
        for part in msg.walk():
            if part.defects:
                self.fail(index, "parser defects: %r" % part.defects)

        self.check_headers(index, record, msg)
        if msg.get_content_type() != "multipart/mixed":
            self.fail(index, "message type %s" % msg.get_content_type())
            return
        if not BOUNDARY.match(msg.get_boundary() or ""):
            self.fail(index, "boundary %r" % msg.get_boundary())
        parts = msg.get_payload()
        attachments = record.get("Attachments") or []
        if len(parts) != 1 + len(attachments):
            self.fail(index, "%d parts for %d attachments" % (len(parts), len(attachments)))
            return
        self.check_body(index, record, parts[0])
        with_content = 0
        budget_left = ATTACHMENT_BUDGET
        for k, (attachment, part) in enumerate(zip(attachments, parts[1:])):
            kept = self.check_attachment(index, k, attachment, part, budget_left)
            with_content += 1 if kept else 0
            budget_left -= kept
        if bench_count != with_content:
            self.fail(index, "own parser counted %d attachment parts with content, Python %d"
                      % (bench_count, with_content))

    def check_headers(self, index, record, msg):
        subject = record.get("Subject", record.get("ThreadTopic"))
        expected = {"From": record.get("FromAddresses"), "To": record.get("ToAddresses"),
                    "CC": record.get("CCAddresses"), "BCC": record.get("BCCAddresses"),
                    "Subject": subject}
        names = [name for name, _ in msg.items()]
        for name, value in expected.items():
            got = msg.get_all(name)
            if value is None:
                if got:
                    self.fail(index, "%s present without a record value" % name)
                continue
            if not got or len(got) != 1:
                self.fail(index, "%s: %r" % (name, got))
                continue
            if name not in names:
                self.fail(index, "%s written with another spelling" % name)
            decoded = decode_header_value(got[0])
            if decoded != value:
                self.fail(index, "%s decodes to %r, record %r" % (name, decoded, value))
        date = record.get("ModDate", record.get("SentTime"))
        got = msg.get_all("Date")
        if date is None:
            if got:
                self.fail(index, "Date without a record date")
        elif not got:
            self.fail(index, "no Date")
        else:
            parsed = email.utils.parsedate_to_datetime(got[0])
            instant = utc_instant(date)
            if parsed != instant:
                self.fail(index, "Date %r is not the instant %s" % (got[0], date))
            offset = time.localtime(instant.timestamp()).tm_gmtoff
            if parsed.utcoffset() != datetime.timedelta(seconds=offset):
                self.fail(index, "Date %r: offset is not the zone's %+d s" % (got[0], offset))
        allowed = {"From", "To", "CC", "BCC", "Subject", "Date", "Content-Type"}
        for name in names:
            if name not in allowed:
                self.fail(index, "unexpected header %s" % name)

    def check_body(self, index, record, part):
        payload = part.get_payload(decode=True) or b""
        if record.get("HtmlBody") is not None and record.get("HtmlBodyLength"):
            if part.get_content_type() != "text/html" or \
                    (part.get_param("charset") or "").upper() != "UTF-8":
                self.fail(index, "HTML part labelled %r" % part.get("Content-Type"))
            if payload != record["HtmlBody"].encode("utf-8"):
                self.fail(index, "HTML part does not decode to the record's HTML")
        elif record.get("PlainBody") is not None:
            if part.get_content_type() != "text/plain" or part.get_param("charset") != "UTF-8":
                self.fail(index, "plain part labelled %r" % part.get("Content-Type"))
            if payload != record["PlainBody"].encode("utf-8"):
                self.fail(index, "plain part does not decode to the record's text")
        elif part.items() or payload:
            self.fail(index, "the body part of a mail without body is not empty")

    def find_member(self, index, url):
        target = url.encode("utf-8")
        for i in range(index - 1, -1, -1):
            if self.names[i] == target:
                return i
        return None

    # The bytes of content the part keeps (0 for none).
    def check_attachment(self, index, k, attachment, part, budget_left):
        where = "attachment %d" % k
        url = attachment.get("URL")
        member = self.find_member(index, url) if url is not None else None
        if member is None:
            if part.items() or part.get_payload():
                self.fail(index, "%s: not in the archive but the part is not empty" % where)
            return 0
        data = self.member_bytes(member)
        if part.get("Content-Transfer-Encoding") != "base64":
            self.fail(index, "%s: encoding %r" % (where, part.get("Content-Transfer-Encoding")))
        name = decode_header_value(part.get_param("name") or "")
        # Encoded as a whole, the name keeps its backslashes.
        expected_name = attachment.get("Name", "Unknown")
        if name != expected_name:
            self.fail(index, "%s: name %r, record %r" % (where, name, expected_name))
        if "ContentType" in attachment and \
                part.get("Content-Type").split(";")[0] != attachment["ContentType"]:
            self.fail(index, "%s: type %r" % (where, part.get("Content-Type")))
        if part.get("Content-ID") != attachment.get("ContentID"):
            self.fail(index, "%s: Content-ID %r" % (where, part.get("Content-ID")))
        payload = part.get_payload(decode=True) or b""
        if 0 < len(data) < MAX_CONTENT and len(data) <= budget_left:
            if payload != data:
                self.fail(index, "%s: content differs from member %d" % (where, member))
            return len(data)
        if payload:
            self.fail(index, "%s: content where none belongs" % where)
        return 0


def run(bench, args):
    result = subprocess.run([bench] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            check=True)
    return result.stdout.decode("utf-8", "replace")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bench", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("archives", nargs="+")
    args = parser.parse_args()
    problems = []
    files = 0
    for n, archive in enumerate(args.archives):
        out = os.path.join(args.work, "mime_check_%d" % n)
        os.makedirs(out, exist_ok=True)
        for old in os.listdir(out):
            os.remove(os.path.join(out, old))
        records = {}
        for line in run(args.bench, ["records", archive]).splitlines():
            record = json.loads(line)
            records[record["index"]] = record
        checker = Checker(archive)
        for line in run(args.bench, ["mime", archive, out]).splitlines():
            index, size, count = line.split("\t", 2)
            if size == "error":
                problems.append("%s: entry %s: %s" % (archive, index, count))
                continue
            files += 1
            checker.check(int(index), records[int(index)], os.path.join(out, index + ".mht"),
                          int(count))
        problems += checker.problems
    for problem in problems:
        print(problem)
    print("mime_check: %d message files, %d problems" % (files, len(problems)))
    return 1 if problems or files == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
