#!/usr/bin/env python3
"""Writes assets/templates/hud/RaceHud.json, the race scene's heads-up display.

The HUD is about four hundred objects, most of them table cells; writing them by hand would
drift out of line the first time a column moved. Layout is in canvas units of a 1280x720
reference screen, origin at the top left, y down (see docs/scene-format.md, "UI").

Run: tools/hudtemplate/hudtemplate.py [output]  (default: the asset file)
"""
import json
import math
import os
import re
import sys

ROOT = "Race HUD"
ROWS = 12  # rows of each racer table: the most racers a race spawns

WHITE = [1, 1, 1, 1]
SHADOW = [0, 0, 0, 0.75]
PANEL = [0.04, 0.05, 0.07, 0.82]
BACKDROP = [0, 0, 0, 0.38]
DIM = [0, 0, 0, 0.55]
ACCENT = [1.0, 0.78, 0.15, 1]
BUTTON = [0.15, 0.42, 0.86, 1]
RED = [1.0, 0.22, 0.16, 1]


def rect(anchor_min, anchor_max=None, pivot=None, pos=(0, 0), size=(0, 0)):
    anchor_max = anchor_max if anchor_max is not None else anchor_min
    pivot = pivot if pivot is not None else anchor_min if anchor_max == anchor_min else [0.5, 0.5]
    return {"type": "UI.RectTransform", "fields": {
        "anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": list(pivot),
        "anchoredPosition": list(pos), "sizeDelta": list(size)}}


def stretch(inset=0):
    return rect([0, 0], [1, 1], [0.5, 0.5], (0, 0), (-2 * inset, -2 * inset))


def text(value="", size=20, align="MiddleLeft", color=WHITE, shadow=True, wrap=False):
    fields = {"text": value, "fontSize": size, "alignment": align, "color": color}
    if shadow:
        fields["shadowColor"] = SHADOW
    if wrap:
        fields["wrap"] = True
    return {"type": "UI.Text", "fields": fields}


def image(color, radius=0, raycast=False, outline=None, enabled=True, **extra):
    fields = {"color": color, "raycastTarget": raycast}
    if radius:
        fields["cornerRadius"] = radius
    if outline:
        fields["outlineWidth"], fields["outlineColor"] = outline
    fields.update(extra)
    c = {"type": "UI.Image", "fields": fields}
    if not enabled:
        c["enabled"] = False
    return c


def obj(name, *components, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = children
    return o


def action(method):
    return [{"target": ROOT, "component": "Tolvex.RaceUI", "method": method}]


def button(name, label, method, pos, size=(300, 64), anchor=(0.5, 0.5), font=28):
    return obj(name, rect(anchor, anchor, [0.5, 0.5], pos, size), image(BUTTON, radius=8, raycast=True),
               {"type": "UI.Button", "fields": {"normalColor": [0.85, 0.85, 0.85, 1], "highlightedColor": WHITE,
                                                 "pressedColor": [0.6, 0.6, 0.6, 1], "onClick": action(method)}},
               children=[obj("Label", stretch(), text(label, font, "MiddleCenter"))])


# --- racer tables -------------------------------------------------------------------------

CELLS = ["Position", "Name", "Vehicle", "Best Lap", "Total Time"]
CELL_FIELDS = ["position", "name", "vehicleName", "bestLapTime", "totalTime"]


def table_row(name, y, height, columns, font, shade):
    """A row stretched across its table; `columns` maps each cell to (x, width, alignment),
    a cell missing from it gets no room (it stays empty in that table)."""
    cells = []
    for cell in CELLS:
        x, w, align = columns.get(cell, (0, 0, "MiddleLeft"))
        cells.append(obj(cell, rect([0, 0], [0, 1], [0, 0.5], (x, 0), (w, 0)), text("", font, align)))
    comps = [rect([0, 0], [1, 0], [0.5, 0], (0, y), (0, height))]
    if shade:
        comps.append(image(shade, radius=4))
    return obj(name, *comps, children=cells)


def header(y, columns, labels, font=16):
    cells = []
    for cell, label in labels.items():
        x, w, align = columns[cell]
        cells.append(obj(label.title(), rect([0, 0], [0, 1], [0, 0.5], (x, 0), (w, 0)),
                         text(label, font, align, [0.75, 0.8, 0.9, 1], shadow=False)))
    return obj("Header", rect([0, 0], [1, 0], [0.5, 0], (0, y), (0, 24)), children=cells)


def row_refs(panel_path, prefix):
    return [{f: f"{panel_path}/{prefix} {k}/{c}" for f, c in zip(CELL_FIELDS, CELLS)} for k in range(1, ROWS + 1)]


def rows(prefix, top, step, height, columns, font):
    return [table_row(f"{prefix} {k}", top + (k - 1) * step, height, columns, font,
                      [1, 1, 1, 0.06] if k % 2 else [1, 1, 1, 0.02]) for k in range(1, ROWS + 1)]


# --- panels -------------------------------------------------------------------------------

GRID_COLUMNS = {"Position": (16, 60, "MiddleCenter"), "Name": (96, 380, "MiddleLeft"), "Vehicle": (490, 250, "MiddleLeft")}


def starting_grid_panel():
    children = [obj("Title", rect([0.5, 0], [0.5, 0], [0.5, 0], (0, 18), (700, 48)), text("STARTING GRID", 34, "MiddleCenter", ACCENT)),
                header(74, GRID_COLUMNS, {"Position": "POS", "Name": "DRIVER", "Vehicle": "CAR"})]
    children += rows("Grid Row", 100, 36, 32, GRID_COLUMNS, 21)
    return obj("Starting Grid Panel", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, 0), (780, 560)),
               image(PANEL, radius=12), children=children, active=False)


