"""The eight preamp badges, off and on.

Each character keeps the outline, colours and emblem its vector fallback draws,
so a badge looks the same family whether the picture or the fallback shows; the
picture adds the anodised bezel, the smoked screen and, when on, its warm light.
Outlines are written for the badge's 74 x 60 design rectangle and scaled.
"""

import numpy as np

import canvas as cv
import materials as mt
import parts
import typography as ty
from face import seeded
from shapes import Circle, Polygon, RoundRect, region_of

DESIGN_SIZE = (74.0, 60.0)   # the badge's bounds inside its 78 x 64 button


def hexc(value):
    return mt.hex_colour(value)


# caption: light, dark, caption size (design units), letter spacing, caption lift
CHARACTERS = {
    "12": (hexc(0xB74B41), hexc(0x292C2D), 22, 0.0, 0),
    "TR": (hexc(0xC47D48), hexc(0x292C2D), 17, 0.0, 0),
    "GR": (hexc(0x75A6B7), hexc(0x17303B), 19, 0.0, 4.5),
    "P1": (hexc(0x70A5B1), hexc(0x24343A), 20, 0.04, 2),
    "73": (hexc(0xB9B2A6), hexc(0x292C2D), 21, -0.02, 3),
    "25": (hexc(0xC3A45D), hexc(0x352F1E), 20, 0.04, 0),
    "RED": (hexc(0xC25258), hexc(0x3A2023), 18, 0.05, 5),
    "4K": (hexc(0x7EB4BD), hexc(0x203237), 19, 0.0, 5),
}


def outline(caption, x, y, w, h):
    """The body outline of a character over (x, y, w, h), as the fallback draws it."""
    r, b = x + w, y + h
    table = {
        "12": [(x + 0.19 * w, y), (r - 0.19 * w, y), (r - 2, y + 0.27 * h), (r - 4, b), (x + 4, b), (x + 2, y + 0.27 * h)],
        "TR": [(x + 7, y), (r - 3, y), (r, y + 0.5 * h), (r - 5, b), (x + 3, b), (x, y + 0.5 * h)],
        "GR": [(x + 7, y), (r - 7, y), (r, y + 7), (r, b - 7), (r - 7, b), (x + 7, b), (x, b - 7), (x, y + 7)],
        "P1": [(x + 3, y), (r - 3, y), (r, y + 0.38 * h), (r - 0.26 * w, b), (x + 0.26 * w, b), (x, y + 0.38 * h)],
        "73": [(x + 7, y), (r - 7, y), (r, y + 0.38 * h), (r - 7, b), (x + 7, b), (x, y + 0.38 * h)],
        "25": [(x, y + 0.22 * h), (x + 0.16 * w, y), (r - 0.16 * w, y), (r, y + 0.22 * h), (r - 0.12 * w, b), (x + 0.12 * w, b)],
    }
    return table.get(caption)


class BadgeScale:
    """Maps the badge's design units onto the picture (the picture is stretched onto the badge)."""

    def __init__(self, width, height):
        self.kx = width / DESIGN_SIZE[0]
        self.ky = height / DESIGN_SIZE[1]
        self.k = (self.kx + self.ky) / 2

    def shape(self, caption, x, y, w, h, rounding=0.0):
        points = outline(caption, x, y, w, h)
        if points is None:
            return RoundRect(x * self.kx, y * self.ky, w * self.kx, h * self.ky, 5 * self.k)
        return Polygon([(px * self.kx, py * self.ky) for px, py in points], rounding=rounding * self.k)

    def p(self, x, y):
        return x * self.kx, y * self.ky


