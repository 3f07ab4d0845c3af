"""The signature mark: a shield carrying a Z whose diagonal is a breath of waveform.

The editors use only the mark's alpha (they colour it ivory, warm white, cyan and
amber), so the drawing lives in its coverage: a solid rim, a lighter field, a cut
ring between them and a solid monogram.
"""

import math

import numpy as np

import canvas as cv
from shapes import Polygon

MARK_COLOUR = (0.91, 0.89, 0.85)
FIELD_ALPHA = 0.42


def shield_points(x, y, w, h, steps=40):
    """A heater shield: a gently arched top, straight flanks, curved to a point."""
    points = []
    for i in range(steps + 1):
        t = i / steps
        points.append((x + w * t, y + h * 0.045 * (1 - (2 * t - 1) ** 2) * -1 + h * 0.045))
    flank = 0.46
    for i in range(1, steps + 1):
        t = i / steps
        # right flank down, then the curve to the point
        if t <= 0.35:
            points.append((x + w, y + h * 0.045 + (h * flank - h * 0.045) * t / 0.35))
        else:
            u = (t - 0.35) / 0.65
            angle = u * math.pi / 2
            points.append((x + w / 2 + w / 2 * math.cos(angle), y + h * flank + (h * (1 - flank)) * math.sin(angle)))
    mirrored = [(2 * x + w - px, py) for px, py in reversed(points[steps + 1:-1])]
    return points + mirrored


def polyline_distance(px, py, points, half_width):
    d = np.full(px.shape, np.inf, np.float32)
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        d = np.minimum(d, cv.sd_segment(px, py, ax, ay, bx, by, half_width))
    return d


def signature(width, height):
    c = cv.Canvas(width, height)
    region = c.whole()
    margin = width * 0.03
    shield = Polygon(shield_points(margin, margin, width - 2 * margin, height - 2 * margin), rounding=0)
    d = shield.sdf(region.px, region.py)
    rim = width * 0.055
    gap = width * 0.022
    c.paint(region, cv.coverage(d), MARK_COLOUR)
    c.cut(region, cv.coverage(d + rim + gap) * (1 - FIELD_ALPHA))
    c.cut(region, cv.coverage(np.abs(d + rim + gap / 2) - gap / 2))

    # The monogram, solid again over the lighter field.
    left, right = width * 0.27, width * 0.73
    top, bottom = height * 0.27, height * 0.66
    stroke = width * 0.05
    wave = []
    for i in range(33):
        t = i / 32
        bx = right + (left - right) * t
        by = top + (bottom - top) * t
        swing = math.sin(t * 2 * math.pi) * math.sin(t * math.pi) * width * 0.085
        wave.append((bx + swing * 0.7, by + swing * 0.7))
    monogram = np.minimum.reduce([
        cv.sd_segment(region.px, region.py, left, top, right, top, stroke),
        cv.sd_segment(region.px, region.py, left, bottom, right, bottom, stroke),
        polyline_distance(region.px, region.py, wave, stroke * 0.82),
    ])
    # A cut outline keeps the monogram legible against the field at small sizes.
    c.cut(region, cv.coverage(monogram - stroke * 0.45) * cv.coverage(d + rim + gap))
    c.paint(region, cv.coverage(monogram), MARK_COLOUR)
    return c