def race_panel():
    tl, tr = [0, 0], [1, 0]
    children = [
        obj("Position Backdrop", rect(tl, tl, tl, (16, 16), (300, 136)), image(BACKDROP, radius=10)),
        obj("Rank", rect(tl, tl, tl, (32, 20), (280, 80)), text("", 60, "MiddleLeft")),
        obj("Lap", rect(tl, tl, tl, (34, 100), (280, 44)), text("", 32, "MiddleLeft", ACCENT)),
        obj("Times Backdrop", rect(tr, tr, tr, (-16, 16), (330, 140)), image(BACKDROP, radius=10)),
        obj("Current Lap Time", rect(tr, tr, tr, (-30, 22), (300, 38)), text("", 28, "MiddleRight")),
        obj("Previous Lap Time", rect(tr, tr, tr, (-30, 62), (300, 28)), text("", 21, "MiddleRight", [0.85, 0.88, 0.95, 1])),
        obj("Best Lap Time", rect(tr, tr, tr, (-30, 90), (300, 28)), text("", 21, "MiddleRight", [0.55, 1.0, 0.6, 1])),
        obj("Total Time", rect(tr, tr, tr, (-30, 118), (300, 28)), text("", 21, "MiddleRight", [0.85, 0.88, 0.95, 1])),
        obj("Minimap Frame", rect(tr, tr, tr, (-16, 168), (210, 210)),
            image([0, 0, 0, 0.55], radius=8, outline=(2, [1, 1, 1, 0.8])),
            children=[obj("Minimap", stretch(5), image(WHITE, texture={"renderTexture": "Minimap", "width": 256, "height": 256}))]),
        obj("Standings", rect(tl, tl, tl, (16, 168), (260, ROWS * 30)), children=[
            obj(f"Standing {k}", rect([0, 0], [1, 0], [0.5, 0], (0, (k - 1) * 30), (0, 27)), image(BACKDROP, radius=4), children=[
                obj(c, rect([0, 0], [0, 1], [0, 0.5], *{"Position": ((4, 0), (36, 0)), "Name": ((46, 0), (208, 0))}.get(c, ((0, 0), (0, 0)))),
                    text("", 19, "MiddleCenter" if c == "Position" else "MiddleLeft"))
                for c in CELLS]) for k in range(1, ROWS + 1)]),
        obj("Countdown", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, -70), (700, 220)), text("", 160, "MiddleCenter", ACCENT)),
        obj("Race Info", rect([0.5, 0], [0.5, 0], [0.5, 0], (0, 96), (820, 50)), text("", 32, "MiddleCenter")),
        obj("Finished Text", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, -120), (900, 110)), text("", 76, "MiddleCenter", ACCENT)),
        obj("Wrong Way Sign", rect([0.5, 0], [0.5, 0], [0.5, 0], (0, 160), (480, 86)), image([0.75, 0.04, 0.04, 0.55], radius=12, enabled=False)),
        obj("Wrong Way", rect([0.5, 0], [0.5, 0], [0.5, 0], (0, 160), (480, 86)), text("", 56, "MiddleCenter", [1, 0.92, 0.9, 1]),
            {"type": "Tolvex.TextAlpha"}),
        dashboard(),
        obj("Pause Button", rect([0.5, 0], [0.5, 0], [0.5, 0], (0, 16), (60, 60)), image([0, 0, 0, 0.45], radius=30, raycast=True),
            {"type": "UI.Button", "fields": {"normalColor": [0.85, 0.85, 0.85, 1], "highlightedColor": WHITE,
                                              "pressedColor": [0.5, 0.5, 0.5, 1], "onClick": action("PauseResume")}},
            children=[obj("Label", stretch(), text("II", 26, "MiddleCenter"))]),
        mobile_controls(),
    ]
    return obj("Race Panel", children=children)


