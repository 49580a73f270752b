#!/usr/bin/env python3
"""Checks that the source folders depend on each other in one direction only.

The layers, lowest first: platform, olm, mime, app, ui. A file may include headers of its own
folder and of the folders below it, never of one above; only ui/ may include the window toolkit
(wx/). Prints each offending include and exits 1 when there is one.

The operating system is reached through platform/ alone: a header of the system's own calls
(<unistd.h>, <fcntl.h>, <dlfcn.h>, <malloc.h>, <sys/...>, and the others of SYSTEM_HEADERS) is
included only by platform/ files. The C and C++ standard headers (<cstdio>, <ctime>, <thread>...)
and the libraries the program is built on (<zlib.h>, <tinyxml.h>, <unicode/...>) are no such
headers and may be included anywhere, save <filesystem>. The same holds for the calls of the standard
headers that reach the system themselves (FORBIDDEN_CALLS: the clock's zone rules, the
environment, the shell, the file system's walk through std::filesystem): they are named only in
platform/ files; elsewhere the check finds them in the code, its comments and text literals left
out. The toolkit below wx (GTK, GDK, GLib, WebKitGTK, X11) is
called by ui/ only through TOOLKIT_LOOKUP_FILE, which looks its entry points up at run time: that
file alone may include <dlfcn.h> outside platform/, and the toolkit's own headers.

    check_layers.py SOURCE_DIR        check the tree
    check_layers.py --self-test       check the checker on small trees of its own
"""

import contextlib
import io
import os
import re
import sys
import tempfile
import unittest

LAYERS = ["platform", "olm", "mime", "app", "ui"]
TOOLKIT_LAYERS = {"ui"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Headers of the operating system's calls (POSIX, Linux, glibc): for platform/ only.
SYSTEM_HEADERS = {
    "dirent.h", "dlfcn.h", "execinfo.h", "fcntl.h", "fnmatch.h", "ftw.h", "glob.h", "grp.h",
    "ifaddrs.h", "libgen.h", "link.h", "malloc.h", "mntent.h", "netdb.h", "poll.h", "pthread.h",
    "pwd.h", "sched.h", "semaphore.h", "signal.h", "spawn.h", "syslog.h", "termios.h", "unistd.h",
    "iconv.h", "utime.h", "wordexp.h",
}
SYSTEM_HEADER_FOLDERS = ("sys/", "arpa/", "asm/", "linux/", "net/", "netinet/")
# Standard headers whose every use is a system service: for platform/ only.
SYSTEM_STANDARD_HEADERS = {"filesystem", "experimental/filesystem"}
# Calls of the standard headers that reach the operating system (the zone rules, the environment,
# the shell): for platform/ only. A name counts where it is called, bare or as std::name or ::name,
# not as a member (x.name(), p->name()) nor as another scope's (Foo::name()).
FORBIDDEN_CALLS = (
    "localtime", "localtime_r", "gmtime", "gmtime_r", "timegm", "timelocal", "mktime", "tzset",
    "getenv", "secure_getenv", "setenv", "unsetenv", "putenv", "clearenv", "system", "popen",
    "pclose",
)
CALL = re.compile(r"(?P<scope>(?:\b\w+)?::\s*|\.\s*|->\s*)?\b(?P<name>%s)\s*\("
                  % "|".join(FORBIDDEN_CALLS))
# The file system's walk and look-ups of the C++ library, in any spelling of its namespace.
FILESYSTEM = re.compile(r"\bstd\s*::\s*(?:experimental\s*::\s*)?filesystem\b")
# Headers of the toolkit below wx (GTK and the libraries it stands on, WebKitGTK, X11).
TOOLKIT_HEADERS = {"glib.h", "glib-object.h", "cairo.h", "gtk/gtk.h", "gdk/gdk.h"}
TOOLKIT_HEADER_FOLDERS = (
    "gtk/", "gdk/", "gdk-pixbuf/", "glib/", "gio/", "gobject/", "webkit2/", "webkit/", "jsc/",
    "JavaScriptCore/", "libsoup/", "pango/", "cairo/", "atk/", "X11/",
)
# The one ui/ file that reaches the toolkit below wx: it looks the entry points up by name.
TOOLKIT_LOOKUP_FILE = "ui/GtkCalls.cpp"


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


def is_system_header(target):
    return target in SYSTEM_HEADERS or target.startswith(SYSTEM_HEADER_FOLDERS)


def is_toolkit_header(target):
    return target in TOOLKIT_HEADERS or target.startswith(TOOLKIT_HEADER_FOLDERS)


def code_lines(text):
    """The lines of a C or C++ source with its comments and its string and character literals
    blanked out (a literal keeps its quotes), so that only code is left to search; the line
    count stays."""
    out = []
    i, n = 0, len(text)
    raw = re.compile(r'R"([^()\\\s]{0,16})\(')
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
        elif c == "R" and raw.match(text, i) and (i == 0 or not (text[i - 1].isalnum()
                                                                 or text[i - 1] == "_")):
            match = raw.match(text, i)
            close = ")" + match.group(1) + '"'
            end = text.find(close, match.end())
            end = n if end < 0 else end + len(close)
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out).split("\n")


