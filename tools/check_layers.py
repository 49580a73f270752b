#!/usr/bin/env python3
"""Checks that the source folders depend on each other in one direction only.

The layers, lowest first: platform, olm, mime, app, ui. A file may include headers of its own
folder and of the folders below it, never of one above; only ui/ may include the window toolkit
(wx/). Prints each offending include and exits 1 when there is one.

    check_layers.py SOURCE_DIR        check the tree
    check_layers.py --self-test       check the checker on small trees of its own
"""

import os
import re
import sys
import tempfile
import unittest

LAYERS = ["platform", "olm", "mime", "app", "ui"]
TOOLKIT_LAYERS = {"ui"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def resolve(root, path, quoted, target):
    """The included file's path from the tree's root, as the compiler finds it.

    A quoted name is looked up beside the including file first, then from the root (the one
    include folder); a name that climbs ("../ui/X.h") or starts with "./" only makes sense beside
    the including file. Anything else is taken from the root."""
    if quoted:
        beside = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if target.startswith(("./", "../")) or "/../" in target or os.path.exists(beside):
            return os.path.relpath(beside, root).replace(os.sep, "/")
    return target


def include_violation(layer, target):
    """The reason `target`, included from a file of `layer`, breaks the direction, or None."""
    first = target.split("/", 1)[0]
    if first == "wx" and layer not in TOOLKIT_LAYERS:
        return "the window toolkit is for ui/ only"
    if first in LAYERS and "/" in target and LAYERS.index(first) > LAYERS.index(layer):
        return "%s/ lies above %s/" % (first, layer)
    return None


def violations(root):
    found = []
    for layer in LAYERS:
        folder = os.path.join(root, layer)
        for dirpath, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quoted, target = match.group(1) == '"', match.group(2)
                        reason = include_violation(layer, resolve(root, path, quoted, target))
                        if reason:
                            found.append("%s:%d: #include %s: %s" % (
                                os.path.relpath(path, root), number, target, reason))
    return found


class CheckerTest(unittest.TestCase):
    CASES = [
        # (file, line, offends)
        ("app/Job.cpp", '#include "ui/MainFrame.h"', True),
        ("app/Job.cpp", "#include <wx/app.h>", True),
        ("app/Job.h", '  #  include "wx/string.h"', True),
        ("olm/Reader.cpp", '#include "app/Model.h"', True),
        ("mime/Writer.cpp", '#include "app/Model.h"', True),
        ("platform/File.cpp", '#include "olm/Entry.h"', True),
        ("platform/File.cpp", '#include "mime/Body.h"', True),
        ("olm/Reader.cpp", '#include "mime/Body.h"', True),
        ("platform/sub/Deep.cpp", '#include "ui/Frame.h"', True),
        ("app/Job.cpp", '#include "app/MainFrameBase.h"', False),
        ("app/Job.cpp", '#include "mime/Body.h"', False),
        ("app/Job.cpp", '#include "olm/Entry.h"', False),
        ("app/Job.cpp", "#include <functional>", False),
        ("ui/Frame.cpp", "#include <wx/frame.h>", False),
        ("ui/Frame.cpp", '#include "app/MainFrameBase.h"', False),
        ("mime/Writer.cpp", '#include "olm/Records.h"', False),
        ("olm/Reader.cpp", '#include "platform/File.h"', False),
        ("olm/Reader.cpp", "#include <zlib.h>", False),
        ("olm/Reader.cpp", "#include <tinyxml.h>", False),
        ("app/Job.cpp", '// #include "ui/MainFrame.h" was here', False),
        ("app/notes.txt", '#include "ui/MainFrame.h"', False),
        ("tests/app/JobTest.cpp", '#include "ui/MainFrame.h"', False),
        # Names the compiler finds beside the including file.
        ("app/Job.cpp", '#include "../ui/MainFrame.h"', True),
        ("app/sub/Job.cpp", '#include "../../ui/MainFrame.h"', True),
        ("olm/Reader.cpp", '#include "./../app/Model.h"', True),
        ("app/Job.cpp", '#include "../olm/Entry.h"', False),
        ("ui/Frame.cpp", '#include "../app/Model.h"', False),
        ("app/Job.cpp", '#include "Model.h"', False),
        ("app/Job.cpp", "#include <../ui/MainFrame.h>", False),
    ]

    def test_same_name_beside_wins(self):
        # app/ui/Frame.h exists: "ui/Frame.h" from app/ names it, not the window layer's.
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "app", "ui"))
            open(os.path.join(root, "app", "ui", "Frame.h"), "w").close()
            with open(os.path.join(root, "app", "Job.cpp"), "w", encoding="utf-8") as source:
                source.write('#include "ui/Frame.h"\n#include <ui/Frame.h>\n')
            found = violations(root)
            self.assertEqual(len(found), 1, found)
            self.assertTrue(found[0].startswith("app/Job.cpp:2:"), found)

    def test_each_include(self):
        for relative, line, offends in self.CASES:
            with self.subTest(file=relative, line=line), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path))
                with open(path, "w", encoding="utf-8") as source:
                    source.write("// a file\n%s\nint x;\n" % line)
                found = violations(root)
                self.assertEqual(bool(found), offends, found)
                if offends:
                    self.assertTrue(found[0].startswith("%s:2:" % relative), found)


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(CheckerTest)
        return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = violations(argv[1])
    for line in found:
        print(line)
    if not found:
        print("layers: every include runs downwards (%s)" % " <- ".join(LAYERS))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