# The HUD turns the needle to 20 - 240 * 0.85 * speed / 220 degrees (z, counter-clockwise on
# screen) from pointing left: 20 at a standstill, -220 at the stop.
def needle_angle(speed):
    return 20 - 240 * 0.85 * speed / 220


def dial_marks():
    """Ticks every 25 km/h up to the needle's stop, labelled every 50."""
    marks = []
    for speed in range(0, 251, 25):
        z = needle_angle(speed)
        major = speed % 50 == 0
        length = 14 if major else 8
        # The pivot (the dial's centre) lies outside the tick, 100 units to its right.
        tick = obj(f"Tick {speed}", rect([0.5, 0.5], [0.5, 0.5], [100 / length, 0.5], (0, 0), (length, 3 if major else 2)),
                   image([1, 1, 1, 0.9 if major else 0.5]))
        tick["rotation"] = [0, 0, round(z, 3)]
        marks.append(tick)
        if major:
            a = math.radians(z)
            at = (round(-72 * math.cos(a), 2), round(72 * math.sin(a), 2))
            marks.append(obj(f"Mark {speed}", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], at, (44, 20)),
                             text(str(speed), 14, "MiddleCenter", [0.85, 0.88, 0.95, 1], shadow=False)))
    return marks


def dashboard():
    br = [1, 1]
    centre = [0.5, 0.5]
    return obj("Dashboard", rect(br, br, br, (-24, -64), (250, 250)), children=[
        obj("Dial Face", stretch(), image([0.02, 0.03, 0.05, 0.72], radius=125, outline=(3, [1, 1, 1, 0.85]))),
        *dial_marks(),
        # Points left at rest; the HUD turns it by the speed.
        obj("Needle", rect(centre, centre, [1, 0.5], (0, 0), (100, 6)), image([1, 0.3, 0.1, 1], radius=3)),
        obj("Needle Hub", rect(centre, centre, centre, (0, 0), (18, 18)), image([0.9, 0.9, 0.9, 1], radius=9)),
        obj("Gear Box", rect(centre, centre, centre, (0, -30), (46, 46)), image([0.02, 0.03, 0.05, 0.85], radius=10,
                                                                              outline=(2, [1, 1, 1, 0.3]))),
        obj("Gear", rect(centre, centre, centre, (0, -30), (46, 46)), text("", 34, "MiddleCenter", ACCENT)),
        obj("Speed", rect(centre, centre, centre, (0, 80), (180, 38)), text("", 30, "MiddleCenter")),
        obj("Nitro Label", rect([0, 1], [0, 1], [0, 0], (6, 10), (70, 22)), text("NITRO", 16, "MiddleLeft", [0.6, 0.8, 1, 1])),
        obj("Nitro Track", rect([0, 1], [1, 1], [0.5, 0], (34, 14), (-82, 14)), image([1, 1, 1, 0.15], radius=7)),
        obj("Nitro Bar", rect([0, 1], [1, 1], [0.5, 0], (34, 14), (-82, 14)), image([0.25, 0.65, 1, 1], fillAmount=0.0)),
    ])


def pad(name, action_name, label, pos, size, anchor):
    return obj(name, rect(anchor, anchor, anchor, pos, size), image([1, 1, 1, 0.18], radius=16, raycast=True, outline=(2, [1, 1, 1, 0.5])),
               {"type": "Tolvex.UIButton", "fields": {"buttonAction": action_name}},
               children=[obj("Label", stretch(), text(label, 22, "MiddleCenter"))])


