#!/usr/bin/env python3
"""Summarises a start-up trace (bench/startup_trace_recorder.cpp) as a table.

Input: lines "<ms since process creation>\t<step>"; a run starts at "created".
A step that occurs more than once in a run is numbered (#2, #3, ...) in its
order. Output: per step, in the order of the first run, the median time since
the process was created and the median time since the step before it.

    startup-trace-table.py TRACE_FILE
"""
import statistics
import sys


def runs_of(lines):
    """The runs of the trace, each a list of (step, milliseconds)."""
    runs, run = [], None
    for line in lines:
        parts = line.rstrip("\n").split("\t", 1)
        if len(parts) != 2:
            continue
        ms, step = float(parts[0]), parts[1]
        if step == "created":
            run = []
            runs.append(run)
        if run is None:
            continue
        seen = sum(1 for name, _ in run if name == step or name.startswith(step + " #"))
        run.append((step if seen == 0 else f"{step} #{seen + 1}", ms))
    return runs


def main():
    with open(sys.argv[1], encoding="utf-8") as trace:
        runs = runs_of(trace)
    if not runs:
        sys.exit("no runs in the trace")
    order = [step for step, _ in runs[0]]
    at = {step: [] for step in order}
    since = {step: [] for step in order}
    for run in runs:
        previous = None
        for step, ms in run:
            if step in at:
                at[step].append(ms)
                since[step].append(ms - previous if previous is not None else 0.0)
            previous = ms
    print(f"{len(runs)} runs, medians in ms")
    print()
    print("| step | since creation | since the step before |")
    print("|---|---:|---:|")
    for step in order:
        print(f"| {step} | {statistics.median(at[step]):.1f} | {statistics.median(since[step]):.1f} |")


if __name__ == "__main__":
    main()