def call_violations(layer, line):
    """The reasons the code of `line` (comments and literals out) of a file of `layer` calls the
    system outside platform/."""
    if layer == "platform":
        return []
    found = []
    for match in CALL.finditer(line):
        scope = (match.group("scope") or "").replace(" ", "")
        if scope in ("", "::", "std::"):
            found.append("%s(): system calls are made through platform/ only"
                         % match.group("name"))
    if FILESYSTEM.search(line):
        found.append("std::filesystem: the file system is reached through platform/ only")
    return found


def include_violation(layer, target, relative=None):
    """The reason `target`, included from a file of `layer` (at `relative` from the root), breaks
    the direction, or None."""
    first = target.split("/", 1)[0]
    if first == "wx" and layer not in TOOLKIT_LAYERS:
        return "the window toolkit is for ui/ only"
    if is_toolkit_header(target) and relative != TOOLKIT_LOOKUP_FILE:
        return "the toolkit below wx is reached through %s only" % TOOLKIT_LOOKUP_FILE
    if target in SYSTEM_STANDARD_HEADERS and layer != "platform":
        return "the file system is reached through platform/ only"
    if is_system_header(target) and layer != "platform":
        if target == "dlfcn.h" and relative == TOOLKIT_LOOKUP_FILE:
            return None
        return "system calls are made through platform/ only"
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
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                for number, line in enumerate(text.split("\n"), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quoted, target = match.group(1) == '"', match.group(2)
                    reason = include_violation(layer, resolve(root, path, quoted, target),
                                               relative)
                    if reason:
                        found.append("%s:%d: #include %s: %s" % (
                            relative, number, target, reason))
                for number, line in enumerate(code_lines(text), 1):
                    if INCLUDE.match(line):
                        continue
                    for reason in call_violations(layer, line):
                        found.append("%s:%d: %s" % (relative, number, reason))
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
        # The operating system's calls: platform/ only.
        ("platform/File.cpp", "#include <unistd.h>", False),
        ("platform/File.cpp", "#include <sys/stat.h>", False),
        ("platform/sub/Deep.cpp", "#include <dlfcn.h>", False),
        ("app/Job.cpp", "#include <unistd.h>", True),
        ("app/Job.cpp", "#include <sys/stat.h>", True),
        ("app/Job.h", "#include <fcntl.h>", True),
        ("olm/Reader.cpp", "#include <malloc.h>", True),
        ("mime/Writer.cpp", "#include <dirent.h>", True),
        ("ui/Frame.cpp", "#include <dlfcn.h>", True),
        ("ui/Frame.cpp", "#include <pwd.h>", True),
        ("ui/Frame.cpp", "#include <poll.h>", True),
        ("ui/Frame.cpp", "#include <signal.h>", True),
        ("app/Job.cpp", " # include <netinet/in.h>", True),
        ("app/Job.cpp", '#include "unistd.h"', True),
        # Standard headers and the libraries the program is built on are no system calls.
        ("app/Job.cpp", "#include <cstdio>", False),
        ("app/Job.cpp", "#include <ctime>", False),
        ("app/Job.cpp", "#include <thread>", False),
        ("mime/Writer.cpp", "#include <unicode/utf16.h>", False),
        ("app/Job.cpp", "#include <sysinfo.h>", False),
        # The toolkit below wx: through the look-up file only, which alone may look names up.
        ("ui/GtkCalls.cpp", "#include <dlfcn.h>", False),
        ("ui/GtkCalls.cpp", "#include <gtk/gtk.h>", False),
        ("ui/GtkCalls.cpp", "#include <unistd.h>", True),
        ("ui/Frame.cpp", "#include <gtk/gtk.h>", True),
        ("ui/Frame.cpp", "#include <glib.h>", True),
        ("ui/Frame.cpp", "#include <webkit2/webkit2.h>", True),
        ("ui/Frame.cpp", "#include <X11/Xlib.h>", True),
        ("app/Job.cpp", "#include <gdk/gdk.h>", True),
        ("app/GtkCalls.cpp", "#include <dlfcn.h>", True),
        # No file outside platform/ is let off, whatever calls it makes.
        ("app/ViewerMessagePage.cpp", "#include <sys/mman.h>", True),
        ("app/ViewerMessagePage.cpp", "#include <dlfcn.h>", True),
        ("app/SingleInstanceGuard.cpp", "#include <sys/socket.h>", True),
        ("app/FrameController.cpp", "#include <unistd.h>", True),
        ("app/SnapshotCommands.cpp", "#include <fcntl.h>", True),
    ]

    # (file, text, offends): calls of the standard headers that reach the system.
    CALL_CASES = [
        ("app/Job.cpp", 'const char* v = std::getenv("TMPDIR");', True),
        ("app/Job.cpp", 'if (getenv ("HOME")) {}', True),
        ("ui/App.cpp", 'const char* v = ::getenv("X");', True),
        ("mime/Date.cpp", "std::time_t t = std::mktime(&tm);", True),
        ("mime/Date.cpp", "localtime_r(&t, &tm);", True),
        ("mime/Date.cpp", "gmtime_r(&t, &tm);", True),
        ("mime/Date.cpp", "const auto s = timegm(&tm);", True),
        ("olm/Reader.cpp", "std::tm* tm = std::localtime(&t);", True),
        ("olm/Reader.cpp", "std::tm* tm = gmtime(&t);", True),
        ("app/Job.cpp", 'setenv("TZ", "UTC", 1);', True),
        ("app/Job.cpp", 'std::system("ls");', True),
        ("app/Job.cpp", 'FILE* f = popen("ls", "r");', True),
        ("ui/Dialog.cpp", "#include <filesystem>", True),
        ("ui/Dialog.cpp", "namespace fs = std::filesystem;", True),
        ("ui/Dialog.cpp", "for (auto& e : std::filesystem::directory_iterator(p)) {}", True),
        ("app/Job.cpp", "int n = 0; /* a\nb */ std::getenv(\"X\");", True),
        # In platform/ all of them are the point.
        ("platform/Environment.cpp", 'const char* v = std::getenv(name);', False),
        ("platform/DateTime.cpp", "localtime_r(&t, &tm);", False),
        ("platform/sub/Walk.cpp", "#include <filesystem>", False),
        ("platform/sub/Walk.cpp", "namespace fs = std::filesystem;", False),
        # Comments, literals, members and names of other scopes are no such calls.
        ("app/Job.cpp", "// getenv(\"HOME\") was read here", False),
        ("app/Job.cpp", "/* mktime(&tm) */ int x = 0;", False),
        ("app/Job.cpp", 'const char* help = "call system(\\"ls\\") or getenv(\\"X\\")";', False),
        ("app/Job.cpp", 'const char* js = R"js(system("x"); getenv("y"))js";', False),
        ("app/Job.cpp", "const char c = '('; int system_ = 0;", False),
        ("app/Job.cpp", "runner.system(); frame->popen(); Shell::system();", False),
        ("app/Job.cpp", "const auto v = EnvironmentValue(\"TMPDIR\");", False),
        ("app/Job.cpp", "int mysystem(int); int getenv_count = 0;", False),
        ("app/Job.cpp", "// a system call per member (the system)", False),
        ("tests/app/JobTest.cpp", 'std::getenv("TZ");', False),
        ("bench/main.cpp", 'std::system("true");', False),
    ]

    @staticmethod
    def violations_of_line(relative, line):
        """What the check finds in a tree of one file at `relative` whose second line is `line`."""
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as source:
                source.write("// a file\n%s\nint x;\n" % line)
            return violations(root)

    def test_each_call(self):
        for relative, text, offends in self.CALL_CASES:
            with self.subTest(file=relative, text=text):
                found = self.violations_of_line(relative, text)
                self.assertEqual(bool(found), offends, found)
                if offends:
                    self.assertTrue(found[0].startswith("%s:" % relative), found)

    def test_call_line_is_named(self):
        # The line named is the call's own, also after a comment over several lines.
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "app"))
            with open(os.path.join(root, "app", "Job.cpp"), "w", encoding="utf-8") as source:
                source.write('/* one\n two\n */\nconst char* s = "a\\"b";\n'
                             'const char* v = std::getenv("X");\n')
            self.assertEqual(violations(root),
                             ["app/Job.cpp:5: getenv(): system calls are made through "
                              "platform/ only"])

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
            with self.subTest(file=relative, line=line):
                found = self.violations_of_line(relative, line)
                self.assertEqual(bool(found), offends, found)
                if offends:
                    self.assertTrue(found[0].startswith("%s:2:" % relative), found)

    def test_planted_include_fails_the_run(self):
        # What ctest sees: a tree with one offending include makes the check exit 1 and name it.
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "app"))
            with open(os.path.join(root, "app", "Job.cpp"), "w", encoding="utf-8") as source:
                source.write("#include <string>\n#include <unistd.h>\n")
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(main(["check_layers.py", root]), 1)
            self.assertIn("app/Job.cpp:2: #include unistd.h", output.getvalue())
            os.remove(os.path.join(root, "app", "Job.cpp"))
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(main(["check_layers.py", root]), 0)

    def test_planted_call_fails_the_run(self):
        # The same for a call: outside platform/ the run fails and names it; the very same file
        # in platform/ passes.
        with tempfile.TemporaryDirectory() as root:
            for folder in ("app", "platform"):
                os.makedirs(os.path.join(root, folder))
            planted = os.path.join(root, "app", "Clock.cpp")
            with open(planted, "w", encoding="utf-8") as source:
                source.write("#include <ctime>\nlong f(std::tm* tm) { return std::mktime(tm); }\n")
            output = io.StringIO()
            with contextlib.redirect_stdout(output):
                self.assertEqual(main(["check_layers.py", root]), 1)
            self.assertIn("app/Clock.cpp:2: mktime()", output.getvalue())
            os.rename(planted, os.path.join(root, "platform", "Clock.cpp"))
            with contextlib.redirect_stdout(io.StringIO()):
                self.assertEqual(main(["check_layers.py", root]), 0)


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
        print("layers: every include runs downwards (%s); system calls only in platform/"
              % " <- ".join(LAYERS))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
