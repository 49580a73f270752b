#!/usr/bin/env python3
"""olmgen: writes test archives shaped like OLM exports (ZIP files read by their local headers).

Python 3, standard library only.

Writer API
----------
    from olmgen import OlmWriter
    with OlmWriter("out.olm") as w:            # or OlmWriter(binary_file_object)
        w.folder("Local/Inbox/")               # a folder member: name ends in "/", no data
        w.add("Local/Inbox/message_00001.xml", b"<xml/>")          # stored, ZIP64 header
        w.add("a.bin", data, method="deflate") # raw deflate data
        w.add("b.bin", data, zip64=False, descriptor="sig")        # flag bit 3, sizes after data
        w.junk(b"garbage")                     # raw bytes between members
        w.pad_to(0x100000 - 10)                # junk up to an absolute offset
    # close() (or leaving the with block) writes the central directory and the end records.

add(name, data=b"", method="stored"|"deflate", zip64=True, descriptor=None|"sig"|"nosig",
    flags=None, version=None, header_compressed=None, header_uncompressed=None, extra=None,
    data_override=None) -> Member
    name       str (written as UTF-8) or bytes (written as they are).
    zip64      True: like the real export: version needed 45, flags 0x0800, both 32-bit sizes
               0xFFFFFFFF and a 20-byte extra field holding the ZIP64 block (id 1, 16 data bytes:
               uncompressed size, then compressed size). False: version 20, plain 32-bit sizes.
    descriptor None: sizes in the header. "sig"/"nosig": flag bit 3 is set, the header's CRC and
               sizes are 0 (the ZIP64 block's too) and a data descriptor follows the data, with or
               without its 50 4B 07 08 signature (8-byte sizes for ZIP64 members).
    flags, version                  override the header's fields.
    header_compressed/_uncompressed override the sizes written in the header (32-bit fields, or
                                    the ZIP64 block's when zip64).
    extra                           bytes to write as the extra field instead of the ZIP64 block.
    data_override                   bytes written as the member's data instead of the real
                                    (compressed) data; the sizes stay those of data.
    Returns a Member with .name (bytes), .header_offset, .data_offset, .compressed_size,
    .uncompressed_size, .crc32.
folder(name)           a stored empty member.
junk(data)             raw bytes; pad_to(offset, fill=b"\\0") junk up to an absolute offset.
position               the current file offset.
close(central_directory=True, truncate=None)
                       writes the central directory and end records (ZIP64 end record, locator
                       and an end record with every field 0xFFFF.../0xFFFFFFFF, like the real
                       export, when any member is ZIP64), then cuts the file to `truncate` bytes
                       when given.
members                the Members written, in file order.

Command line
------------
    olmgen.py big OUT [--members 200000] [--size 5000] [--deflate-every 0] [--folders 50]
        An export-shaped archive of small members (the benchmark archive: 200,000 stored
        members of 5000 bytes with ZIP64 headers is about 1 GB).
    olmgen.py build OUT LAYOUT.json [--manifest FILE]
        An archive from a list of operations (for tests):
        {"members": [OP, ...], "central_directory": true, "truncate": null}
        OP: {"op": "add", "name": "..." | "name_hex": "...", "data": "text" | "data_hex": "..."
             | "size": N with "fill": "random"|"zero"|"text"|"signatures", "seed": N,
             "method", "zip64", "descriptor", "flags", "version", "header_compressed",
             "header_uncompressed", "extra_hex", "data_override_hex"}
            {"op": "folder", "name": "..."}
            {"op": "junk", "data_hex": "..." | "size": N, "fill": ...}
            {"op": "pad_to", "offset": N}
    olmgen.py list ARCHIVE --manifest FILE
        The manifest of a ZIP file written by another tool, from its central directory (Python's
        zipfile); the data offset is taken from each member's local header.
    With --manifest (or for `big` with --manifest), writes one line per member:
    index, name, data offset, compressed size, uncompressed size, CRC-32 (8 hex digits),
    header offset, tab-separated, the name as its UTF-8/stored bytes.
"""

import argparse
import json
import random
import struct
import sys
import zlib

