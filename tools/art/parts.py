"""Panel elements drawn from shapes: raised plates, pockets, glass, screws, grooves, scales.

Every size here is in picture pixels; callers convert design units first.
"""

import math

import numpy as np

import canvas as cv
import materials as mt
import typography as ty
from shapes import Circle, Polygon, Segment, region_of


def drop_shadow(canvas, shape, offset, radius, strength):
    """A soft shadow of the shape, cast down and to the right by `offset`."""
    moved = shape.moved(offset * 0.35, offset)
    region = region_of(canvas, moved, radius + 2)
    if region.empty:
        return
    d = moved.sdf(region.px, region.py)
    canvas.paint(region, strength * (1.0 - cv.smoothstep(-radius * 0.4, radius, d)), (0, 0, 0))


def raised(canvas, shape, colour, rng, bevel, shadow=None, brushed=True, outline=0.55,
           streak_length=50.0, sheen=0.06):
    """A raised metal body: drop shadow, brushed face, lit upper and shaded lower bevel."""
    shadow = shadow if shadow is not None else bevel * 1.6
    if shadow > 0:
        drop_shadow(canvas, shape, shadow * 0.6, shadow, 0.55)
    region = region_of(canvas, shape)
    if region.empty:
        return
    d = shape.sdf(region.px, region.py)
    cover = cv.coverage(d)
    if brushed:
        mt.brushed_metal(canvas, region, cover, colour, rng, streak_length=streak_length, sheen=sheen)
    else:
        canvas.paint(region, cover, colour)
    canvas.shade(region, cv.bevel_light(d, bevel), light=0.30, dark=0.55)
    if outline > 0:
        rim = cv.coverage(np.abs(d + 0.35) - 0.45) * outline
        canvas.paint(region, rim, (0, 0, 0))


def recess(canvas, shape, colour, rng, depth, brushed=True, lip=True, streak_length=50.0):
    """A pocket cut into the panel: darker floor, shadow under its upper wall, lit lower lip."""
    region = region_of(canvas, shape, depth * 2 + 3)
    if region.empty:
        return
    d = shape.sdf(region.px, region.py)
    cover = cv.coverage(d)
    if brushed:
        mt.brushed_metal(canvas, region, cover, colour, rng, amount=0.014, streak_length=streak_length,
                         sheen=0.02)
    else:
        canvas.paint(region, cover, colour)
    shifted = shape.moved(0.25 * depth, depth).sdf(region.px, region.py)
    canvas.paint(region, cover * cv.smoothstep(-depth * 1.2, depth * 0.2, shifted) * 0.72, (0, 0, 0))
    wall = cv.coverage(np.abs(d + 0.4) - 0.5)
    canvas.paint(region, wall * 0.75, (0, 0, 0))
    if lip:
        nx, ny = cv.gradient(d)
        below = np.clip(ny * 0.9 + nx * 0.2, 0, 1)
        ring = cv.coverage(np.abs(d - 0.9) - 0.55) * below
        canvas.paint(region, ring * 0.22, (1, 1, 1))


def glass(canvas, shape, depth, tint=mt.GLASS, reflection=0.05):
    """A dark display window set into a pocket, with a faint reflection across its top."""
    recess(canvas, shape.inset(-depth * 0.8), mt.PANEL_DEEP, None, depth, brushed=False)
    region = region_of(canvas, shape)
    if region.empty:
        return
    d = shape.sdf(region.px, region.py)
    cover = cv.coverage(d)
    canvas.paint(region, cover, tint)
    x0, y0, x1, y1 = shape.bounds()
    v = (region.py - y0) / max(y1 - y0, 1)
    canvas.paint(region, cover * reflection * (1 - cv.smoothstep(0.0, 0.45, v)), (0.6, 0.75, 0.8))
    shifted = shape.moved(0, depth * 0.7).sdf(region.px, region.py)
    canvas.paint(region, cover * cv.smoothstep(-depth, depth * 0.3, shifted) * 0.8, (0, 0, 0))


def groove(canvas, ax, ay, bx, by, width):
    """An engraved line: a black cut with a light lower lip, as a machined panel line."""
    lip = Segment(ax + width * 0.35, ay + width * 0.55, bx + width * 0.35, by + width * 0.55, width * 0.45)
    region = region_of(canvas, lip)
    canvas.paint(region, cv.coverage(lip.sdf(region.px, region.py)) * 0.16, (1, 1, 1))
    cut = Segment(ax, ay, bx, by, width * 0.5)
    region = region_of(canvas, cut)
    canvas.paint(region, cv.coverage(cut.sdf(region.px, region.py)) * 0.92, mt.ENGRAVE)


