#!/usr/bin/env python3
"""Instructions per call of the functions matching CALLEE, called from functions matching CALLER.

Usage: callgrind-calls.py CALLGRIND_OUT CALLEE_REGEX CALLER_REGEX
Prints: calls, inclusive instructions over those calls, and instructions per call.
Reads callgrind's own output format (call lines followed by their inclusive cost).
"""
import re
import sys


def main():
    path, callee, caller = sys.argv[1], re.compile(sys.argv[2]), re.compile(sys.argv[3])
    names = {}  # compressed name id -> name

    def name(text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), "?")

    fn = cfn = None
    calls = inclusive = 0
    pending = None  # call count of the call line just read
    with open(path) as f:
        for line in f:
            if line.startswith("fn="):
                fn = name(line[3:].rstrip("\n"))
            elif line.startswith("cfn="):
                cfn = name(line[4:].rstrip("\n"))
            elif line.startswith("calls="):
                pending = int(line[6:].split()[0])
            elif pending is not None:
                if callee.search(cfn or "") and caller.search(fn or "") and not callee.search(fn or ""):
                    calls += pending
                    inclusive += int(line.split()[1])
                pending = None
    print(f"{calls} {inclusive} {inclusive / calls if calls else 0:.0f}")


if __name__ == "__main__":
    main()
