#!/usr/bin/env python3
"""scripts/check_paths.py on a small source tree.

Each line either names a place outside the tree, the build and the system's own folders, or is a
system folder, a place in the tree or the build, the tail of a joined path or a single name after a
slash; the check must name exactly the lines of the first kind. The outside places are made up,
so the answer cannot come from the folders of the machine that runs the test.
"""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_paths.py")

# (file, line, whether the check names it); {tree} and {build} stand for the tree and the build.
LINES = [
    ("tests/stats/test_Reference.cpp", 'std::ifstream in("/qb-made-up-root/shared/data/" + name);', True),
    ("tests/stats/test_Reference.cpp", "std::ifstream other('/Another-Made-Up/sets/Norris.txt');", True),
    ("tests/stats/test_Reference.cpp", 'ScopedEnv home("HOME", "/home/someone");', True),
    ("tests/stats/test_Reference.cpp", 'ui.Push(Directory("/mnt/share/common"));', True),
    ("tests/stats/test_Reference.cpp", 'std::ifstream kept(qbtest::DataPath("chart/series/nist-strd/" + name));', False),
    ("tests/stats/test_Reference.cpp", 'EXPECT_EQ(ProposedCommonDirectory("/opt/quellbrook/bin/"), "/var/home/x");', False),
    ("tests/stats/test_Reference.cpp", 'const std::string examples = root + "/../../examples/survey.ini";', False),
    ("tests/stats/test_Reference.cpp", 'const std::string script = TestDataRoot() + std::string("/qb-made-up/a.py");', False),
    ("tests/stats/test_Reference.cpp", 'std::ifstream devices("/proc/self/status");', False),
    ("tests/stats/test_Reference.cpp", 'server.Url("/small");', False),
    ("tests/stats/test_Reference.cpp", 'std::ifstream here("{tree}/tests/data/x.txt");', False),
    ("tests/stats/test_Reference.cpp", 'std::ifstream built("{build}/bin/quellbrook");', False),
    ("scripts/run_sets.sh", 'cp "/qb-made-up-root/data/set.txt" "$build"/', True),
    ("scripts/run_sets.sh", 'cp "$root/tests/data/x.txt" /tmp/x.txt', False),
    ("scripts/run_sets.sh", 'for f in "$cases"/def_*.ini; do :; done', False),
    ("scripts/run_sets.sh", "cp /qb-made-up-root/data/set.txt .", True),
    ("scripts/run_sets.sh", "exec /usr/bin/python3 - < /dev/null", False),
    ("cmake/Paths.cmake", 'set(QB_DATA "/qb-made-up-root/data")', True),
    ("cmake/Paths.cmake", "include(/qb-made-up-root/cmake/More.cmake)", True),
    ("cmake/Paths.cmake", "set(QB_FONTS /usr/share/fonts/truetype/dseg)", False),
    ("cmake/Paths.cmake", "file(GLOB pictures ${QB_ROOT}/resources/editor/*.png)", False),
    ("bench/bench_x.cpp", 'WriteFile(folder + "/values.bin", bytes);', False),
    ("tests/data/fixture.ini", "Path=/qb-made-up-root/in-a-fixture-is-data", False),
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tree, tempfile.TemporaryDirectory() as build:
        texts, expected = {}, set()
        for rel, line, named in LINES:
            texts.setdefault(rel, []).append(line.replace("{tree}", tree).replace("{build}", build))
            if named:
                expected.add(f"{rel}:{len(texts[rel])}")
        for rel, lines in texts.items():
            path = os.path.join(tree, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
        run = subprocess.run([sys.executable, CHECK, tree, build], capture_output=True, text=True)
        named = {":".join(line.split(":")[:2]) for line in run.stdout.splitlines() if line.count(":") >= 2}
        if run.returncode != 1:
            failures.append(f"exit code {run.returncode}, expected 1")
        if named != expected:
            failures.append(f"missed {sorted(expected - named)}, named wrongly {sorted(named - expected)}")

        # Without the offending lines the same tree passes.
        for rel, lines in texts.items():
            kept = [text for text, (r, _, bad) in zip(lines, [x for x in LINES if x[0] == rel]) if not bad]
            with open(os.path.join(tree, rel), "w") as f:
                f.write("\n".join(kept) + "\n")
        clean = subprocess.run([sys.executable, CHECK, tree, build], capture_output=True, text=True)
        if clean.returncode != 0:
            failures.append(f"the tree without offences: exit code {clean.returncode}\n{clean.stdout}")
    for failure in failures:
        print(failure)
    if failures:
        print(run.stdout)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
