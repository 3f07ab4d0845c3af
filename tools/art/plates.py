"""The metal plate of the kit's plate buttons, with its lamp hole.

The same drawing is the service plate picture and the five header plates of the
surfaces, so a header button looks like every other plate button. The kit paints
the lamp into the hole and prints the caption right of it; the plate carries
neither.
"""

import canvas as cv
import materials as mt
import parts
from geometry import PLATE_LAMP
from shapes import RoundRect, region_of

LAMP_RIM = 0.15  # the pocket's rim round the lamp, as a fraction of the lamp's side


def draw_plate(canvas, x, y, w, h, rng, shadow=True):
    """A raised plate filling (x, y, w, h): bevelled brushed face and the lamp hole."""
    face = RoundRect(x + w * 0.012, y + h * 0.018, w * 0.976, h * 0.955, h * 0.10)
    bevel = h * 0.055
    parts.raised(canvas, face, mt.PLATE, rng, bevel, shadow=bevel * 0.9 if shadow else 0,
                 streak_length=max(8.0, w * 0.18), sheen=0.10)
    # A fine frame line inside the bevel: the plate's face is a separate milled panel.
    inner = face.inset(bevel * 1.25)
    region = region_of(canvas, inner)
    d = inner.sdf(region.px, region.py)
    canvas.paint(region, cv.coverage(abs(d) - max(0.5, h * 0.004)) * 0.35, (0, 0, 0))

    lx, ly, lw, lh = PLATE_LAMP
    lamp = RoundRect(x + lx * w, y + ly * h, lw * w, lh * h, min(lw * w, lh * h) * 0.2)
    # A narrow rim, so the pocket ends short of the caption, which starts at 0.3 w.
    pocket = lamp.inset(-min(lw * w, lh * h) * LAMP_RIM)
    parts.recess(canvas, pocket, mt.PANEL_DEEP, None, max(1.0, h * 0.02), brushed=False)
    region = region_of(canvas, lamp)
    d = lamp.sdf(region.px, region.py)
    # The unlit lamp: dark glass with a faint cold cast and a pin of reflection.
    canvas.paint(region, cv.coverage(d), (0.045, 0.075, 0.080))
    cx, cy = lamp.centre
    glint = RoundRect(cx - lamp.w * 0.3, lamp.y + lamp.h * 0.12, lamp.w * 0.6, lamp.h * 0.16, lamp.h * 0.08)
    g = glint.sdf(region.px, region.py)
    canvas.paint(region, cv.coverage(g) * 0.25, (0.8, 0.9, 0.9))
