#!/usr/bin/env python3
"""Counts the tests of one CTest run: prints "<tests> <failed>".

An entry of test suites ("<folder>/<suite>,<suite>...") runs their tests in one process and writes
their results to <results>/<folder>_<first suite>.xml; every other entry (seed replays, checks)
counts as one test. An entry whose process ended before writing its results counts as one failed
test.

usage: test_counts.py <results folder> <ctest log>
"""
import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def main(results: Path, log: Path) -> None:
    text = log.read_text(errors="replace")
    entries = [m.group(1) for m in re.finditer(r"^\s*\d+/\d+ Test\s+#\d+: (\S+)", text, re.M)]
    failed_entries = set(re.findall(r"^\s*\d+ - (\S+) \(", text, re.M))
    tests = failed = 0
    for name in entries:
        xml = results / (name.split(",")[0].replace("/", "_") + ".xml")
        if xml.exists():
            root = ElementTree.parse(xml).getroot()
            tests += int(root.get("tests", 0))
            failed += int(root.get("failures", 0)) + int(root.get("errors", 0))
            if name in failed_entries and int(root.get("failures", 0)) + int(root.get("errors", 0)) == 0:
                failed += 1  # passed its tests, then failed on leaving (a leak, an exit code)
        else:
            tests += 1
            failed += name in failed_entries
    print(tests, failed)


if __name__ == "__main__":
    main(Path(sys.argv[1]), Path(sys.argv[2]))
