"""What every window face shares: the brushed faceplate and the header rail.

A Face is a canvas with its scale: `u` turns design units into picture pixels,
`w` turns window pixels (the hand-placed tables) into picture pixels.
"""

import zlib

import numpy as np

import canvas as cv
import materials as mt
import parts
import plates
import typography as ty
from geometry import (DESIGN_WIDTH, HEADER_BAND, HEADER_ROWS, OPTIONS_BOTTOM_ROW, OPTIONS_CLOSE, SURFACE_OVERSAMPLING,
                      WINDOW_SIZES)
from shapes import RoundRect


# A quieter legend colour, still bright enough that the colour-set tint leaves it alone.
LEGEND_DIM = (0.74, 0.72, 0.67)


def seeded(name):
    """A random generator fixed by a picture's name, so every run draws the same picture."""
    return np.random.default_rng(zlib.crc32(name.encode("utf-8")))


class Face:
    def __init__(self, name, size_index, picture_width=None):
        window_width, window_height = WINDOW_SIZES[size_index]
        self.size_index = size_index
        self.width = picture_width or window_width * SURFACE_OVERSAMPLING
        self.height = int(round(self.width * window_height / window_width))
        self.k = self.width / DESIGN_WIDTH
        self.window_to_picture = self.width / window_width
        self.rng = seeded(name)
        self.canvas = cv.Canvas(self.width, self.height, colour=mt.PANEL)

    def u(self, value):
        return value * self.k

    def rect(self, x, y, w, h, r=0.0):
        """A design-space rectangle as a pixel shape."""
        return RoundRect(x * self.k, y * self.k, w * self.k, h * self.k, r * self.k)

    def window_rect(self, x, y, w, h, r=0.0):
        """A rectangle given in window pixels of this face's size, as a pixel shape."""
        f = self.window_to_picture
        return RoundRect(x * f, y * f, w * f, h * f, r * f)


def faceplate(face):
    """The brushed, anodised faceplate with a machined edge and corner screws."""
    c = face.canvas
    region = c.whole()
    mt.brushed_metal(c, region, np.ones(region.shape, np.float32), mt.PANEL, face.rng,
                     amount=0.020, streak_length=face.u(30), sheen=0.05)
    # A soft falloff towards the edges, as light spread over a large panel.
    nx = (region.px / c.width - 0.5) * 2
    ny = (region.py / c.height - 0.45) * 2
    c.paint(region, np.clip((nx ** 2 * 0.5 + ny ** 2 * 0.7) - 0.25, 0, 1) * 0.18, (0, 0, 0))
    edge = RoundRect(face.u(2), face.u(2), c.width - face.u(4), c.height - face.u(4), face.u(6))
    d = edge.sdf(region.px, region.py)
    c.shade(region, cv.bevel_light(d, face.u(2.2)), light=0.18, dark=0.45)
    c.paint(region, cv.coverage(-d) * 0.85, (0.02, 0.02, 0.022))
    for x, y in ((16, 494), (1040, 494)):
        parts.screw(c, face.u(x), face.u(y), face.u(5.2), face.rng)


def header(face, title_plate=True):
    """The header rail across the top band: mark well, title strip, five plates, screws."""
    c = face.canvas
    y0, y1 = HEADER_BAND
    rail = face.rect(6, y0 + 1.5, DESIGN_WIDTH - 12, y1 - y0 - 3.5, 5)
    parts.raised(c, rail, mt.RAIL, face.rng, face.u(2.0), shadow=face.u(2.2),
                 streak_length=face.u(40), sheen=0.07)
    row = HEADER_ROWS[face.size_index]
    mx, my, mw, mh = row["mark"]
    well = face.window_rect(mx - 6, my - 4, mw + 12, mh + 8, 7)
    parts.recess(c, well, mt.PANEL_DEEP, face.rng, face.u(2.2))
    if title_plate:
        tx, ty_, tw, th = row["title"]
        strip = face.window_rect(tx - 6, ty_ - 3, tw + 4, th + 6, 5)
        parts.recess(c, strip, (0.085, 0.087, 0.090), face.rng, face.u(1.6))
    for x, y, w, h in row["plates"]:
        f = face.window_to_picture
        plates.draw_plate(c, x * f, y * f, w * f, h * f, face.rng)
    for x in (24, 1032):
        parts.screw(c, face.u(x), face.u((y0 + y1) / 2), face.u(5.2), face.rng)
    ty.engraved_text(c, "ZARVEK", ty.SANS_BOLD, face.u(9.5), face.u(988), face.u((y0 + y1) / 2),
                     LEGEND_DIM, tracking=0.32)


def rotary_scale(face, cx, cy, body_radius, ticks, major, legends, text_size=8.2):
    """A printed scale round a knob of the given body radius (design units).

    legends label every `major`-th tick from the first; the panel under the knob
    gets a seat shadow so the knob picture sits on the metal.
    """
    parts.seat(face.canvas, face.u(cx), face.u(cy), face.u(body_radius))
    gap = 4.0 + body_radius * 0.05
    parts.knob_scale(face.canvas, face.u(cx), face.u(cy), face.u(body_radius + gap + 6.5), face.u(6.5), ticks,
                     major, {major * i: text for i, text in enumerate(legends)}, face.u(text_size),
                     face.u(1.35))


def pocket_behind(face, rects, margin=4.0, radius=6.0, colour=(0.07, 0.072, 0.075)):
    """A shallow pocket round a row of controls given as design rectangles."""
    x0 = min(r[0] for r in rects) - margin
    y0 = min(r[1] for r in rects) - margin
    x1 = max(r[0] + r[2] for r in rects) + margin
    y1 = max(r[1] + r[3] for r in rects) + margin
    parts.recess(face.canvas, face.rect(x0, y0, x1 - x0, y1 - y0, radius), colour, face.rng, face.u(1.5))


def options_frame(face, bottom_margin=4.0):
    """What both options faces share: the pockets behind CLOSE and under the bottom row."""
    pocket_behind(face, [OPTIONS_CLOSE], colour=mt.PANEL_DEEP)
    pocket_behind(face, OPTIONS_BOTTOM_ROW, margin=bottom_margin, radius=6.0, colour=mt.PANEL_DEEP)
