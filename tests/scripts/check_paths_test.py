#!/usr/bin/env python3
"""scripts/check_paths.py on a small source tree.

Each line of the tree's files either leads outside the tree (a root where checkouts and shared
files are kept, a climb into a shared folder beside it) or is a value, a system folder or the tail
of a joined path; the check must name exactly the lines of the first kind.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_paths.py")

FILES = {
    "tests/stats/test_Reference.cpp": """\
std::ifstream in("/work/shared/data/nist-strd/" + name);   // outside
std::ifstream farm("/farm/sets/Norris.txt");                // outside
std::ifstream kept(qbtest::DataPath("chart/series/nist-strd/" + name));
EXPECT_EQ(ProposedCommonDirectory("/opt/quellbrook/bin/"), "/home/someone/.local/share/CommonFilesORU");
const std::string examples = root + "/../../examples/survey.ini";
std::ifstream devices("/proc/self/status");
""",
    "scripts/run_sets.sh": """\
cp ../shared/data/*.txt "$build"/                          # outside
cp "$root/tests/data/x.txt" /tmp/x.txt
""",
    "tests/data/fixture.ini": "Path=/work/shared/in-a-fixture-is-data\n",
}

EXPECTED = {"tests/stats/test_Reference.cpp:1", "tests/stats/test_Reference.cpp:2", "scripts/run_sets.sh:1"}


def main():
    with tempfile.TemporaryDirectory() as tree:
        for rel, text in FILES.items():
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        run = subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)
        named = {":".join(line.split(":")[:2]) for line in run.stdout.splitlines() if line.count(":") >= 2}
        failures = []
        if run.returncode != 1:
            failures.append(f"exit code {run.returncode}, expected 1")
        if named != EXPECTED:
            failures.append(f"missed {sorted(EXPECTED - named)}, named wrongly {sorted(named - EXPECTED)}")
        for failure in failures:
            print(failure)
        if failures:
            print(run.stdout)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
