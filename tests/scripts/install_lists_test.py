#!/usr/bin/env python3
"""What scripts/run.sh and scripts/test.sh install, with the package tools replaced by recorders.

Running the program needs its own packages only; the judges and peers of the tests (R, the office
suite, ffmpeg, pandas...) come with the test run. Each script runs until its first build command,
which the recorder's cmake refuses, so nothing is built or installed.
"""
import os
import stat
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
JUDGES = {"r-base-core", "ffmpeg", "libreoffice-calc-nogui", "libreoffice-writer-nogui", "python3-pandas",
          "python3-scipy", "libgtest-dev"}
PROGRAM = {"qt6-base-dev", "cmake", "libsqlite3-dev", "unixodbc-dev"}

STUBS = {
    # every package counts as missing
    "dpkg-query": "exit 1",
    "apt-get": 'echo "$@" >> "$QB_TEST_RECORD"',
    "sudo": '"$@"',
    "ccache": 'echo 20.0G',
    "cmake": "exit 3",
}


def listed(name):
    """A package list of scripts/common.sh, as the shell reads it."""
    out = subprocess.run(["bash", "-c", f'source "{ROOT}/scripts/common.sh"; printf "%s\\n" "${{{name}[@]}}"'],
                         capture_output=True, text=True, check=True).stdout
    return set(out.split())


def installed(script, stubs):
    record = os.path.join(stubs, "record")
    open(record, "w").close()
    env = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"], QB_TEST_RECORD=record)
    subprocess.run(["bash", os.path.join(ROOT, "scripts", script)], env=env, capture_output=True, text=True,
                   stdin=subprocess.DEVNULL)
    packages = set()
    with open(record) as f:
        for line in f:
            words = line.split()
            if "install" in words:
                packages |= {w for w in words[words.index("install") + 1:] if not w.startswith("-")}
    return packages


def main():
    failures = []
    program, tests = listed("QB_PACKAGES"), listed("QB_TEST_PACKAGES")
    if program & tests:
        failures.append(f"in both lists: {sorted(program & tests)}")
    if JUDGES & program:
        failures.append(f"judges among the program's packages: {sorted(JUDGES & program)}")
    with tempfile.TemporaryDirectory() as stubs:
        for name, body in STUBS.items():
            path = os.path.join(stubs, name)
            with open(path, "w") as f:
                f.write("#!/usr/bin/env bash\n" + body + "\n")
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        run = installed("run.sh", stubs)
        test = installed("test.sh", stubs)
    if run != program:
        failures.append(f"run.sh: installs {sorted(run - program)} beyond the program's list, "
                        f"misses {sorted(program - run)}")
    if not PROGRAM <= run:
        failures.append(f"run.sh misses {sorted(PROGRAM - run)}")
    if run & JUDGES:
        failures.append(f"run.sh installs judges: {sorted(run & JUDGES)}")
    if test != program | tests or not JUDGES <= test:
        failures.append(f"test.sh: misses {sorted((program | tests | JUDGES) - test)}, "
                        f"adds {sorted(test - program - tests)}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
