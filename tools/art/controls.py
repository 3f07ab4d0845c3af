"""The small pictures the controls draw: slider caps and fills, the value housing,
the low-cut power and slope keys, and the LED lenses."""

import numpy as np

import canvas as cv
import materials as mt
import parts
import typography as ty
from face import seeded
from shapes import Circle, RoundRect, Segment, region_of

VALUE_PLATE = (18, 31, 289, 79)   # the part of the value housing the editors cut out


# The cap's body within its picture, as fractions of the picture's width and height.
# The editor draws the picture 48.3 x 55 design units round the value's point on
# the track; a body of 26 x 31 units stays clear of the captions beside the track's
# ends, the value window and the end legends below, and of the slider's own edges
# at either end of its range.
CAP_BODY = (0.23, 0.22, 0.54, 0.56)


def slider_cap(width, height, name, indicator):
    """A fader cap seen from above, its indicator line on the vertical centre line."""
    rng = seeded(name)
    c = cv.Canvas(width, height)
    bx, by, bw, bh = CAP_BODY
    x0, y0, w, h = width * bx, height * by, width * bw, height * bh
    body = RoundRect(x0, y0, w, h, w * 0.18)
    parts.drop_shadow(c, body, h * 0.035, h * 0.06, 0.7)
    parts.raised(c, body, mt.KEY, rng, w * 0.09, shadow=0, streak_length=w * 0.3, sheen=0.12)
    # Two grip troughs either side of the line, lit on their lower walls.
    for side in (-1, 1):
        trough = RoundRect(width * 0.5 + side * w * 0.27 - w * 0.11, y0 + h * 0.16, w * 0.22, h * 0.68, w * 0.11)
        parts.recess(c, trough, (0.13, 0.133, 0.138), rng, w * 0.045, streak_length=w * 0.15)
    groove = RoundRect(width * 0.5 - w * 0.055, y0 + h * 0.06, w * 0.11, h * 0.88, w * 0.055)
    region = region_of(c, groove)
    c.paint(region, cv.coverage(groove.sdf(region.px, region.py)), mt.ENGRAVE)
    inlay = RoundRect(width * 0.5 - w * 0.028, y0 + h * 0.08, w * 0.056, h * 0.84, w * 0.028)
    region = region_of(c, inlay)
    c.paint(region, cv.coverage(inlay.sdf(region.px, region.py)), indicator)
    return c


def track_fill(width, height):
    """The lit part of a slider slot: a warm bar, dimmer at its start, a bright core line."""
    c = cv.Canvas(width, height)
    bar = RoundRect(0.5, 0.5, width - 1.0, height - 1.0, (height - 1.0) / 2)
    region = region_of(c, bar, 1)
    d = bar.sdf(region.px, region.py)
    along = region.px / width
    warm = np.asarray(mt.LAMP_WARM, np.float32)
    colour = warm[None, None, :] * (0.55 + 0.45 * along[..., None])
    c.paint(region, cv.coverage(d), np.clip(colour, 0, 1))
    v = np.abs(region.py - height / 2) / (height / 2)
    core = (1 - cv.smoothstep(0.0, 0.55, v)) * (0.35 + 0.65 * along)
    c.paint(region, cv.coverage(d) * core * 0.7, mt.LAMP_CORE)
    c.paint(region, cv.coverage(np.abs(d + 1.0) - 0.8) * 0.45, mt.LAMP_DARK)
    return c


def value_housing(width, height):
    """A bezel round a dark glass plate; the plate region reads as a finished window alone."""
    rng = seeded("valueHousing")
    c = cv.Canvas(width, height)
    frame = RoundRect(2, 3, width - 4, height - 6, height * 0.16)
    parts.raised(c, frame, mt.RAIL, rng, height * 0.05, shadow=height * 0.02, streak_length=width * 0.15)
    x, y, w, h = VALUE_PLATE
    parts.glass(c, RoundRect(x, y, w, h, h * 0.14), h * 0.05, reflection=0.06)
    # Fine engraved ticks either side, centred on the plate, as a read-out's bezel marks.
    for side in (-1, 1):
        cx = width / 2 + side * (w / 2 + 0.5 * x)
        parts.line(c, cx, height * 0.38, cx, height * 0.62, 2.0, mt.IVORY, 0.45)
    return c


