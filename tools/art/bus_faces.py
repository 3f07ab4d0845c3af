"""The BUS's faces: the surface at each window size (from its hand-placed rows) and
the options bay.

The BUS look draws no knob scale, no button body and no housing: the surface
carries them, and the captions of the character, SWEET and METER VIEW keys.
"""

import face as fc
import materials as mt
import parts
import typography as ty
from geometry import (BUS_CHARACTER_CAPTIONS, BUS_COMPARE_BUTTONS, BUS_COMPARE_STATE, BUS_COMPARE_STATUS,
                      BUS_KNOB_CENTRES, BUS_METER_INSETS, BUS_OPTIONS, BUS_ROWS, BUS_VALUE_BOX_BIG,
                      DESIGN_WIDTH, KNOB_PICTURE_FRACTION, WINDOW_SIZES)
from knobs import BODY_RADIUS

# Scales over the parameters' ranges: tick count, ticks between legends, legends.
BUS_SCALES = [
    (11, 2, ["0", "20", "40", "60", "80", "100"]),   # BUS DRIVE 0..100 %
    (11, 5, ["0", "50", "100"]),                     # CONSOLE LOAD 0..100 %
    (13, 4, ["0", "50", "100", "150"]),              # IRON 0..150 %
    (11, 5, ["0", "50", "100"]),                     # GLUE 0..100 %
    (13, 3, ["-12", "-6", "0", "+6", "+12"]),        # OUTPUT -12..12 dB
]
OPTION_SCALES = [
    (9, 4, ["0", "200", "400"]),      # PRE ALIVE 0..400 %
    (13, 6, ["0", "12", "24"]),       # PRE DRIVE 0..24 dB
    (9, 4, ["0", "200", "400"]),      # BUS ALIVE 0..400 %
    (9, 4, ["0", "100", "200"]),      # SWEET AMOUNT 0..200 %
]


def window_scale(f):
    return WINDOW_SIZES[f.size_index][0] / DESIGN_WIDTH


def key(f, rect, lamp_slot):
    """A raised key filling a row rectangle; lamp_slot is (x, y, w, h) as fractions of the key."""
    x, y, w, h = rect
    s = window_scale(f)
    body = f.window_rect(x + 1.5 * s, y + 1.5 * s, w - 3 * s, h - 3.5 * s, 6 * s)
    parts.raised(f.canvas, body, mt.KEY, f.rng, f.u(1.8), shadow=f.u(1.8), streak_length=f.u(12), sheen=0.1)
    lx, ly, lw, lh = lamp_slot
    slot = f.window_rect(x + lx * w - 1, y + ly * h - 1, lw * w + 2, lh * h + 2, 1.5)
    parts.glass(f.canvas, slot, f.u(0.8), reflection=0.04)
    return body


def character_key(f, rect, caption):
    x, y, w, h = rect
    # The lit bar the look draws along the top edge when the key is on.
    body = key(f, rect, (0.34, 2 / h, 0.32, max(0.055 * h, 3) / h))
    cx, cy = body.centre
    ty.place_text(f.canvas, caption, ty.SANS_BOLD, f.u(12.5), cx, cy + f.u(3.5), mt.IVORY, tracking=0.06)


def meter_view_key(f, rect):
    x, y, w, h = rect
    body = key(f, rect, (0.105, 0.415, 0.055, 0.17))
    f2 = f.window_to_picture
    ty.place_text(f.canvas, "METER VIEW", ty.SANS_BOLD, f.u(11.5), (x + 0.58 * w) * f2, body.centre[1], mt.IVORY,
                  tracking=0.05)


def side_meter(f, rect):
    x, y, w, h = rect
    s = window_scale(f)
    parts.recess(f.canvas, f.window_rect(x, y, w, h, 5 * s), mt.PANEL_DEEP, f.rng, f.u(2.0))
    fx, fy = BUS_METER_INSETS
    left, top = x + fx * w, y + fy * h
    inner_w, inner_h = w - 2 * fx * w, h - 2 * fy * h
    parts.glass(f.canvas, f.window_rect(left - 2 * s, top - 2 * s, inner_w + 4 * s, inner_h + 4 * s, 2 * s), f.u(1.4))
    gap = max(0.16 * inner_w, 2)
    column = (inner_w - gap) / 2
    f2 = f.window_to_picture
    for i, label in enumerate(("L", "R")):
        cx = left + i * (gap + column) + column / 2
        ty.place_text(f.canvas, label, ty.SANS_BOLD, f.u(6.5), cx * f2, (top + inner_h + 0.5 * fy * h + 1 * s) * f2,
                      fc.LEGEND_DIM)


def scoreboard(f, rect):
    x, y, w, h = rect
    s = window_scale(f)
    parts.raised(f.canvas, f.window_rect(x - 6 * s, y - 4 * s, w + 12 * s, h + 8 * s, 7 * s), mt.RAIL, f.rng,
                 f.u(1.8), shadow=f.u(1.6))
    parts.glass(f.canvas, f.window_rect(x, y, w, h, 4 * s), f.u(2.0))
    f2 = f.window_to_picture
    for i in (1, 2, 3):
        cx = x + round(i * 0.25 * w)
        parts.line(f.canvas, cx * f2, (y + 0.14 * h) * f2, cx * f2, (y + 0.86 * h) * f2, f.u(0.9),
                   (0.16, 0.24, 0.26), 0.8)


