#!/usr/bin/env python3
"""Whole-race figures of the computer drivers: every environment, every difficulty, many seeds.

Runs `tolvex --headless --player ai` races in parallel and prints one table row per environment
and difficulty: how many racers finished, respawns per racer per lap, the longest slow spell,
the mean lap time, overtakes (places gained, counted from the ranking every frame, per race),
and the winner of each seed; then the same per difficulty over all environments.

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
    ap.add_argument("--envs", default="1-10", help="environments, e.g. 1-10 or 3,9")
    args = ap.parse_args()

    difficulties = ["Easy", "Meduim", "Hard"]
    envs = []
    for part in args.envs.split(","):
        lo, _, hi = part.partition("-")
        envs += range(int(lo), int(hi or lo) + 1)
    jobs = [(e, d, s) for e in envs for d in difficulties for s in range(1, args.seeds + 1)]
    with tempfile.TemporaryDirectory() as folder, ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda j: (j, run(args.binary, *j, args.laps, args.opponents, folder)), jobs))

    print("| env | difficulty | finished | respawns/racer/lap | longest slow s | mean lap s | overtakes/race | winners by seed | errors |")
    print("|---|---|---|---|---|---|---|---|---|")
    summary = {d: {"racers": 0, "finished": 0, "respawns": 0, "slow": 0.0, "laps": []} for d in difficulties}
    lap_by = {}
    for e in envs:
        for d in difficulties:
            runs = [(js, r) for (je, jd, js), r in results if je == e and jd == d]
            racers = [x for _, r in runs for x in r.get("racers", [])]
            finished = sum(1 for x in racers if x["finishedRace"])
            respawn_count = sum(x["respawns"] for x in racers)
            respawns = respawn_count / max(1, len(racers) * args.laps)
            slow = max((x.get("longestSlowSeconds", 0.0) for x in racers), default=0.0)
            laps = [x["totalRaceSeconds"] / args.laps for x in racers if x["finishedRace"]]
            overtakes = sum(x.get("overtakes", 0) for x in racers) / max(1, len(runs))
            winners = [r["racers"][0]["name"].split()[0] for _, r in sorted(runs, key=lambda p: p[0]) if r.get("racers")]
            errors = sum(1 for _, r in runs for l in r.get("log", []) if l["level"] != "information")
            mean_lap = statistics.mean(laps) if laps else None
            lap_by[(e, d)] = mean_lap
            t = summary[d]
            t["racers"] += len(racers)
            t["finished"] += finished
            t["respawns"] += respawn_count
            t["slow"] = max(t["slow"], slow)
            t["laps"] += laps
            lap_text = f"{mean_lap:.1f}" if mean_lap else "-"
            print(f"| {e} | {d} | {finished}/{len(racers)} | {respawns:.3f} | {slow:.1f} | {lap_text} | {overtakes:.1f} | "
                  f"{len(set(winners))}: {' '.join(winners)} | {errors} |")
    print()
    print("| difficulty | finished | respawns/racer/lap | longest slow s | mean lap s (all environments) |")
    print("|---|---|---|---|---|")
    for d in difficulties:
        t = summary[d]
        lap_text = f"{statistics.mean(t['laps']):.1f}" if t["laps"] else "-"
        print(f"| {d} | {t['finished']}/{t['racers']} | {t['respawns'] / max(1, t['racers'] * args.laps):.3f} | "
              f"{t['slow']:.1f} | {lap_text} |")
    ordered = sum(1 for e in envs
                  if None not in (lap_by[(e, "Hard")], lap_by[(e, "Meduim")], lap_by[(e, "Easy")])
                  and lap_by[(e, "Hard")] < lap_by[(e, "Meduim")] < lap_by[(e, "Easy")])
    print(f"\nenvironments where Hard laps < Meduim < Easy: {ordered}/{len(envs)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
