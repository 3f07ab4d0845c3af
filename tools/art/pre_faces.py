"""The PRE's two faces: the main surface and the options surface, at each window size.

Everything the editor places or paints over these pictures comes from the
geometry table: knob scales centre on the knob pictures, the slider slots hold
the lit fills, glass windows sit behind the values and displays the editor draws.
"""

import face as fc
import materials as mt
import parts
import typography as ty
from geometry import (KNOB_PICTURE_FRACTION, PRE_BADGES, PRE_GAIN_MATCH, PRE_KNOBS, PRE_LOW_CUT_BUTTON,
                      PRE_METER_WINDOW, PRE_METERS, PRE_NAME_DISPLAY, PRE_OPTION_VALUE_BOX, PRE_OPTIONS,
                      PRE_SLIDER_TEXT_BOX, PRE_SLOPE_BUTTONS, PRE_STATUS_LABEL, PRE_TRACK_HEIGHT, PRE_TRACK_TOP,
                      PRE_TRACKS, PRE_VALUE_BOX, PRE_VALUE_BOX_Y)
from knobs import BODY_RADIUS

# Rotary scales over the parameters' linear ranges, 13 ticks each: the ticks between
# legends, and the legends (INPUT -24..24 dB, OUTPUT -24..12 dB, HEADROOM 0..24 dB,
# TEXTURE 0..150 %).
SCALE_TICKS = 13
KNOB_SCALES = {
    "INPUT": (3, ["-24", "-12", "0", "+12", "+24"]),
    "OUTPUT": (4, ["-24", "-12", "0", "+12"]),
    "HEADROOM": (3, ["0", "6", "12", "18", "24"]),
    "TEXTURE": (4, ["0", "50", "100", "150"]),
}
# The slot of a linear slider is a little taller than the lit fill the editor draws into it.
SLOT_HEIGHT = 12.0
SLIDER_LEGENDS = {"LOW CUT FREQUENCY": ("20", "400"), "MIX": ("0", "100")}
SLIDER_LEGEND_DROP = 17.0  # legend centre below the slot: 462.5, level with the value window


def knob_scale(f, name):
    knob = PRE_KNOBS[name]
    cx, cy = knob["centre"]
    side = KNOB_PICTURE_FRACTION * knob["layout_width"]
    major, legends = KNOB_SCALES[name]
    fc.rotary_scale(f, cx, cy, side * BODY_RADIUS, SCALE_TICKS, major, legends)


def meter_housing(f, rect):
    x, y, w, h = rect
    parts.recess(f.canvas, f.rect(x, y, w, h, 5), mt.PANEL_DEEP, f.rng, f.u(2.0))
    dx, dy, dw, dh = PRE_METER_WINDOW
    parts.glass(f.canvas, f.rect(x + dx, y + dy, w + dw, h + dh, 2.5), f.u(1.6))


