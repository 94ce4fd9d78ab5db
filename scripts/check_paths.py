#!/usr/bin/env python3
"""Lists absolute paths in the tests, benchmarks and scripts that lead outside the checkout.

The suite must run on any machine from a fresh clone, so a test reads its fixtures through the
test data path and writes below a temporary folder. An absolute path in a string literal is an
offence when it names a folder of this machine outside the source tree and the build (its first
two components exist here, and they are no system folder), when it starts with a root where
checkouts and shared files are kept, or when it climbs out of the tree into a shared folder
beside it. Paths a test only passes around as values ("/home/user/...", "/opt/...") lead nowhere
on this machine and pass.

Usage: check_paths.py [source root]. Prints each offence and exits 1 when there is one.
"""
import os
import re
import sys

SCANNED = ("tests", "scripts", "bench", "cmake", "CMakeLists.txt")
# Fixtures, and the check's own test, whose small tree holds such paths on purpose.
SKIPPED = ("tests/data", "tests/scripts/check_paths_test.py")
SUFFIXES = (".cpp", ".h", ".py", ".sh", ".txt", ".cmake", ".R")
# Roots that hold checkouts and shared files on build machines, wherever the check runs.
FORBIDDEN_ROOTS = ("work", "farm")
# Folders of the system a test may name: devices, temporary files, installed tools.
SYSTEM = ("bin", "dev", "etc", "lib", "lib32", "lib64", "proc", "run", "sbin", "sys", "tmp", "usr", "var")

LITERAL = re.compile(r"""["'](/[A-Za-z0-9_.\-]+(?:/[^"'\s]*)?)["']?""")
CLIMB = re.compile(r"""\.\./(?:\.\./)*shared\b""")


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


def outside(path, root):
    parts = [p for p in path.split("/") if p]
    # A literal that starts with a climb is the tail of a joined path inside the tree.
    if not parts or parts[0] in SYSTEM or parts[0] in (".", ".."):
        return False
    if parts[0] in FORBIDDEN_ROOTS:
        return True
    real_root = os.path.realpath(root)
    head = os.path.realpath("/" + "/".join(parts[:2]))
    if head == real_root or head.startswith(real_root + "/") or real_root.startswith(head + "/"):
        return False
    return len(parts) >= 2 and os.path.exists(head)


def offences(root):
    found = []
    for path in sources(root):
        rel = os.path.relpath(path, root)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                for match in LITERAL.finditer(line):
                    if outside(match.group(1), root):
                        found.append(f"{rel}:{number}: {match.group(1)}")
                if CLIMB.search(line):
                    found.append(f"{rel}:{number}: a shared folder beside the tree")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = offences(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} path(s) outside the tree: read fixtures through the test data path")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