def mobile_controls():
    bl, br, tc = [0, 1], [1, 1], [0.5, 0]
    pedals = [pad("Accelerate", "Accelerate", "GAS", (-290, -24), (120, 160), br),
              pad("Brake", "Brake", "BRAKE", (-420, -24), (120, 120), br),
              pad("Nitro", "Nitro", "NOS", (-290, -196), (120, 80), br),
              pad("Handbrake", "Handbrake", "HAND", (-420, -156), (120, 80), br),
              pad("Respawn", "Respawn", "RESET", (-160, 16), (110, 48), tc),
              pad("Camera", "SwitchCamera", "CAM", (160, 16), (110, 48), tc)]
    steer = [pad("Steer Left", "SteerLeft", "<", (24, -24), (130, 130), bl),
             pad("Steer Right", "SteerRight", ">", (170, -24), (130, 130), bl)]
    return obj("Mobile Controls",
               {"type": "Tolvex.MobileControlManager",
                "fields": {"touchPanel": f"{ROOT}/Race Panel/Mobile Controls/Touch Panel",
                           "tiltPanel": f"{ROOT}/Race Panel/Mobile Controls/Tilt Panel"}},
               children=[obj("Touch Panel", children=steer + pedals, active=False),
                         obj("Tilt Panel", children=[dict(p) for p in pedals], active=False)])


def pause_panel():
    return obj("Pause Panel", stretch(), image(DIM), active=False, children=[
        obj("Box", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, 0), (440, 400)), image(PANEL, radius=14)),
        obj("Title", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, -130), (400, 70)), text("Paused", 52, "MiddleCenter")),
        button("Resume Button", "Resume", "PauseResume", (0, -30)),
        button("Restart Button", "Restart", "Restart", (0, 50)),
        button("Exit Button", "Exit", "Exit", (0, 130)),
    ])


def fail_panel():
    return obj("Fail Race Panel", stretch(), image(DIM), active=False, children=[
        obj("Box", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, 0), (640, 360)), image(PANEL, radius=14)),
        obj("Title", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, -110), (600, 80)), text("", 56, "MiddleCenter", RED)),
        obj("Reason", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, -10), (560, 90)), text("", 24, "MiddleCenter", wrap=True)),
        button("Restart Button", "Restart", "Restart", (-130, 110), (220, 60)),
        button("Exit Button", "Exit", "Exit", (130, 110), (220, 60)),
    ])


RESULT_COLUMNS = {"Position": (10, 50, "MiddleCenter"), "Name": (70, 300, "MiddleLeft"), "Vehicle": (380, 150, "MiddleLeft"),
                  "Best Lap": (540, 120, "MiddleRight"), "Total Time": (670, 120, "MiddleRight")}


def complete_panel():
    top = [0.5, 0]
    results = obj("Race Results Panel", rect([0, 0], [1, 0], [0.5, 0], (0, 76), (-40, 28 + ROWS * 30)), active=False,
                  children=[header(0, RESULT_COLUMNS, {"Position": "POS", "Name": "DRIVER", "Vehicle": "CAR",
                                                       "Best Lap": "BEST LAP", "Total Time": "TOTAL"})]
                  + rows("Result Row", 28, 30, 27, RESULT_COLUMNS, 19))
    medal = lambda name, color: obj(name, rect(top, top, top, (250, 110), (64, 64)), image(color, radius=32, outline=(3, WHITE)), active=False)
    drift = obj("Drift Results Panel", stretch(), children=[
        obj("Total Points", rect(top, top, top, (-60, 110), (520, 60)), text("", 40, "MiddleCenter", ACCENT)),
        obj("Race Time", rect(top, top, top, (0, 190), (600, 40)), text("", 28, "MiddleCenter")),
        obj("Best Drift", rect(top, top, top, (0, 240), (600, 40)), text("", 28, "MiddleCenter")),
        obj("Longest Drift", rect(top, top, top, (0, 290), (600, 40)), text("", 28, "MiddleCenter")),
        medal("Gold", [1, 0.8, 0.2, 1]), medal("Silver", [0.78, 0.8, 0.85, 1]), medal("Bronze", [0.8, 0.5, 0.25, 1]),
    ])
    return obj("Race Complete Panel", stretch(), image([0, 0, 0, 0.45]), active=False, children=[
        obj("Box", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], (0, 0), (860, 680)), image(PANEL, radius=14), children=[
            obj("Title", rect(top, top, top, (0, 14), (800, 54)), text("RACE COMPLETE", 40, "MiddleCenter", ACCENT)),
            results, drift,
            obj("Reward", rect(top, top, top, (0, 494), (800, 30)), text("", 24, "MiddleCenter", [0.55, 1, 0.6, 1])),
            obj("Vehicle Unlock", rect(top, top, top, (0, 526), (800, 28)), text("", 21, "MiddleCenter")),
            obj("Track Unlock", rect(top, top, top, (0, 556), (800, 28)), text("", 21, "MiddleCenter")),
            button("Restart Button", "Restart", "Restart", (-130, 300), (220, 56)),
            button("Exit Button", "Exit", "Exit", (130, 300), (220, 56)),
        ]),
    ])


