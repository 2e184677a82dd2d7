#!/usr/bin/env python3
"""Whole-process race speed: simulated race seconds per CPU second of the real binary.

Runs `tolvex --headless --player ai` for a fixed stretch of simulated time with 8, 32 and 100
racers, and prints the speed-up over real time, the CPU cost per car per simulated second, and
that cost against the first size asked (1.00x all the way down is a flat cost per car). CPU time is the process's own (user + system), so a busy machine changes
the figures little; loading the scene is included, as a player's run includes it. With
--against, a second binary (an older build) runs the same races, alternating with the first,
so both sets of figures come from one run on one machine state.

The headless race runs on one thread, so it uses one core whether or not it is pinned. It is not
pinned unless --core says so: on a virtual machine a fixed core may share its physical core with
another guest, and core 0 of the build machine ran the same race 1.6x slower than the others.

    tools/racebench/racebench.py [--binary build/release/tolvex] [--against OLD_BINARY]
                                 [--scene Environment-1] [--seconds 120] [--cars 8,32,100]
                                 [--repeat 3] [--seeds 3] [--core N]

Each size runs the races of seeds 1..--seeds, each --repeat times, in rounds that run every size
once; the fastest run of a seed counts (its work is identical, so the spread is only the
machine's noise), and the figures are those of all the seeds' races together, since one race can
be luckier than another.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile


def cpu_seconds():
    u = resource.getrusage(resource.RUSAGE_CHILDREN)
    return u.ru_utime + u.ru_stime


def one_run(binary, scene, cars, seconds, seed, folder, core):
    report = os.path.join(folder, f"r{cars}.json")
    cmd = [binary, "--headless", "--scene", scene, "--player", "ai", "--set", "Race_Type=Circuit",
           "--set", "Race_Laps=3", "--set", f"Opponents_Count={cars}", "--seed", str(seed),
           "--max-seconds", str(seconds), "--profile", os.path.join(folder, f"p{cars}-{seed}.db"), "--report", report]
    if core is not None:
        cmd = ["taskset", "-c", str(core)] + cmd
    before = cpu_seconds()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    used = cpu_seconds() - before
    with open(report) as f:
        r = json.load(f)
    # The grid may hold fewer cars than asked for: the figures are per car that raced.
    return r["simulatedSeconds"], used, len(r.get("racers", []))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/release/tolvex")
    ap.add_argument("--against", help="an older binary to measure in the same run")
    ap.add_argument("--scene", default="Environment-1")
    ap.add_argument("--seconds", type=float, default=120)
    ap.add_argument("--cars", default="8,32,100")
    ap.add_argument("--repeat", type=int, default=3, help="runs per size; the fastest counts")
    ap.add_argument("--seeds", type=int, default=3, help="races per size, seeds 1..N")
    ap.add_argument("--core", type=int, help="pin every run to this core (with taskset)")
    args = ap.parse_args()

    binaries = [("this", args.binary)] + ([("against", args.against)] if args.against else [])
    print("| binary | cars asked | cars raced | simulated s | CPU s | x real time | CPU µs per car per simulated s | per car vs first size |")
    print("|---|---|---|---|---|---|---|---|")
    sizes = [int(c) for c in args.cars.split(",")]
    # Each round runs every size, seed and binary once, so that every figure's fastest run is
    # picked from the same stretch of the machine's ups and downs: a size measured only early
    # or only late would skew the last column.
    best = {}
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(args.repeat):
            for cars in sizes:
                for seed in range(1, args.seeds + 1):
                    for name, binary in binaries:
                        run = one_run(binary, args.scene, cars, args.seconds, seed, folder, args.core)
                        key = (name, cars, seed)
                        if key not in best or run[1] < best[key][1]:
                            best[key] = run
    # Each binary's cost per car at the first size asked, so that the last column reads how
    # far from flat the cost per car stays as the field grows.
    first = {}
    for cars in sizes:
        for name, binary in binaries:
            runs = [best[(name, cars, seed)] for seed in range(1, args.seeds + 1)]
            simulated, used, raced = sum(r[0] for r in runs), sum(r[1] for r in runs), runs[-1][2]
            per_car = 1e6 * used / simulated / max(1, raced)
            first.setdefault(name, per_car)
            print(f"| {binary} | {cars} | {raced} | {simulated:.0f} | {used:.2f} | {simulated / used:.0f} | "
                  f"{per_car:.0f} | {per_car / first[name]:.2f}x |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