def emblem(c, s, caption, sx, sy, sw, sh, colour, lit):
    """The character's emblem on its screen (design units)."""
    cx, sr, sb = sx + sw / 2, sx + sw, sy + sh
    t = s.k

    def stroke(ax, ay, bx, by, width, opacity=1.0):
        parts.line(c, *s.p(ax, ay), *s.p(bx, by), width * t, colour, opacity)

    if caption == "12":
        for x0 in (sx + 5, sr - 13):
            for y in (sy + 10, sy + 13.2, sy + 16.4):
                stroke(x0, y, x0 + 8, y, 1.2, 0.9)
    elif caption == "TR":
        # Two coils flanking the caption.
        for ex_design in (sx + 8.5, sr - 8.5):
            ex, ey = s.p(ex_design, sy + sh / 2)
            rx, ry = 4.2 * s.kx, (sh - 14) / 2 * s.ky
            region = c.region(ex - rx, ey - ry, ex + rx, ey + ry, 4)
            e = np.hypot((region.px - ex) / rx, (region.py - ey) / ry)
            dist = np.abs(e - 1.0) * min(rx, ry) - 1.1 * t
            c.paint(region, cv.coverage(dist) * 0.85, colour)
            for j in range(4):
                y = sy + 9 + j * (sh - 18) / 3
                stroke(ex_design - 4.2, y, ex_design + 4.2, y, 0.9, 0.6)
    elif caption == "GR":
        pts = [(sx + 7, sb - 7), (sx + 19, sb - 13), (sr - 21, sb - 2), (sr - 7, sb - 8)]
        prev = pts[0]
        for i in range(1, 25):
            u = i / 24
            q = [(1 - u) ** 3, 3 * (1 - u) ** 2 * u, 3 * (1 - u) * u ** 2, u ** 3]
            point = (sum(q[j] * pts[j][0] for j in range(4)), sum(q[j] * pts[j][1] for j in range(4)))
            stroke(*prev, *point, 1.2, 0.9)
            prev = point
        stroke(cx, sb - 3, cx, sb - 14, 1.2, 0.9)
    elif caption == "P1":
        stroke(cx - 12, sb - 6, cx, sb - 11, 1.1, 0.8)
        stroke(cx, sb - 11, cx + 12, sb - 6, 1.1, 0.8)
    elif caption == "73":
        lx, ly = s.p(cx, sb - 4.2)
        parts.disc(c, Circle(lx, ly, 4.0 * t), (0, 0, 0), 0.88)
        red = mt.hex_colour(0xC8322C)
        lamp = tuple(min(1.0, ch * 1.0 + (0.45 if lit else 0.1) * (1 - ch)) for ch in red)
        if lit:
            parts.disc(c, Circle(lx, ly, 5.5 * t), lamp, 0.3)
        parts.disc(c, Circle(lx, ly, 2.8 * t), lamp)
    elif caption == "RED":
        stroke(cx - 18, sb - 8, cx - 6, sb - 8, 1.3)
        stroke(cx + 6, sb - 8, cx + 18, sb - 8, 1.3)
        diamond = [(cx - 6, sb - 8), (cx, sb - 12.5), (cx + 6, sb - 8), (cx, sb - 3.5)]
        for a, b in zip(diamond, diamond[1:] + diamond[:1]):
            stroke(*a, *b, 1.25)
    elif caption == "4K":
        stroke(sx + 9, sb - 8, cx - 7, sb - 8, 1.35)
        prev = (cx - 7, sb - 8)
        for i in range(1, 13):
            u = i / 12
            point = ((1 - u) ** 2 * (cx - 7) + 2 * (1 - u) * u * cx + u * u * (cx + 7),
                     (1 - u) ** 2 * (sb - 8) + 2 * (1 - u) * u * (sb - 15) + u * u * (sb - 8))
            stroke(*prev, *point, 1.35)
            prev = point
        stroke(cx + 7, sb - 8, sr - 9, sb - 8, 1.35)
    else:  # "25": graded vents either side
        for j in range(3):
            y = sy + sh / 2 - 5 + 5 * j
            length = 7 + 1.5 * j
            stroke(sx + 4, y, sx + 4 + length, y, 1.0, 0.8)
            stroke(sr - 4, y, sr - 4 - length, y, 1.0, 0.8)


def lighter(colour, amount):
    """The framework's brighter(): each channel towards white by 1 / (1 + amount)."""
    return tuple(1.0 - (1.0 - ch) / (1.0 + amount) for ch in colour)


