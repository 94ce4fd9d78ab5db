#!/usr/bin/env python3
"""Lists absolute paths in the tests, benchmarks, scripts and CMake files that lead outside the
checkout.

The suite must run on any machine from a fresh clone, so a test reads its fixtures through the
test data path and writes below a temporary folder. An absolute path in a string literal is an
offence unless it lies in a folder every system has for itself (devices, temporary files,
installed tools), in the checkout or in the build. The answer depends on the text alone, never on
which folders the machine running the check happens to have. What is no absolute path passes: the
tail of a joined path ("/name.dbf" after a '+'), and a single name after a slash (an address of a
test server, a pattern).

Usage: check_paths.py [source root] [build folder]. Prints each offence and exits 1 when there is
one.
"""
import os
import re
import sys

SCANNED = ("tests", "scripts", "bench", "cmake", "CMakeLists.txt")
# Fixtures, and the check's own test, whose small tree holds such paths on purpose.
SKIPPED = ("tests/data", "tests/scripts/check_paths_test.py")
SUFFIXES = (".cpp", ".h", ".py", ".sh", ".txt", ".cmake", ".R")
# The system's own folders: the same names on every machine.
SYSTEM = ("bin", "boot", "dev", "etc", "lib", "lib32", "lib64", "libx32", "opt", "proc", "run", "sbin", "sys",
          "tmp", "usr", "var")

LITERAL = re.compile(r"""["'](/[A-Za-z0-9_.\-]+(?:/[^"'\s]*)?)["']?""")
# In a shell script or a CMake file a path needs no quotes: one that starts a word.
WORD = re.compile(r"""(?:^|(?<=[\s=(,]))(/[A-Za-z0-9_.\-]+/[^\s"'();]*)""")
UNQUOTED = (".sh", ".cmake", "CMakeLists.txt")
# What joins a literal to the text before it: C++ '+', '<<', '/', append(); in a shell, the
# quoted variable the literal's quote closes ("$folder"/name).
JOINED = re.compile(r"""(?:\+=?|<<|/|append\(|\+\s*(?:std::)?string\()\s*$|\$(?:\w+|\{[^}]*\}|\([^)]*\))$""")


def sources(root):
    for entry in SCANNED:
        top = os.path.join(root, entry)
        if os.path.isfile(top):
            yield top
            continue
        for folder, dirs, files in os.walk(top):
            rel = os.path.relpath(folder, root)
            dirs[:] = [d for d in dirs if os.path.join(rel, d) not in SKIPPED and not d.startswith("build")]
            for name in files:
                if (name.endswith(SUFFIXES) or name == "CMakeLists.txt") and os.path.join(rel, name) not in SKIPPED:
                    yield os.path.join(folder, name)


def inside(path, folder):
    return folder is not None and (path == folder or path.startswith(folder.rstrip("/") + "/"))


def outside(path, allowed):
    """Whether an absolute path names a place outside the system's folders and the allowed ones."""
    parts = [p for p in path.split("/") if p]
    if len(parts) < 2 or parts[0] in SYSTEM or ".." in parts[:1]:
        return False
    normal = os.path.normpath(path)
    return not any(inside(normal, folder) for folder in allowed)


def offences(root, build=None):
    allowed = [os.path.abspath(root), os.path.realpath(root)]
    if build:
        allowed += [os.path.abspath(build), os.path.realpath(build)]
    found = []
    for path in sources(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                paths = [m.group(1) for m in LITERAL.finditer(line) if not JOINED.search(line[: m.start()])]
                if path.endswith(UNQUOTED):
                    paths += [m.group(1) for m in WORD.finditer(line) if m.group(1) not in paths]
                found += [f"{rel}:{number}: {p}" for p in paths if outside(p, allowed)]
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[2] if len(sys.argv) > 2 else None
    found = offences(root, build)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} path(s) outside the tree: read fixtures through the test data path, "
              "write below a temporary folder")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