def slider_slot(f, name):
    x0, x1 = PRE_TRACKS[name]
    cy = PRE_TRACK_TOP + PRE_TRACK_HEIGHT / 2
    c = f.canvas
    pad = 3.0
    slot = f.rect(x0 - pad, cy - SLOT_HEIGHT / 2, x1 - x0 + 2 * pad, SLOT_HEIGHT, SLOT_HEIGHT / 2)
    parts.recess(c, slot.inset(-f.u(1.5)), mt.PANEL_DEEP, f.rng, f.u(1.4), brushed=False)
    parts.glass(c, slot, f.u(1.8), reflection=0.03)
    for i in range(11):
        x = x0 + (x1 - x0) * i / 10
        top = cy - SLOT_HEIGHT / 2 - (8.5 if i % 5 == 0 else 6.0)
        parts.line(c, f.u(x), f.u(top), f.u(x), f.u(cy - SLOT_HEIGHT / 2 - 2.5), f.u(1.2 if i % 5 == 0 else 0.9),
                   mt.IVORY, 0.9 if i % 5 == 0 else 0.6)
    # The end legends sit beside the value window, below where the cap reaches at either end.
    low, high = SLIDER_LEGENDS[name]
    for x, text in ((x0, low), (x1, high)):
        ty.place_text(c, text, ty.SANS_BOLD, f.u(7.4), f.u(x), f.u(cy + SLOT_HEIGHT / 2 + SLIDER_LEGEND_DROP), mt.IVORY)
    w, h, top = PRE_SLIDER_TEXT_BOX
    centre = round((x0 + x1) / 2)
    parts.glass(c, f.rect(centre - w // 2, top, w, h, 3), f.u(1.4))


def value_seat(f, cx, cy, w, h):
    """A shallow pocket the editor's value plate sits in."""
    parts.recess(f.canvas, f.rect(cx - w / 2 - 3, cy - h / 2 - 3, w + 6, h + 6, 4), mt.PANEL_DEEP, f.rng, f.u(1.5))


def vents(f, x0, x1, y, rows):
    """Rows of milled slots: the panel's ventilation."""
    c = f.canvas
    for row in range(rows):
        slot = f.rect(x0, y + row * 7.5, x1 - x0, 3.6, 1.8)
        parts.recess(c, slot, (0.02, 0.021, 0.023), None, f.u(1.2), brushed=False)


def main_face(size_index):
    f = fc.Face("pre-main-%d" % size_index, size_index)
    c = f.canvas
    fc.faceplate(f)

    # Top band under the header: vents either side of the channel legend.
    vents(f, 300, 452, 101, 5)
    vents(f, 604, 756, 101, 5)
    ty.engraved_text(c, "MEASURED", ty.SANS_BOLD, f.u(8.5), f.u(528), f.u(109), fc.LEGEND_DIM, tracking=0.35)
    ty.engraved_text(c, "PREAMP CHANNEL", ty.SANS_BOLD, f.u(8.5), f.u(528), f.u(126), fc.LEGEND_DIM, tracking=0.35)

    # Centre: the palette bay with the eight selector badges and the name display.
    parts.recess(c, f.rect(279, 164, 498, 250, 9), mt.PANEL_DEEP, f.rng, f.u(3.0))
    bw, bh = PRE_BADGES["size"]
    for y in PRE_BADGES["y"]:
        for x in PRE_BADGES["x"]:
            fc.pocket_behind(f, [(x, y, bw, bh)], margin=1.0, radius=7.0)
    x, y, w, h = PRE_NAME_DISPLAY
    parts.raised(c, f.rect(x, y, w, h, 7), mt.RAIL, f.rng, f.u(2.0), shadow=f.u(1.5))
    parts.glass(c, f.rect(x + 14, y + 10, w - 28, h - 24, 3), f.u(2.0))

    for name in ("INPUT", "OUTPUT"):
        knob_scale(f, name)
        cx = PRE_KNOBS[name]["centre"][0]
        value_seat(f, cx, PRE_VALUE_BOX_Y, *PRE_VALUE_BOX)
    for rect in PRE_METERS:
        meter_housing(f, rect)
    x, y, w, h = PRE_STATUS_LABEL
    parts.glass(c, f.rect(x, y + 1, w, h - 2, 3), f.u(1.4))

    # The control strip along the bottom: low cut, slope, gain match, mix.
    parts.recess(c, f.rect(62, 411, 932, 73, 8), (0.118, 0.121, 0.126), f.rng, f.u(2.4))
    for x in (439, 616):
        parts.groove(c, f.u(x), f.u(421), f.u(x), f.u(474), f.u(1.6))
    for name in PRE_TRACKS:
        slider_slot(f, name)
    fc.pocket_behind(f, [PRE_LOW_CUT_BUTTON], margin=2.0, colour=mt.PANEL_DEEP)
    fc.pocket_behind(f, PRE_SLOPE_BUTTONS, margin=3.0, colour=mt.PANEL_DEEP)
    fc.pocket_behind(f, [PRE_GAIN_MATCH], margin=3.0, colour=mt.PANEL_DEEP)

    fc.header(f)
    return f.canvas


def option_knob(f, name):
    knob_scale(f, name)
    knob = PRE_KNOBS[name]
    x, y, w, h = knob["rect"]
    fw, fy, fh = PRE_OPTION_VALUE_BOX
    box_w = round(w * fw)
    box_y = y + round(h * fy)
    parts.glass(f.canvas, f.rect(x + (w - box_w) // 2, box_y, box_w, round(h * fh), 3), f.u(1.6))
    cx = knob["centre"][0]
    ty.place_text(f.canvas, name, ty.SANS_BOLD, f.u(15), f.u(cx), f.u(131), mt.IVORY, tracking=0.04)


def options_face(size_index):
    f = fc.Face("pre-options-%d" % size_index, size_index)
    c = f.canvas
    fc.faceplate(f)
    ty.place_text(c, "OPTIONS", ty.MONO_BOLD, f.u(14), f.u(528), f.u(114), mt.IVORY, tracking=0.25)

    # The centre bay holds quality, console and window size; the kit prints their captions.
    parts.recess(c, f.rect(336, 146, 384, 318, 9), mt.PANEL_DEEP, f.rng, f.u(3.0))
    for group in ("realtime", "bounce", "sizes"):
        fc.pocket_behind(f, PRE_OPTIONS[group])
    fc.pocket_behind(f, [PRE_OPTIONS["selector"]], margin=3.0, radius=5.0)
    for name in ("HEADROOM", "TEXTURE"):
        option_knob(f, name)
    # The bottom row's pocket keeps a strip of faceplate below the bay (which ends at 464).
    fc.options_frame(f, bottom_margin=2.0)

    fc.header(f)
    return f.canvas
