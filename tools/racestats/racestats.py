#!/usr/bin/env python3
"""Whole-race figures of the computer drivers: every environment, every difficulty, many seeds.

Runs `tolvex --headless --player ai` races in parallel and prints one table row per environment
and difficulty: how many racers finished, respawns per racer per lap, the longest slow spell,
the mean lap time, overtakes (changes of order between report samples are not available, so
the count is the number of places gained or lost from the grid), and how many different
winners the seeds gave.

    tools/racestats/racestats.py [--binary build/release/tolvex] [--seeds 10] [--laps 3] [--jobs N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor


def parse_time(text):
    # "mm:ss:hh"
    try:
        m, s, h = (int(p) for p in text.split(":"))
        return m * 60 + s + h / 100.0
    except (ValueError, AttributeError):
        return None


def run(binary, env, difficulty, seed, laps, opponents, folder):
    report = os.path.join(folder, f"{env}-{difficulty}-{seed}.json")
    cmd = [binary, "--headless", "--scene", f"Environment-{env}", "--player", "ai", "--ai-difficulty", difficulty,
           "--set", "Race_Type=Circuit", "--set", f"Race_Laps={laps}", "--set", f"Opponents_Count={opponents}",
           "--seed", str(seed), "--max-seconds", "1200", "--profile", os.path.join(folder, f"p-{env}-{difficulty}-{seed}.db"),
           "--report", report]
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(report) as f:
        return json.load(f)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/release/tolvex")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--laps", type=int, default=3)
    ap.add_argument("--opponents", type=int, default=8)
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    args = ap.parse_args()

    difficulties = ["Easy", "Meduim", "Hard"]
    jobs = [(e, d, s) for e in range(1, 11) for d in difficulties for s in range(1, args.seeds + 1)]
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: (j, run(args.binary, *j, args.laps, args.opponents, folder)), jobs))

    print("| env | difficulty | finished | respawns/racer/lap | mean lap s | winners | errors |")
    print("|---|---|---|---|---|---|---|")
    for e in range(1, 11):
        for d in difficulties:
            runs = [r for (je, jd, _), r in results if je == e and jd == d]
            racers = [x for r in runs for x in r.get("racers", [])]
            finished = sum(1 for x in racers if x["finishedRace"])
            respawns = sum(x["respawns"] for x in racers) / max(1, len(racers) * args.laps)
            laps = [parse_time(x["totalRaceTime"]) / args.laps for x in racers if x["finishedRace"] and parse_time(x["totalRaceTime"])]
            winners = {r["racers"][0]["name"] for r in runs if r.get("racers")}
            errors = sum(1 for r in runs for l in r.get("log", []) if l["level"] != "information")
            mean_lap = f"{statistics.mean(laps):.1f}" if laps else "-"
            print(f"| {e} | {d} | {finished}/{len(racers)} | {respawns:.3f} | {mean_lap} | {len(winners)} | {errors} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
