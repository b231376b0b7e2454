#!/usr/bin/env python3
"""Launch to the end of the first frame, without the process's exit.

hyperfine times a run from exec to exit, so its figure for a one-frame script also holds what
the process costs to end (unmapping the GL driver, LLVM's code and the pages the frame touched).
This times the moment the first frame is over instead: the script ticks one frame and dumps,
the runner flushes that dump line at once, and the clock stops when the line arrives. The dump
of the menu's tree costs well under a millisecond. The runs of all the commands interleave, so
that a load on the machine falls on each of them alike.

    bench/first_frame.py [--runs N] GLOOP [GLOOP...]   (each binary's ../Resources)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(argv):
    start = time.monotonic_ns()
    with subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL) as run:
        line = run.stdout.readline()
        elapsed = time.monotonic_ns() - start
        run.stdout.read()
        code = run.wait()
    if code != 0 or not line.startswith(b"{"):
        sys.exit(f"first_frame.py: {' '.join(argv)} ended with {code} before its first dump")
    return elapsed / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("binaries", nargs="*", default=["build/app/gloop"])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "first.jsonl")
        with open(script, "w") as out:
            out.write('{"cmd":"tick","frames":1}\n{"cmd":"dump"}\n')
        commands = []
        for gloop in args.binaries:
            resources = os.path.join(os.path.dirname(os.path.dirname(gloop)), "Resources")
            for flags in ([], ["--render"]):
                argv = [gloop, "--headless", *flags, "--resources", resources, "--writable", work + "/",
                        "--script", script]
                commands.append((" ".join([gloop, *flags]), argv))
        times = {label: [] for label, _ in commands}
        for _ in range(3):  # warm the page cache and the driver's files
            for _, argv in commands:
                one_run(argv)
        for _ in range(args.runs):
            for label, argv in commands:
                times[label].append(one_run(argv))
    print(f"{'launch to the end of the first frame (ms)':<50} {'mean':>7} {'median':>7} {'fastest':>7}")
    for label, values in times.items():
        print(f"{label:<50} {statistics.mean(values):7.1f} {statistics.median(values):7.1f} "
              f"{min(values):7.1f}")


if __name__ == "__main__":
    main()