def power_key(width, height, lit):
    """The LOW CUT power key: a round cap in a bezel, the power symbol lit amber when on."""
    rng = seeded("lowCutPower")
    c = cv.Canvas(width, height)
    cx, cy = width / 2, height / 2 - height * 0.01
    r = min(width, height) * 0.44
    bezel = Circle(cx, cy, r)
    parts.raised(c, bezel, mt.RAIL, rng, r * 0.1, shadow=r * 0.08, brushed=False)
    cap = Circle(cx, cy + (r * 0.03 if lit else 0), r * 0.74)
    region = region_of(c, cap)
    d = cap.sdf(region.px, region.py)
    mt.spun_metal(c, region, cv.coverage(d), cx, cy, mt.KEY, rng, r, amount=0.09)
    c.shade(region, cv.bevel_light(d, r * 0.12), light=0.35, dark=0.5)
    if lit:
        halo = Circle(cx, cy, r * 0.86)
        region = region_of(c, halo)
        ring = cv.coverage(np.abs(halo.sdf(region.px, region.py)) - r * 0.05, softness=r * 0.08)
        c.paint(region, ring, mt.LAMP_WARM)
    colour = mt.LAMP_CORE if lit else mt.IVORY
    symbol_r = r * 0.36
    stroke = r * 0.085
    region = c.region(cx - symbol_r * 1.6, cy - symbol_r * 1.8, cx + symbol_r * 1.6, cy + symbol_r * 1.6)
    dist = np.abs(np.hypot(region.px - cx, region.py - cy) - symbol_r) - stroke / 2
    angle = np.arctan2(region.px - cx, -(region.py - cy))
    dist = np.where(np.abs(angle) < 0.62, np.maximum(dist, symbol_r * 0.2), dist)
    stem = Segment(cx, cy - symbol_r * 1.25, cx, cy - symbol_r * 0.25, stroke / 2)
    dist = np.minimum(dist, stem.sdf(region.px, region.py))
    if lit:
        c.paint(region, (1 - cv.smoothstep(-stroke, stroke * 3.5, dist)) * 0.55, mt.LAMP_WARM)
    c.paint(region, cv.coverage(dist), colour)
    return c


def slope_key(width, height, legend, lit):
    """A square key with a glass window: ivory legend on smoke, or dark legend on amber light."""
    rng = seeded("lowCutSlope")
    c = cv.Canvas(width, height)
    key = RoundRect(width * 0.05, height * 0.05, width * 0.9, height * 0.88, width * 0.1)
    if lit:
        key = key.moved(0, height * 0.015)
    parts.raised(c, key, mt.KEY, rng, width * 0.05, shadow=height * (0.025 if lit else 0.05),
                 streak_length=width * 0.2, sheen=0.1)
    window = key.inset(width * 0.11)
    region = region_of(c, window)
    d = window.sdf(region.px, region.py)
    v = (region.py - window.y) / window.h
    if lit:
        top = np.asarray(mt.LAMP_CORE, np.float32)
        base = np.asarray(mt.LAMP_WARM, np.float32) * 0.85
        colour = top[None, None, :] * (1 - v[..., None]) + base[None, None, :] * v[..., None]
        c.paint(region, cv.coverage(d), colour)
        glow = 1 - cv.smoothstep(0, window.w * 0.5, np.hypot(region.px - window.centre[0], region.py - window.centre[1]))
        c.paint(region, cv.coverage(d) * glow * 0.35, (1, 1, 1))
        ink = (0.08, 0.05, 0.02)
    else:
        c.paint(region, cv.coverage(d), mt.GLASS)
        c.paint(region, cv.coverage(d) * (1 - cv.smoothstep(0, 0.5, v)) * 0.08, (0.7, 0.8, 0.85))
        ink = mt.IVORY
    c.paint(region, cv.coverage(np.abs(d + 0.6) - 0.7) * 0.8, (0, 0, 0))
    size = window.h * (0.5 if len(legend) < 3 else 0.42)
    ty.place_text(c, legend, ty.SANS_BOLD, size, window.centre[0], window.centre[1], ink, tracking=0.02)
    return c


LED_COLOURS = {"off": None, "green": mt.LED_GREEN, "amber": mt.LED_AMBER, "red": mt.LED_RED}


def led(width, height, colour_name):
    """A rectangular LED lens: smoked when off, a bright core and a soft rim when lit."""
    c = cv.Canvas(width, height)
    lens = RoundRect(1.5, 1.5, width - 3, height - 3, height * 0.18)
    region = region_of(c, lens, 1)
    d = lens.sdf(region.px, region.py)
    colour = LED_COLOURS[colour_name]
    v = (region.py - lens.y) / lens.h
    if colour is None:
        c.paint(region, cv.coverage(d), (0.055, 0.058, 0.062))
        c.paint(region, cv.coverage(d) * (1 - cv.smoothstep(0, 0.5, v)) * 0.12, (0.7, 0.75, 0.8))
    else:
        lit = np.asarray(colour, np.float32)
        centre = np.hypot((region.px - width / 2) / (width / 2), (region.py - height / 2) / (height / 2))
        core = 1 - cv.smoothstep(0.0, 0.9, centre)
        rgb = lit[None, None, :] * (0.72 + 0.28 * core[..., None]) + core[..., None] * 0.35
        c.paint(region, cv.coverage(d), np.clip(rgb, 0, 1))
        c.paint(region, cv.coverage(d) * (1 - cv.smoothstep(0, 0.35, v)) * 0.25, (1, 1, 1))
    c.paint(region, cv.coverage(np.abs(d + 0.5) - 0.6) * 0.7, (0, 0, 0))
    return c
