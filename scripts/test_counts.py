#!/usr/bin/env python3
"""Counts the tests of one CTest run: prints "<tests> <failed>".

An entry of test suites ("<folder>/<suite>,<suite>...") runs their tests in one process and writes
their results to <results>/<folder>_<first suite>.xml; every other entry (seed replays, checks)
counts as one test. An entry whose process ended before writing its results counts as one failed
test. The failures are also told on standard error, briefly, after the run: a CI report that shows
only the head and tail of a long log still names them.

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
    digest = []
    for name in entries:
        xml = results / (name.split(",")[0].replace("/", "_") + ".xml")
        if xml.exists():
            root = ElementTree.parse(xml).getroot()
            tests += int(root.get("tests", 0))
            failed += int(root.get("failures", 0)) + int(root.get("errors", 0))
            if name in failed_entries and int(root.get("failures", 0)) + int(root.get("errors", 0)) == 0:
                failed += 1  # passed its tests, then failed on leaving (a leak, an exit code)
                digest += EntryTail(text, name)
            for case in root.iter("testcase"):
                for failure in list(case.iter("failure")) + list(case.iter("error")):
                    lines = (failure.get("message") or failure.text or "").splitlines()
                    digest.append(f"FAILED {case.get('classname')}.{case.get('name')}:")
                    # Its head says what failed, its tail what a child process reported.
                    shown = lines if len(lines) <= 30 else lines[:10] + ["..."] + lines[-19:]
                    digest += ["  " + line[:300] for line in shown]
        else:
            tests += 1
            failed += name in failed_entries
            if name in failed_entries:
                digest += EntryTail(text, name)
    print(tests, failed)
    if digest:
        print("\n".join(["failures of this run:"] + digest[:400]), file=sys.stderr)


def EntryTail(text: str, name: str) -> list:
    """The last lines CTest printed of an entry that failed without a failed test in its results."""
    marker = re.search(r"^\s*\d+/\d+ Test\s+#\d+: " + re.escape(name) + r" .*$", text, re.M)
    if not marker:
        return [f"FAILED {name} (no output found)"]
    following = text[marker.end():].splitlines()
    end = next((i for i, line in enumerate(following) if re.match(r"^\s*\d+/\d+ Test\s+#\d+: ", line)), len(following))
    body = [line for line in following[:end] if "This plugin does not support" not in line]
    return [f"FAILED {name}, its last lines:"] + ["  " + line[:300] for line in body[-30:]]


if __name__ == "__main__":
    main(Path(sys.argv[1]), Path(sys.argv[2]))
