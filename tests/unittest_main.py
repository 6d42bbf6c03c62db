"""Runs Python unittest modules for ctest, as tests/test_main.cpp runs a
GoogleTest program: a failure ends with 1; skips only of tests that
tests/allowed-skips.txt allows end with the skip code (ctest shows the entry
as skipped); any other skip, or no test at all, fails.

    python3 unittest_main.py SKIP_CODE MODULE...   (from the modules' folder)
"""

import os
import sys
import unittest
from pathlib import Path

ALLOWED_SKIPS = Path(__file__).resolve().parent / "allowed-skips.txt"


def allowed_skips():
    """The test names of the allow-list: the first word of each line that is neither empty nor a comment."""
    names = set()
    for line in ALLOWED_SKIPS.read_text(encoding="utf-8").splitlines():
        words = line.split()
        if words and not words[0].startswith("#"):
            names.add(words[0])
    return names


def main(argv):
    skip_code, modules = int(argv[1]), argv[2:]
    sys.path.insert(0, os.getcwd())  # as python3 -m unittest: the modules come from the working folder
    suite = unittest.defaultTestLoader.loadTestsFromNames(modules)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stderr).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.testsRun == 0:
        print(f"FAILED: {' '.join(modules)} holds no test", file=sys.stderr)
        return 1
    if not result.skipped:
        return 0
    allowed = allowed_skips()
    # A skip inside a subTest counts as its test's.
    skipped = {getattr(test, "test_case", test).id() for test, _ in result.skipped}
    unexpected = sorted(skipped - allowed)
    for name in unexpected:
        print(f"FAILED: {name} was skipped and tests/allowed-skips.txt does not allow it", file=sys.stderr)
    return 1 if unexpected else skip_code


if __name__ == "__main__":
    sys.exit(main(sys.argv))
