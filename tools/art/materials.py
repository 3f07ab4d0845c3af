"""The console's palette and its metal finishes.

The editors recolour every picture for the chosen colour set, but only pixels
that read as bare metal: grey, unsaturated, with a channel mean between about
0.1 and 0.5 (full effect) and fading out at 0.025 and 0.65. So the metal here is
neutral mid-dark grey, legends are ivory (mean 0.88) or near-black, and lamps
and character colours are saturated: the finish changes, legends stay readable.
"""

import numpy as np



def hex_colour(value):
    return tuple(((value >> shift) & 0xFF) / 255.0 for shift in (16, 8, 0))


# Kit colours shared with the code that paints over the pictures.
IVORY = hex_colour(0xE8E4D9)
AMBER = hex_colour(0xEEB770)
CYAN = hex_colour(0x4ADED8)
COPPER = hex_colour(0xB87746)

# Metal: a slightly cool neutral grey, anodised dark.
PANEL = (0.150, 0.154, 0.160)
PANEL_DEEP = (0.108, 0.111, 0.116)
RAIL = (0.122, 0.125, 0.130)
PLATE = (0.255, 0.260, 0.266)
KEY = (0.205, 0.209, 0.215)
KNOB = (0.190, 0.194, 0.200)

# Cuts, glass and lamps (left alone by the tint).
ENGRAVE = (0.010, 0.011, 0.012)
GLASS = (0.016, 0.024, 0.028)
LAMP_WARM = (1.000, 0.690, 0.300)
LAMP_CORE = (1.000, 0.900, 0.700)
LAMP_DARK = (0.150, 0.090, 0.040)
LED_GREEN = (0.360, 0.930, 0.420)
LED_AMBER = (1.000, 0.700, 0.180)
LED_RED = (1.000, 0.230, 0.170)

# Anodised collars of the knobs (the vector fallback uses the same families).
COLLAR_INPUT = hex_colour(0x126D78)
COLLAR_OUTPUT = hex_colour(0x07528B)
COLLAR_HEADROOM = hex_colour(0xC8322C)
COLLAR_TEXTURE = hex_colour(0xF07819)


def _smooth_rows(values, passes):
    """A light [1 2 1] blur down the rows (axis 0), repeated."""
    for _ in range(passes):
        padded = np.concatenate([values[:1], values, values[-1:]], axis=0)
        values = 0.25 * padded[:-2] + 0.5 * padded[1:-1] + 0.25 * padded[2:]
    return values


def brushed_field(height, width, rng, streak_length):
    """Horizontal brushing: streaks that change slowly along x and quickly down y.

    Rows differ from each other, but along a row the value drifts smoothly, so the
    PNG row filters see tiny differences and the pictures stay small.
    """
    knots = max(2, int(np.ceil(width / streak_length)) + 2)
    fine = rng.standard_normal((height, knots)).astype(np.float32)
    fine = _smooth_rows(fine, 1)
    coarse_knots = max(2, int(np.ceil(width / (streak_length * 6))) + 2)
    coarse = _smooth_rows(rng.standard_normal((height, coarse_knots)).astype(np.float32), 3)
    xs = np.arange(width, dtype=np.float32)

    def along(values, count):
        positions = xs / max(width - 1, 1) * (count - 1)
        i0 = np.clip(np.floor(positions).astype(int), 0, count - 2)
        t = positions - i0
        t = t * t * (3 - 2 * t)
        return values[:, i0] * (1 - t) + values[:, i0 + 1] * t

    return 0.65 * along(fine, knots) + 0.35 * along(coarse, coarse_knots)


def brushed_metal(canvas, region, coverage, colour, rng, amount=0.018, streak_length=60.0,
                  sheen=0.05):
    """Paints brushed metal over the region: base colour, brushing and a soft vertical sheen."""
    if region.empty:
        return
    h, w = region.shape
    field = brushed_field(h, w, rng, streak_length)
    v = (region.py - region.y0) / max(h, 1)
    sheen_profile = sheen * (0.55 - v) * 1.4
    lum = field * amount + sheen_profile
    rgb = np.asarray(colour, np.float32)[None, None, :] * (1.0 + lum[..., None] * 2.2)
    canvas.paint(region, coverage, np.clip(rgb, 0.0, 1.0))


def spun_metal(canvas, region, coverage, cx, cy, colour, rng, radius, amount=0.05, rings=0.012):
    """Concentric (lathe-spun) metal: highlights that turn with the angle and fine rings."""
    if region.empty:
        return
    dx, dy = region.px - cx, region.py - cy
    r = np.hypot(dx, dy)
    theta = np.arctan2(dy, dx)
    ring_count = 1024
    ring_noise = rng.standard_normal(ring_count).astype(np.float32)
    ring_noise = np.convolve(ring_noise, np.array([0.25, 0.5, 0.25], np.float32), mode="same")
    ring_index = np.clip((r / max(radius, 1e-6) * (ring_count - 1)).astype(int), 0, ring_count - 1)
    anisotropic = amount * (np.cos(2.0 * (theta + 0.6)) * 0.75 + np.cos(4.0 * (theta + 0.2)) * 0.25)
    lum = anisotropic + rings * ring_noise[ring_index]
    rgb = np.asarray(colour, np.float32)[None, None, :] * (1.0 + lum[..., None] * 2.0)
    canvas.paint(region, coverage, np.clip(rgb, 0.0, 1.0))
