#!/usr/bin/env python3
"""Runs the frame-budget benchmarks once and writes their table into docs/PERFORMANCE.md.

Every benchmark that reports a `share_of_budget` counter (its cost divided by its budget: below 1 is within
budget) becomes one row. The table names the machine it was measured on and its load when the run started;
it sits in docs/PERFORMANCE.md between the two marker lines below.

Usage: bench-table.py [BUILD_DIR] [--print] [--jobs=N] [--first-core=K]
BUILD_DIR defaults to build; --print leaves the file alone; --jobs=N runs N programs at a time, each pinned to
cores of its own (taskset), on a machine with at least 3 N idle cores, from core K on (default 0).
Needs an X display for the window benchmarks (run under xvfb-run).
"""

import concurrent.futures
import json
import os
import queue
import platform
import subprocess
import sys
import tempfile

START = "<!-- frame budgets: written by scripts/bench-table.py -->"
END = "<!-- end of frame budgets -->"

# The programs whose benchmarks carry a frame or start-up budget, in the table's order.
PROGRAMS = [
    "SpectrogramBench", "SpectrumWaveformBench", "StereoViewsBench", "MetersBench", "BackgroundsBench",
    "DrawerBench", "AnalysisWindowsBench", "InstanceCostBench", "EditorCpuBench", "GraphPanelBench",
    "FilterGraphBench", "PanelsBench", "NavigationBarsBench", "TopBarBench", "ProductStateHistoryBench",
    "UserManualIdleBench",
]


# Only the benchmarks that carry a budget, where a program also holds long ones without (regular expressions).
FILTERS = {"BackgroundsBench": "fullRenderAtTick(Scale2)?/[0-9]+/960/"}


def machine():
    model = platform.processor() or "x86-64"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as handle:
            for line in handle:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    load = os.getloadavg()[0]
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}; load average {load:.1f} at the start"


def run(program, cores=None):
    name = os.path.basename(program)
    filters = [f"--benchmark_filter={FILTERS[name]}"] if name in FILTERS else []
    pinning = ["taskset", "-c", cores] if cores else []
    # The report goes to a file of its own: some programs show their figures through a reporter of their own.
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "report.json")
        result = subprocess.run(pinning + [program, f"--benchmark_out={out}", "--benchmark_out_format=json",
                                           "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"]
                                + filters, capture_output=True, text=True, check=False)
        if result.returncode != 0:
            sys.stderr.write(f"{program} failed:\n{result.stderr}\n")
            return []
        try:
            with open(out, encoding="utf-8") as handle:
                report = json.load(handle)
        except (OSError, json.JSONDecodeError) as error:
            sys.stderr.write(f"{program}: no readable report ({error})\n")
            return []
    rows = []
    for bench in report.get("benchmarks", []):
        if bench.get("aggregate_name", "median") != "median" or "share_of_budget" not in bench:
            continue
        name = bench.get("run_name", bench["name"])
        label = bench.get("label", "")
        cpu_ms = bench["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench.get("time_unit", "ns")]
        rows.append((os.path.basename(program), name + (f" ({label})" if label else ""), cpu_ms,
                     bench["share_of_budget"]))
    return rows


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    jobs = max([int(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--jobs=")] or [1])
    first = max([int(a.split("=", 1)[1]) for a in sys.argv[1:] if a.startswith("--first-core=")] or [0])
    build = args[0] if args else "build"
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    how = f"; {jobs} programs at a time, each on three cores of its own" if jobs > 1 else ""
    lines = [START, "", f"Measured on {machine()}{how}.", "",
             "| program | benchmark | CPU per run | share of budget |", "| --- | --- | --- | --- |"]
    programs = [os.path.join(build, "bench", name) for name in PROGRAMS]
    programs = [p for p in programs if os.path.exists(p)]
    if jobs > 1:
        # Each running program holds three cores of its own: its paint thread, and the audio and worker threads
        # of the programs that have them, never share a core with another program.
        free = queue.Queue()
        for job in range(jobs):
            free.put(f"{first + 3 * job}-{first + 3 * job + 2}")

        def pinned(program):
            cores = free.get()
            try:
                return run(program, cores)
            finally:
                free.put(cores)

        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(pinned, programs))
    else:
        results = [run(program) for program in programs]
    for rows in results:
        for prog, bench, cpu_ms, share in rows:
            mark = "" if share <= 1.0 else " (over)"
            lines.append(f"| {prog} | `{bench}` | {cpu_ms:.3f} ms | {share:.2f}{mark} |")
    lines += ["", END]
    table = "\n".join(lines)
    if "--print" in sys.argv:
        print(table)
        return
    readme = os.path.join(root, "docs", "PERFORMANCE.md")
    with open(readme, encoding="utf-8") as handle:
        text = handle.read()
    if START not in text or END not in text:
        sys.exit("docs/PERFORMANCE.md has no frame-budget markers")
    head, rest = text.split(START, 1)
    _, tail = rest.split(END, 1)
    with open(readme, "w", encoding="utf-8") as handle:
        handle.write(head + table + tail)


if __name__ == "__main__":
    main()