def darker(colour, amount):
    return tuple(ch / (1.0 + amount) for ch in colour)


def badge(width, height, caption, lit):
    light, dark, size, tracking, lift = CHARACTERS[caption]
    rng = seeded("badge-" + caption)
    s = BadgeScale(width, height)
    c = cv.Canvas(width, height)
    bx, by, bw, bh = 1.6, 1.2, DESIGN_SIZE[0] - 3.2, DESIGN_SIZE[1] - 3.6
    body = s.shape(caption, bx, by, bw, bh, rounding=0.6)
    parts.drop_shadow(c, body, 1.6 * s.k, 2.4 * s.k, 0.7)
    # The bezel: the character's anodised colour, brushed, lit on its upper edge.
    bezel = darker(light, 0.25) if not lit else lighter(light, 0.12)
    parts.raised(c, body, bezel, rng, 1.7 * s.k, shadow=0, streak_length=width * 0.15, sheen=0.14)
    if lit:
        region = region_of(c, body, 6 * s.k)
        d = body.sdf(region.px, region.py)
        c.paint(region, (1 - cv.smoothstep(-0.5 * s.k, 4 * s.k, d)) * (d > -1) * 0.25, mt.LAMP_WARM)

    sx, sy, sw, sh = bx + 3.1, by + 3.1, bw - 6.2, bh - 6.2
    screen = s.shape(caption, sx, sy, sw, sh, rounding=0.4)
    region = region_of(c, screen)
    d = screen.sdf(region.px, region.py)
    x0, y0, x1, y1 = screen.bounds()
    u = ((region.px - x0) / (x1 - x0) + (region.py - y0) / (y1 - y0)) / 2
    top = np.asarray(lighter(dark, 0.1), np.float32)
    bottom = np.asarray(mt.hex_colour(0x070909), np.float32)
    shade = top[None, None, :] * (1 - u[..., None]) + bottom[None, None, :] * u[..., None]
    c.paint(region, cv.coverage(d), shade)
    grain = rng.standard_normal(d.shape).astype(np.float32) * 0.012
    c.shade(region, cv.coverage(d) * grain, 1.0, 1.0)
    if lit:
        centre = np.hypot((region.px - (x0 + x1) / 2) / ((x1 - x0) / 2), (region.py - (y0 + y1) / 2) / ((y1 - y0) / 2))
        c.paint(region, cv.coverage(d) * (1 - cv.smoothstep(0.0, 1.05, centre)) * 0.42, mt.LAMP_WARM)
    shifted = screen.moved(0, 1.4 * s.k).sdf(region.px, region.py)
    c.paint(region, cv.coverage(d) * cv.smoothstep(-1.6 * s.k, 0.4 * s.k, shifted) * 0.6, (0, 0, 0))
    rim_colour = lighter(light, 0.3) if lit else light
    c.paint(region, cv.coverage(np.abs(d + 0.5 * s.k) - 0.35 * s.k) * (0.95 if lit else 0.7), rim_colour)
    glint = cv.coverage(np.abs(region.py - (y0 + 1.2 * s.ky)) - 0.4 * s.ky) * cv.coverage(d + 5 * s.kx)
    c.paint(region, glint * 0.25, (1, 1, 1))

    caption_colour = lighter(mt.AMBER, 0.55) if lit else mt.IVORY
    emblem_colour = lighter(light, 0.48 if lit else 0.1)
    cx, cy = s.p(sx + sw / 2, sy + (sh - lift) / 2)
    if lit:
        ty.place_text(c, caption, ty.SANS_BOLD, size * 0.8 * s.k, cx, cy, mt.LAMP_WARM, tracking, opacity=0.9,
                      blur=2.2 * s.k)
    ty.place_text(c, caption, ty.SANS_BOLD, size * 0.8 * s.k, cx, cy, caption_colour, tracking)
    emblem(c, s, caption, sx, sy, sw, sh, emblem_colour, lit)
    return c