def replay_panel():
    bottom = [0.5, 1]
    return obj("Replay Panel", active=False, children=[
        obj("Replay Label", rect([0, 0], [0, 0], [0, 0], (24, 20), (200, 44)), text("REPLAY", 34, "MiddleLeft", RED)),
        obj("Progress Track", rect(bottom, bottom, bottom, (0, -36), (640, 14)), image([1, 1, 1, 0.2], radius=7)),
        obj("Progress", rect(bottom, bottom, bottom, (0, -36), (640, 14)), image([1, 0.3, 0.2, 1], fillAmount=0.0)),
    ])


def race_ui_fields():
    complete = f"{ROOT}/Race Complete Panel/Box"
    drift = f"{complete}/Drift Results Panel"
    race = f"{ROOT}/Race Panel"
    return {
        "startingGridPanel": f"{ROOT}/Starting Grid Panel",
        "startingGrid": row_refs(f"{ROOT}/Starting Grid Panel", "Grid Row"),
        "racePanel": race,
        "pausePanel": f"{ROOT}/Pause Panel",
        "racingUI": {
            "rank": f"{race}/Rank", "lap": f"{race}/Lap", "currentLapTime": f"{race}/Current Lap Time",
            "previousLapTime": f"{race}/Previous Lap Time", "bestLapTime": f"{race}/Best Lap Time",
            "totalTime": f"{race}/Total Time", "countdown": f"{race}/Countdown", "raceInfo": f"{race}/Race Info",
            "finishedText": f"{race}/Finished Text", "inRaceStandings": row_refs(f"{race}/Standings", "Standing"),
            "wrongwayText": f"{race}/Wrong Way", "wrongwayImage": f"{race}/Wrong Way Sign"},
        "vehicleUI": {"currentSpeed": f"{race}/Dashboard/Speed", "currentGear": f"{race}/Dashboard/Gear",
                      "nitroBar": f"{race}/Dashboard/Nitro Bar", "needle": f"{race}/Dashboard/Needle"},
        "failRacePanel": f"{ROOT}/Fail Race Panel",
        "failTitle": f"{ROOT}/Fail Race Panel/Title",
        "failReason": f"{ROOT}/Fail Race Panel/Reason",
        "raceCompletePanel": f"{ROOT}/Race Complete Panel",
        "raceResultsPanel": f"{complete}/Race Results Panel",
        "raceResults": row_refs(f"{complete}/Race Results Panel", "Result Row"),
        "driftResultsPanel": drift,
        "driftResults": {"totalPoints": f"{drift}/Total Points", "driftRaceTime": f"{drift}/Race Time",
                         "bestDrift": f"{drift}/Best Drift", "longestDrift": f"{drift}/Longest Drift",
                         "gold": f"{drift}/Gold", "silver": f"{drift}/Silver", "bronze": f"{drift}/Bronze"},
        "rewardTexts": {"rewardCurrency": f"{complete}/Reward", "rewardVehicle": f"{complete}/Vehicle Unlock",
                        "rewardTrack": f"{complete}/Track Unlock"},
        "replayPanel": f"{ROOT}/Replay Panel",
        "progressBar": f"{ROOT}/Replay Panel/Progress",
        "screenFade": f"{ROOT}/Screen Fade",
        "menuScene": "Menu",
    }


def hud():
    return {"template": True, "root": obj(ROOT,
        {"type": "UI.Canvas", "fields": {"referenceResolution": [1280, 720], "screenMatchMode": "Expand"}},
        {"type": "Tolvex.RaceUI", "fields": race_ui_fields()},
        children=[starting_grid_panel(), race_panel(), pause_panel(), fail_panel(), complete_panel(), replay_panel(),
                  # Last, so that it covers everything; transparent until a fade starts.
                  obj("Screen Fade", stretch(), image([0, 0, 0, 0]))])}


def compact(dumped):
    """Short lists of plain values on one line, so that a rectangle reads as four lines."""
    return re.sub(r"\[\s*([^\[\]{}]*?)\s*\]", lambda m: "[" + re.sub(r"\s*\n\s*", " ", m.group(1)) + "]", dumped)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "templates", "hud", "RaceHud.json")
    with open(out, "w", encoding="utf-8") as f:
        f.write(compact(json.dumps(hud(), indent=1)) + "\n")


if __name__ == "__main__":
    main()
