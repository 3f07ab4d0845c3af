"""Machined knobs: fixed bodies, pointers drawn at 12 o'clock, and the keyed bezel ring."""

import math

import numpy as np

import canvas as cv
import materials as mt
import parts
from shapes import Circle, RoundRect, region_of

# Fractions of the picture side.
BODY_RADIUS = 0.425
FACE_RADIUS = 0.335
COLLAR_WIDTH = 0.016


def knob_body(side, collar, rng):
    """A knurled skirt, an anodised collar and a lathe-spun cap, lit from above."""
    c = cv.Canvas(side, side)
    centre = side / 2.0
    body = Circle(centre, centre, side * BODY_RADIUS)
    parts.drop_shadow(c, body, side * 0.030, side * 0.055, 0.75)
    parts.drop_shadow(c, body, side * 0.008, side * 0.012, 0.6)

    region = region_of(c, body)
    d = body.sdf(region.px, region.py)
    theta = np.arctan2(region.py - centre, region.px - centre)
    r = np.hypot(region.px - centre, region.py - centre)
    ridges = 0.5 + 0.5 * np.cos(theta * 72)
    # The skirt's ridges catch the light on the upper half and fall dark below.
    facing = -np.sin(theta) * 0.5 + 0.5
    lum = (0.62 + 0.62 * facing) * (0.72 + 0.28 * ridges) + 0.25 * facing * ridges ** 8
    skirt = np.asarray(mt.KNOB, np.float32) * lum[..., None]
    c.paint(region, cv.coverage(d), np.clip(skirt, 0, 1))
    c.shade(region, cv.bevel_light(d, side * 0.02), light=0.25, dark=0.5)
    # The lower edge of the skirt, chamfered towards the panel.
    ring = cv.smoothstep(side * BODY_RADIUS * 0.93, side * BODY_RADIUS, r) * cv.coverage(d)
    c.paint(region, ring * 0.35, (0, 0, 0))

    collar_shape = Circle(centre, centre, side * (FACE_RADIUS + COLLAR_WIDTH))
    region = region_of(c, collar_shape)
    d = collar_shape.sdf(region.px, region.py)
    c.paint(region, cv.coverage(d), collar)
    c.shade(region, cv.bevel_light(d, side * COLLAR_WIDTH * 0.9), light=0.35, dark=0.45)

    face = Circle(centre, centre, side * FACE_RADIUS)
    region = region_of(c, face)
    d = face.sdf(region.px, region.py)
    mt.spun_metal(c, region, cv.coverage(d), centre, centre, (0.215, 0.219, 0.225), rng,
                  side * FACE_RADIUS, amount=0.11, rings=0.02)
    # A shallow dish: lighter towards the lower right, the rim lit on top.
    dish = (region.px - centre) * 0.3 + (region.py - centre)
    c.shade(region, cv.coverage(d) * np.clip(dish / (side * FACE_RADIUS), -1, 1) * 0.06, 1.0, 1.0)
    c.shade(region, cv.bevel_light(d, side * 0.018), light=0.45, dark=0.5)
    rim = cv.coverage(np.abs(d + side * 0.03) - side * 0.0018)
    c.paint(region, rim * 0.35, (0, 0, 0))
    return c


def knob_pointer(side):
    """The pointer line inlaid in the cap and carried down the skirt, at 12 o'clock.

    Everything is mirror-symmetric about the vertical axis, so its centre of mass
    lies on that axis: the editors rotate it about the picture centre.
    """
    c = cv.Canvas(side, side)
    centre = side / 2.0
    top = centre - side * (BODY_RADIUS - 0.012)
    inner = centre - side * FACE_RADIUS * 0.34
    width = side * 0.022
    groove = RoundRect(centre - width * 0.85, top - width * 0.3, width * 1.7, inner - top + width * 0.6, width * 0.85)
    region = region_of(c, groove)
    c.paint(region, cv.coverage(groove.sdf(region.px, region.py)) * 0.85, mt.ENGRAVE)
    inlay = RoundRect(centre - width / 2, top, width, inner - top, width / 2)
    region = region_of(c, inlay)
    d = inlay.sdf(region.px, region.py)
    c.paint(region, cv.coverage(d), mt.IVORY)
    c.paint(region, cv.coverage(d) * cv.smoothstep(top, inner, region.py) * 0.18, (0.55, 0.5, 0.42))
    return c


def bezel_ring(side, rng):
    """The bezel ring on a chroma-key green ground (no alpha: the editor keys it on load).

    The grey stays within 18 of the larger of red and blue in green, so it keeps
    full alpha; the ground is pure green and keys to fully transparent. The ring
    is drawn a little dark because the key lifts every channel.
    """
    key = (0.0, 1.0, 0.0)
    c = cv.Canvas(side, side, colour=key)
    centre = side / 2.0
    outer = Circle(centre, centre, side * 0.5 - 1.5)
    inner = Circle(centre, centre, side * 0.31)
    region = c.whole()
    d_out = outer.sdf(region.px, region.py)
    d_in = inner.sdf(region.px, region.py)
    band = np.maximum(d_out, -d_in)
    theta = np.arctan2(region.py - centre, region.px - centre)
    r = np.hypot(region.px - centre, region.py - centre)
    grooves = 0.5 + 0.5 * np.cos(theta * 120)
    knurl_zone = cv.smoothstep(side * 0.435, side * 0.445, r)
    facing = -np.sin(theta) * 0.5 + 0.5
    base = 0.20 + 0.10 * facing
    lum = base * (1.0 - knurl_zone * 0.45 * (1 - grooves))
    lum = lum + 0.03 * np.cos(2 * (theta + 0.7)) * (1 - knurl_zone)
    grey = np.stack([lum, lum * 0.985, lum * 1.02], axis=-1)
    c.paint(region, cv.coverage(band), np.clip(grey, 0, 1))
    c.shade(region, cv.bevel_light(d_out, side * 0.015) * cv.coverage(band), light=0.2, dark=0.25)
    c.shade(region, -cv.bevel_light(-d_in, side * 0.012) * cv.coverage(band), light=0.15, dark=0.3)
    # Engraved minute marks round the flat inner band.
    for i in range(60):
        angle = i / 60 * 2 * math.pi
        length = 0.045 if i % 5 == 0 else 0.022
        ax, ay = parts.angle_point(centre, centre, angle, side * (0.422 - length))
        bx, by = parts.angle_point(centre, centre, angle, side * 0.422)
        parts.line(c, ax, ay, bx, by, side * (0.006 if i % 5 == 0 else 0.004), (0.03, 0.03, 0.032), 0.9)
    return c