def value_seat(f, slider_rect, box):
    centre_y, w, h = box
    x, _, width, _ = slider_rect
    s = window_scale(f)
    cx = x + width / 2
    parts.recess(f.canvas, f.window_rect(cx - (w / 2 + 3) * s, (centre_y - h / 2 - 3) * s, (w + 6) * s, (h + 6) * s,
                                         4 * s), mt.PANEL_DEEP, f.rng, f.u(1.5))


def vents(f, x0, x1, y, rows):
    for row in range(rows):
        parts.recess(f.canvas, f.rect(x0, y + row * 7.5, x1 - x0, 3.6, 1.8), (0.02, 0.021, 0.023), None, f.u(1.2),
                     brushed=False)


def surface(size_index):
    f = fc.Face("bus-surface-%d" % size_index, size_index)
    row = BUS_ROWS[size_index]
    s = window_scale(f)
    fc.faceplate(f)

    vents(f, 130, 322, 101, 5)
    vents(f, 734, 926, 101, 5)
    # The console strip: CONNECT and A/B plates, the A/B state read-out.
    parts.recess(f.canvas, f.rect(343, 89, 370, 65, 8), mt.PANEL_DEEP, f.rng, f.u(2.4))
    for rect in BUS_COMPARE_BUTTONS:
        fc.pocket_behind(f, [rect], margin=2.0)
    x, y, w, h = BUS_COMPARE_STATE
    parts.glass(f.canvas, f.rect(x, y, w, h, 4), f.u(1.6))

    for i, rect in enumerate(row["knobs"]):
        cx, cy = BUS_KNOB_CENTRES[i]
        side = KNOB_PICTURE_FRACTION * min(rect[2], rect[3]) / s
        ticks, major, legends = BUS_SCALES[i]
        compact = i in (1, 2, 3)
        fc.rotary_scale(f, cx, cy, side * BODY_RADIUS, ticks, major, legends, 7.0 if compact else 8.2)
        if not compact:
            # The compact knobs' value plates meet the keys below them: no room for a seat.
            value_seat(f, rect, BUS_VALUE_BOX_BIG)
    for rect in row["meters"]:
        side_meter(f, rect)

    # OPEN, IRON, PUNCH and SWEET, each in its own pocket, and the console status display under them.
    for rect, caption in zip(row["character"] + [row["sweet"]], BUS_CHARACTER_CAPTIONS + ["SWEET"]):
        x, y, w, h = rect
        parts.recess(f.canvas, f.window_rect(x - 1 * s, y - 1 * s, w + 2 * s, h + 3 * s, 7 * s), mt.PANEL_DEEP,
                     f.rng, f.u(1.6))
        character_key(f, rect, caption)
    sx, sy, sw, sh = BUS_COMPARE_STATUS
    parts.raised(f.canvas, f.rect(sx - 6, sy - 1, sw + 12, sh + 2, 5), mt.RAIL, f.rng, f.u(1.2), shadow=f.u(1.0))
    parts.glass(f.canvas, f.rect(sx, sy + 1, sw, sh - 1.5, 3), f.u(1.1))

    # The meter row: METER VIEW, the scoreboard, LEVEL MATCH.
    for rect in (row["meter_view"], row["level_match"]):
        x, y, w, h = rect
        parts.recess(f.canvas, f.window_rect(x - 3 * s, y - 3 * s, w + 6 * s, h + 6 * s, 6 * s), mt.PANEL_DEEP,
                     f.rng, f.u(1.6))
    meter_view_key(f, row["meter_view"])
    scoreboard(f, row["scoreboard"])

    fc.header(f)
    return f.canvas


def options_bay():
    """The options face, one picture for every size (drawn at the large size)."""
    f = fc.Face("bus-options-bay", 2)
    o = BUS_OPTIONS
    fc.faceplate(f)
    # The panel ends at y 466 and the bottom row's pocket starts at 470: a strip of
    # faceplate between them, so neither frame runs over the other.
    parts.recess(f.canvas, f.rect(46, 139, 964, 327, 10), mt.PANEL_DEEP, f.rng, f.u(3.0))
    height = o["knob_value_height"]
    for (x, y, w, h), (ticks, major, legends) in zip(o["knobs"], OPTION_SCALES):
        cx, cy = x + w / 2, y + (h - height) / 2
        side = KNOB_PICTURE_FRACTION * min(w, h - height)
        fc.rotary_scale(f, cx, cy, side * BODY_RADIUS, ticks, major, legends, 6.6)
    for group in ("realtime", "bounce", "sizes", "breathe"):
        fc.pocket_behind(f, o[group])
    fc.pocket_behind(f, [o["selector"]], margin=3.0, radius=5.0)
    fc.pocket_behind(f, [o["reset"]], margin=1.5, radius=5.0)
    fc.options_frame(f, bottom_margin=2.0)
    fc.header(f)
    return f.canvas