def line(canvas, ax, ay, bx, by, width, colour, opacity=1.0):
    seg = Segment(ax, ay, bx, by, width * 0.5)
    region = region_of(canvas, seg)
    canvas.paint(region, cv.coverage(seg.sdf(region.px, region.py)) * opacity, colour)


def disc(canvas, circle, colour, opacity=1.0):
    region = region_of(canvas, circle)
    canvas.paint(region, cv.coverage(circle.sdf(region.px, region.py)) * opacity, colour)


def screw(canvas, cx, cy, r, rng):
    """A countersunk hex-socket screw: dished head, spun finish, dark socket."""
    head = Circle(cx, cy, r)
    recess(canvas, head.inset(-r * 0.18), mt.PANEL_DEEP, None, r * 0.18, brushed=False)
    region = region_of(canvas, head)
    d = head.sdf(region.px, region.py)
    mt.spun_metal(canvas, region, cv.coverage(d), cx, cy, (0.30, 0.305, 0.31), rng, r, amount=0.10)
    canvas.shade(region, cv.bevel_light(d, r * 0.35), light=0.25, dark=0.45)
    hexagon = [(cx + r * 0.42 * math.cos(a), cy + r * 0.42 * math.sin(a))
               for a in np.arange(6) * math.pi / 3 + 0.35]
    socket = Polygon(hexagon)
    sd = socket.sdf(region.px, region.py)
    canvas.paint(region, cv.coverage(sd), (0.03, 0.032, 0.035))
    canvas.paint(region, cv.coverage(np.abs(sd + 0.3) - 0.35) * np.clip(-cv.gradient(sd)[1], 0, 1) * 0.35,
                 (1, 1, 1))


def angle_point(cx, cy, angle, radius):
    """The point at a knob angle (0 up, clockwise positive) and radius."""
    return cx + radius * math.sin(angle), cy - radius * math.cos(angle)


KNOB_START = 1.25 * math.pi
KNOB_END = 2.75 * math.pi


def knob_scale(canvas, cx, cy, radius, length, ticks, major_every, labels, label_size, width,
               colour=mt.IVORY):
    """A printed rotary scale over the 270 degree sweep: an arc, ticks, longer majors, numbers.

    labels maps a tick index to its legend; legends sit outside the ticks, pushed
    out by their own extent so wide numbers clear the ticks at every angle.
    """
    region = canvas.region(cx - radius, cy - radius, cx + radius, cy + radius, width * 2)
    r = np.hypot(region.px - cx, region.py - cy)
    # Knob angles: 0 up, clockwise; the gap of the sweep is centred on 6 o'clock.
    angle = np.arctan2(region.px - cx, -(region.py - cy)) % (2 * math.pi)
    in_sweep = cv.smoothstep(0.0, 0.02, np.abs(angle - math.pi) - 0.25 * math.pi)
    arc = cv.coverage(np.abs(r - radius + width * 0.4) - width * 0.4) * in_sweep
    canvas.paint(region, arc * 0.75, colour)
    for i in range(ticks):
        angle = KNOB_START + i / (ticks - 1) * (KNOB_END - KNOB_START)
        major = i % major_every == 0
        inner = radius - (length if major else length * 0.55)
        ax, ay = angle_point(cx, cy, angle, inner)
        bx, by = angle_point(cx, cy, angle, radius)
        tick = width * (1.2 if major else 0.85)
        line(canvas, ax + width * 0.4, ay + width * 0.5, bx + width * 0.4, by + width * 0.5, tick, (0, 0, 0), 0.45)
        line(canvas, ax, ay, bx, by, tick, colour, 0.95 if major else 0.75)
    for index, text in labels.items():
        angle = KNOB_START + index / (ticks - 1) * (KNOB_END - KNOB_START)
        h, w = ty.text_mask(text, ty.SANS_BOLD, label_size, 0.02).shape
        extent = 0.5 * abs(w * math.sin(angle)) + 0.5 * abs(h * math.cos(angle))
        x, y = angle_point(cx, cy, angle, radius + label_size * 0.3 + extent)
        ty.place_text(canvas, text, ty.SANS_BOLD, label_size, x, y, colour, tracking=0.02)


def seat(canvas, cx, cy, r):
    """The shadowed ring on the panel under a knob, so the knob sits on the metal."""
    region = canvas.region(cx - r * 1.3, cy - r * 1.3, cx + r * 1.3, cy + r * 1.3)
    d = cv.sd_circle(region.px, region.py, cx + r * 0.03, cy + r * 0.08, r)
    canvas.paint(region, (1 - cv.smoothstep(-r * 0.05, r * 0.22, d)) * 0.55, (0, 0, 0))
