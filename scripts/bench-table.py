#!/usr/bin/env python3
"""Runs the frame-budget benchmarks once and writes their table into the README.

Every benchmark that reports a `share_of_budget` counter (its cost divided by its budget: below 1 is within
budget) becomes one row. The table names the machine it was measured on and its load when the run started;
it sits in README.md between the two marker lines below.

Usage: bench-table.py [BUILD_DIR] [--print]   (BUILD_DIR defaults to build; --print leaves the README alone)
Needs an X display for the window benchmarks (run under xvfb-run).
"""

import json
import os
import platform
import subprocess
import sys

START = "<!-- frame budgets: written by scripts/bench-table.py -->"
END = "<!-- end of frame budgets -->"

# The programs whose benchmarks carry a frame or start-up budget, in the README's order.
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


def run(program):
    name = os.path.basename(program)
    filters = [f"--benchmark_filter={FILTERS[name]}"] if name in FILTERS else []
    result = subprocess.run([program, "--benchmark_format=json", "--benchmark_repetitions=3",
                             "--benchmark_report_aggregates_only=true"] + filters,
                            capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.stderr.write(f"{program} failed:\n{result.stderr}\n")
        return []
    # A program may print lines of its own before the report: the report is the JSON object from the first "{".
    start = result.stdout.find("{")
    try:
        report = json.loads(result.stdout[start:]) if start >= 0 else {}
    except json.JSONDecodeError as error:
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
    build = args[0] if args else "build"
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    lines = [START, "", f"Measured on {machine()}.", "",
             "| program | benchmark | CPU per run | share of budget |", "| --- | --- | --- | --- |"]
    for name in PROGRAMS:
        program = os.path.join(build, "bench", name)
        if not os.path.exists(program):
            continue
        for prog, bench, cpu_ms, share in run(program):
            mark = "" if share <= 1.0 else " (over)"
            lines.append(f"| {prog} | `{bench}` | {cpu_ms:.3f} ms | {share:.2f}{mark} |")
    lines += ["", END]
    table = "\n".join(lines)
    if "--print" in sys.argv:
        print(table)
        return
    readme = os.path.join(root, "README.md")
    with open(readme, encoding="utf-8") as handle:
        text = handle.read()
    if START not in text or END not in text:
        sys.exit("README.md has no frame-budget markers")
    head, rest = text.split(START, 1)
    _, tail = rest.split(END, 1)
    with open(readme, "w", encoding="utf-8") as handle:
        handle.write(head + table + tail)


if __name__ == "__main__":
    main()
