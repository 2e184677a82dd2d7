#!/usr/bin/env bash
# Pictures of a race as a player sees it, taken in a virtual X display: the countdown, the chase
# view in mid-race, the bonnet (first-person) view and the results. Each picture is its own run
# of the game on a fresh profile, with the computer driving the player's car.
#
#   tools/screenshots/shoot.sh [OUT_FOLDER] [SCENE]      (default: /tmp/tolvex-shots Environment-1)
#
# Needs a release build (scripts/build release) and xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-/tmp/tolvex-shots}
scene=${2:-Environment-1}
size=${SIZE:-1280x720}
binary=${TOLVEX:-$root/build/release/tolvex}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Two presses of the camera key: chase, then fixed, then the first-person view.
cat >"$work/first-person.json" <<'JSON'
{"events": [
  {"t": 20.0, "key": "V", "down": true}, {"t": 20.1, "key": "V", "down": false},
  {"t": 20.5, "key": "V", "down": true}, {"t": 20.6, "key": "V", "down": false}
]}
JSON

# NAME SECONDS [extra options...]
shot() {
    local name=$1 at=$2
    shift 2
    local home="$work/$name"
    mkdir -p "$home"
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home" \
        SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 ${size}x24" \
        "$binary" --scene "$scene" --player ai --set Race_Type=Circuit --set Race_Laps=1 \
        --set Opponents_Count=8 --seed 7 --screenshot "$out/$name.png" --screenshot-at "$at" \
        --max-seconds "$(awk -v t="$at" 'BEGIN { print t + 0.5 }')" "$@" >"$home/run.txt" 2>&1 || {
        echo "$name: the run failed:" >&2
        cat "$home/run.txt" >&2
        return 1
    }
    echo "$out/$name.png"
}

shot countdown 4.5 &
shot chase 28 &
shot first-person 28 --input-script "$work/first-person.json" &
shot results "${RESULTS_AT:-120}" &
wait
