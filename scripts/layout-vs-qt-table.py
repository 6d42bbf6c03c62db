#!/usr/bin/env python3
"""Pairs the rounds of scripts/bench-layout-vs-qt.sh and prints Markdown tables.

Usage: layout-vs-qt-table.py DIR ROUNDS, where DIR holds ours-R.json and
qt-R.json (Google Benchmark's JSON output) for R = 1..ROUNDS.

Rows are compared per item on CPU time (one thread each); passes on wall
time, since ours may use two workers, and on the CPU time all threads used. Each figure is the median over the
rounds; the ratio is the median of ours over the median of Qt, and the
spread is the lowest and highest ratio of a single round.
"""
import json
import statistics
import sys


def load(path):
    """Benchmark name -> its one iteration record."""
    with open(path) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}


def per_item_ns(record, n):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[record["time_unit"]]
    return record["cpu_time"] * scale / n


def wall_us(record):
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[record["time_unit"]]
    return record["real_time"] * scale


def cpu_us(record):
    scale = {"ns": 1e-3, "us": 1, "ms": 1e3, "s": 1e6}[record["time_unit"]]
    return record["cpu_time"] * scale


def main():
    folder, rounds = sys.argv[1], int(sys.argv[2])
    ours = [load(f"{folder}/ours-{r}.json") for r in range(1, rounds + 1)]
    qt = [load(f"{folder}/qt-{r}.json") for r in range(1, rounds + 1)]

    # (case, unit, value of ours in a round, value of Qt in a round)
    cases = []
    for n in (10, 100, 1000, 10000):
        name = f"BM_labelEditRow/{n}"
        cases.append((f"row of {n:,}, per item", "ns",
                      lambda o, name=name, n=n: per_item_ns(o[name], n),
                      lambda q, name=name, n=n: per_item_ns(q[name], n)))
    for workers in (1, 2):
        cases.append((f"form pass, cold, ours on {workers} worker{'s' if workers > 1 else ''}", "µs",
                      lambda o, w=workers: wall_us(o[f"BM_labelEditForm_cold/{w}/real_time"]),
                      lambda q: wall_us(q["BM_labelEditForm_cold/real_time"])))

    print(f"\nOurs against Qt 5, medians of {rounds} alternating rounds\n")
    print("| case | ours | Qt | ours/Qt | spread of the rounds' ratios |")
    print("|------|-----:|---:|--------:|------------------------------|")
    for label, unit, ours_value, qt_value in cases:
        o = [ours_value(r) for r in ours]
        q = [qt_value(r) for r in qt]
        ratios = [a / b for a, b in zip(o, q)]
        print(f"| {label} | {statistics.median(o):.1f} {unit} | {statistics.median(q):.1f} {unit} "
              f"| {statistics.median(o) / statistics.median(q):.2f}× | {min(ratios):.2f}–{max(ratios):.2f}× |")
    print("\nCPU time per form pass (ours: all threads of the process; Qt: its one thread)\n")
    print("| case | ours | Qt | ours/Qt |")
    print("|------|-----:|---:|--------:|")
    qt_cpu = statistics.median(cpu_us(r["BM_labelEditForm_cold/real_time"]) for r in qt)
    for workers in (1, 2):
        ours_cpu = statistics.median(r[f"BM_labelEditForm_cold/{workers}/real_time"]["cpu_us"] for r in ours)
        print(f"| form pass, cold, ours on {workers} worker{'s' if workers > 1 else ''} | {ours_cpu:.1f} µs "
              f"| {qt_cpu:.1f} µs | {ours_cpu / qt_cpu:.2f}× |")
    warm = statistics.median(wall_us(r["BM_labelEditForm_warm/real_time"]) for r in qt)
    print(f"\nQt's warm form pass (hints cached), for reference: {warm:.1f} µs")

    print("\nTwo workers against one (ours), wall time per pass\n")
    print("| tree | 1 worker | 2 workers | speed-up | spread of the rounds' speed-ups |")
    print("|------|---------:|----------:|---------:|---------------------------------|")
    for label, name in (("label-and-line-edit form", "BM_labelEditForm_cold"),
                        ("form of the earlier benchmark", "BM_layoutTree_form"),
                        ("random tree", "BM_layoutTree_random")):
        one = [wall_us(r[f"{name}/1/real_time"]) for r in ours]
        two = [wall_us(r[f"{name}/2/real_time"]) for r in ours]
        speedups = [a / b for a, b in zip(one, two)]
        print(f"| {label} | {statistics.median(one):.1f} µs | {statistics.median(two):.1f} µs "
              f"| {statistics.median(one) / statistics.median(two):.2f}× "
              f"| {min(speedups):.2f}–{max(speedups):.2f}× |")

    print("\nTwo workers against one (ours), alternating pass by pass in one benchmark, "
          "with the performer's share gauge: medians of the rounds\n")
    print("| tree | 1 worker | 2 workers | speed-up | spread of the rounds' speed-ups |")
    print("|------|---------:|----------:|---------:|---------------------------------|")
    for label, name in (("label-and-line-edit form", "labelEditForm"), ("form of the earlier benchmark", "form"),
                        ("random tree", "random"), ("one row of 1,000", "row1000"),
                        ("one row of 10,000", "row10000")):
        records = [r[f"BM_twoWorkersVsOne/{name}/0/manual_time"] for r in ours]
        one = [r["one_us"] for r in records]
        two = [r["two_us"] for r in records]
        speedups = [r["speedup"] for r in records]
        print(f"| {label} | {statistics.median(one):.1f} µs | {statistics.median(two):.1f} µs "
              f"| {statistics.median(one) / statistics.median(two):.2f}× "
              f"| {min(speedups):.2f}–{max(speedups):.2f}× |")


if __name__ == "__main__":
    main()