LOCAL_SIG = 0x04034B50
CENTRAL_SIG = 0x02014B50
DESCRIPTOR_SIG = 0x08074B50
END_SIG = 0x06054B50
ZIP64_END_SIG = 0x06064B50
ZIP64_LOCATOR_SIG = 0x07064B50
ESCAPE32 = 0xFFFFFFFF
# 2018-05-14 10:20:30, a time of the real export's era.
DOS_TIME = (10 << 11) | (20 << 5) | (30 // 2)
DOS_DATE = ((2018 - 1980) << 9) | (5 << 5) | 14


class Member:
    def __init__(self, name, header_offset, data_offset, compressed_size, uncompressed_size,
                 crc32, method, zip64, flags, version):
        self.name = name
        self.header_offset = header_offset
        self.data_offset = data_offset
        self.compressed_size = compressed_size
        self.uncompressed_size = uncompressed_size
        self.crc32 = crc32
        self.method = method
        self.zip64 = zip64
        self.flags = flags
        self.version = version


def deflate_repeated(prefix, piece, count, suffix, level=6):
    """Raw deflate of prefix + count copies of piece + suffix, made a megabyte at a time so that
    a member of gigabytes is never held whole; returns the payload and the inflated size."""
    packer = zlib.compressobj(level, zlib.DEFLATED, -15)
    payload = [packer.compress(prefix)]
    per_block = max(1, (1 << 20) // len(piece))
    block = piece * per_block
    for _ in range(count // per_block):
        payload.append(packer.compress(block))
    payload.append(packer.compress(piece * (count % per_block)))
    payload.append(packer.compress(suffix))
    payload.append(packer.flush())
    return b"".join(payload), len(prefix) + len(piece) * count + len(suffix)


def _zip64_block(uncompressed, compressed):
    return struct.pack("<HHQQ", 1, 16, uncompressed, compressed)


class OlmWriter:
    def __init__(self, target):
        if isinstance(target, (str, bytes)) or hasattr(target, "__fspath__"):
            self._file = open(target, "wb")
            self._owns = True
        else:
            self._file = target
            self._owns = False
        self._pos = 0
        self.members = []
        self._closed = False

    # -- plumbing -------------------------------------------------------------------------
    def _write(self, data):
        self._file.write(data)
        self._pos += len(data)

    @property
    def position(self):
        return self._pos

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if not self._closed:
            self.close()

    # -- members --------------------------------------------------------------------------
    def add(self, name, data=b"", method="stored", zip64=True, descriptor=None, flags=None,
            version=None, header_compressed=None, header_uncompressed=None, extra=None,
            data_override=None):
        name_bytes = name.encode("utf-8") if isinstance(name, str) else bytes(name)
        data = bytes(data)
        crc = zlib.crc32(data) & 0xFFFFFFFF
        if method == "deflate":
            packer = zlib.compressobj(6, zlib.DEFLATED, -15)
            payload = packer.compress(data) + packer.flush()
            method_id = 8
        elif method == "stored":
            payload = data
            method_id = 0
        else:
            raise ValueError("method must be 'stored' or 'deflate'")
        if descriptor not in (None, "sig", "nosig"):
            raise ValueError("descriptor must be None, 'sig' or 'nosig'")
        if flags is None:
            flags = 0x0800 if zip64 else 0
            if descriptor:
                flags |= 0x0008
        if version is None:
            version = 45 if zip64 else 20
        size_c, size_u = len(payload), len(data)
        hdr_c = size_c if header_compressed is None else header_compressed
        hdr_u = size_u if header_uncompressed is None else header_uncompressed
        hdr_crc = crc
        if descriptor:
            hdr_crc = 0
            if header_compressed is None:
                hdr_c = 0
            if header_uncompressed is None:
                hdr_u = 0
        if zip64:
            if extra is None:
                extra = _zip64_block(hdr_u, hdr_c)
            field_c, field_u = ESCAPE32, ESCAPE32
        else:
            if extra is None:
                extra = b""
            field_c, field_u = hdr_c & ESCAPE32, hdr_u & ESCAPE32
        header_offset = self._pos
        self._write(struct.pack("<IHHHHHIIIHH", LOCAL_SIG, version, flags, method_id, DOS_TIME,
                                DOS_DATE, hdr_crc, field_c, field_u, len(name_bytes),
                                len(extra)))
        self._write(name_bytes)
        self._write(extra)
        data_offset = self._pos
        self._write(payload if data_override is None else bytes(data_override))
        if descriptor:
            if descriptor == "sig":
                self._write(struct.pack("<I", DESCRIPTOR_SIG))
            if zip64:
                self._write(struct.pack("<IQQ", crc, size_c, size_u))
            else:
                self._write(struct.pack("<III", crc, size_c, size_u))
        member = Member(name_bytes, header_offset, data_offset, size_c, size_u, crc, method_id,
                        zip64, flags, version)
        self.members.append(member)
        return member

    def folder(self, name, **options):
        if isinstance(name, str) and not name.endswith("/"):
            name += "/"
        return self.add(name, b"", **options)

    def junk(self, data):
        self._write(bytes(data))

    def pad_to(self, offset, fill=b"\0"):
        if offset < self._pos:
            raise ValueError("pad_to(%d) behind the current offset %d" % (offset, self._pos))
        count = offset - self._pos
        self._write((fill * (count // len(fill) + 1))[:count])

    # -- central directory and end records -----------------------------------------------
    def close(self, central_directory=True, truncate=None):
        if self._closed:
            return
        self._closed = True
        if central_directory:
            self._write_central_directory()
        self._file.flush()
        if truncate is not None:
            self._file.truncate(truncate)
        if self._owns:
            self._file.close()

    def _write_central_directory(self):
        start = self._pos
        any_zip64 = any(m.zip64 for m in self.members)
        for m in self.members:
            if m.zip64:
                extra = struct.pack("<HHQQQ", 1, 24, m.uncompressed_size, m.compressed_size,
                                    m.header_offset)
                c32 = u32 = off32 = ESCAPE32
            else:
                extra = b""
                c32, u32, off32 = m.compressed_size, m.uncompressed_size, m.header_offset
            self._write(struct.pack("<IHHHHHHIIIHHHHHII", CENTRAL_SIG, m.version, m.version,
                                    m.flags, m.method, DOS_TIME, DOS_DATE, m.crc32, c32, u32,
                                    len(m.name), len(extra), 0, 0, 0, 0, off32))
            self._write(m.name)
            self._write(extra)
        size = self._pos - start
        count = len(self.members)
        if any_zip64:
            zip64_end = self._pos
            self._write(struct.pack("<IQHHIIQQQQ", ZIP64_END_SIG, 44, 45, 45, 0, 0, count, count,
                                    size, start))
            self._write(struct.pack("<IIQI", ZIP64_LOCATOR_SIG, 0, zip64_end, 1))
            self._write(struct.pack("<IHHHHIIH", END_SIG, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                    ESCAPE32, ESCAPE32, 0))
        else:
            self._write(struct.pack("<IHHHHIIH", END_SIG, 0, 0, count, count, size, start, 0))


# -- command line ----------------------------------------------------------------------------

def _fill(kind, size, seed=0):
    if kind == "zero":
        return bytes(size)
    if kind == "text":
        line = b"The quick brown fox jumps over the lazy dog. 0123456789\r\n"
        return (line * (size // len(line) + 1))[:size]
    if kind == "signatures":
        # Member data full of local header signatures: a scan that searched it would find them.
        pattern = b"PK\x03\x04" + struct.pack("<HHHHHIIIHH", 20, 0, 0, 0, 0, 0, 0, 0, 1, 0) + b"x"
        return (pattern * (size // len(pattern) + 1))[:size]
    if kind == "random":
        rng = random.Random(seed)
        return rng.getrandbits(8 * size).to_bytes(size, "little") if size else b""
    raise ValueError("unknown fill %r" % kind)


def _op_data(op, prefix=""):
    if prefix + "data_hex" in op:
        return bytes.fromhex(op[prefix + "data_hex"])
    if prefix + "data" in op:
        return op[prefix + "data"].encode("utf-8")
    return _fill(op.get("fill", "random"), op.get("size", 0), op.get("seed", 0))


def _op_name(op):
    if "name_hex" in op:
        return bytes.fromhex(op["name_hex"])
    return op["name"]


def build(out, layout):
    w = OlmWriter(out)
    for op in layout.get("members", []):
        kind = op.get("op", "add")
        if kind == "add":
            options = {}
            for key in ("method", "zip64", "descriptor", "flags", "version", "header_compressed",
                        "header_uncompressed"):
                if key in op:
                    options[key] = op[key]
            if "extra_hex" in op:
                options["extra"] = bytes.fromhex(op["extra_hex"])
            if "data_override_hex" in op:
                options["data_override"] = bytes.fromhex(op["data_override_hex"])
            w.add(_op_name(op), _op_data(op), **options)
        elif kind == "folder":
            w.folder(_op_name(op), **({"zip64": op["zip64"]} if "zip64" in op else {}))
        elif kind == "junk":
            w.junk(_op_data(op))
        elif kind == "pad_to":
            w.pad_to(op["offset"])
        else:
            raise ValueError("unknown op %r" % kind)
    w.close(central_directory=layout.get("central_directory", True),
            truncate=layout.get("truncate"))
    return w.members


def write_manifest(members, path):
    with open(path, "wb") as f:
        for i, m in enumerate(members):
            f.write(b"%d\t%s\t%d\t%d\t%d\t%08x\t%d\n" % (i, m.name, m.data_offset,
                                                         m.compressed_size, m.uncompressed_size,
                                                         m.crc32, m.header_offset))


def list_archive(path):
    """The members of any ZIP file as Members: names, sizes and CRCs from its central directory
    (Python's zipfile), in its order; each data offset from the member's local header, found as
    the next local header after the previous member's data that carries the member's name (the
    central directory's header offsets are not trusted: zipfile misreads those of Info-ZIP's
    streamed ZIP64 output)."""
    import zipfile
    with open(path, "rb") as raw:
        data = raw.read()
    members = []
    position = 0
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            name = info.orig_filename.encode("cp437" if not info.flag_bits & 0x800 else "utf-8")
            while True:
                position = data.find(struct.pack("<I", LOCAL_SIG), position)
                if position < 0:
                    raise ValueError("no local header for %r" % name)
                name_length, extra_length = struct.unpack("<HH", data[position + 26:position + 30])
                if data[position + 30:position + 30 + name_length] == name:
                    break
                position += 1
            version, flags = struct.unpack("<HH", data[position + 4:position + 8])
            data_offset = position + 30 + name_length + extra_length
            members.append(Member(name, position, data_offset, info.compress_size,
                                  info.file_size, info.CRC, info.compress_type,
                                  version == 45, flags, version))
            position = data_offset + info.compress_size
    return members


def big(out, members, size, deflate_every, folders):
    # Distinct content per member without generating a gigabyte of random numbers: slices of
    # one random pool at varying offsets.
    pool = _fill("random", 1 << 20, seed=7)
    with OlmWriter(out) as w:
        w.add("Categories.xml", _fill("text", 1316))
        per_folder = max(1, members // max(1, folders))
        folder = None
        for i in range(members):
            if i % per_folder == 0:
                folder = "Local/com.microsoft.__Messages/Inbox/Folder %03d/" % (i // per_folder)
                w.folder(folder)
            start = (i * 7919) % (len(pool) - size) if size < len(pool) else 0
            data = pool[start:start + size]
            method = "deflate" if deflate_every and i % deflate_every == 0 else "stored"
            w.add("%smessage_%06d.xml" % (folder, i), data, method=method)
        return w.members


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write test archives shaped like OLM exports.")
    sub = parser.add_subparsers(dest="command", required=True)
    p_big = sub.add_parser("big", help="an export-shaped archive of many small members")
    p_big.add_argument("out")
    p_big.add_argument("--members", type=int, default=200000)
    p_big.add_argument("--size", type=int, default=5000)
    p_big.add_argument("--deflate-every", type=int, default=0,
                       help="deflate every Nth member (0: all stored)")
    p_big.add_argument("--folders", type=int, default=50)
    p_big.add_argument("--manifest")
    p_build = sub.add_parser("build", help="an archive from a JSON list of operations")
    p_build.add_argument("out")
    p_build.add_argument("layout", help="JSON file ('-' for standard input)")
    p_build.add_argument("--manifest")
    p_list = sub.add_parser("list", help="the manifest of a ZIP file written by another tool")
    p_list.add_argument("archive")
    p_list.add_argument("--manifest", required=True)
    args = parser.parse_args(argv)
    if args.command == "list":
        members = list_archive(args.archive)
    elif args.command == "big":
        members = big(args.out, args.members, args.size, args.deflate_every, args.folders)
    else:
        text = sys.stdin.read() if args.layout == "-" else open(args.layout, encoding="utf-8").read()
        members = build(args.out, json.loads(text))
    if args.manifest:
        write_manifest(members, args.manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main())
