"""Float canvases and the compositing the pictures are built from.

Colours are sRGB triples in 0..1. A canvas keeps premultiplied colour and an
alpha plane, so an opaque picture and a picture with transparency composite the
same way. Shapes are signed distance fields in pixels (negative inside): their
coverage gives exact anti-aliasing at any picture size, and their gradients give
the bevels and shadows.
"""

import numpy as np
from PIL import Image


class Region:
    """An integer window of a canvas with the pixel-centre coordinates of its pixels."""

    def __init__(self, canvas, x0, y0, x1, y1):
        self.x0 = max(0, int(np.floor(x0)))
        self.y0 = max(0, int(np.floor(y0)))
        self.x1 = min(canvas.width, int(np.ceil(x1)))
        self.y1 = min(canvas.height, int(np.ceil(y1)))
        self.empty = self.x1 <= self.x0 or self.y1 <= self.y0
        if not self.empty:
            xs = np.arange(self.x0, self.x1, dtype=np.float32) + 0.5
            ys = np.arange(self.y0, self.y1, dtype=np.float32) + 0.5
            self.px, self.py = np.meshgrid(xs, ys)

    @property
    def slices(self):
        return slice(self.y0, self.y1), slice(self.x0, self.x1)

    @property
    def shape(self):
        return self.y1 - self.y0, self.x1 - self.x0


class Canvas:
    def __init__(self, width, height, colour=None):
        """A transparent canvas, or an opaque one filled with `colour`."""
        self.width, self.height = int(width), int(height)
        self.rgb = np.zeros((self.height, self.width, 3), np.float32)
        self.alpha = np.zeros((self.height, self.width), np.float32)
        if colour is not None:
            self.rgb[:] = colour
            self.alpha[:] = 1.0

    def region(self, x0, y0, x1, y1, margin=2.0):
        return Region(self, x0 - margin, y0 - margin, x1 + margin, y1 + margin)

    def whole(self):
        return Region(self, 0, 0, self.width, self.height)

    def paint(self, region, coverage, colour):
        """Composites `colour` (a triple or a per-pixel array) over the region with `coverage`."""
        if region.empty:
            return
        c = np.clip(coverage, 0.0, 1.0).astype(np.float32)
        colour = np.asarray(colour, np.float32)
        ys, xs = region.slices
        rgb = self.rgb[ys, xs]
        rgb *= (1.0 - c)[..., None]
        rgb += colour * c[..., None] if colour.ndim == 3 else colour[None, None, :] * c[..., None]
        a = self.alpha[ys, xs]
        a *= 1.0 - c
        a += c

    def cut(self, region, coverage):
        """Makes the covered pixels transparent (an opening through the picture)."""
        if region.empty:
            return
        keep = 1.0 - np.clip(coverage, 0.0, 1.0).astype(np.float32)
        ys, xs = region.slices
        self.rgb[ys, xs] *= keep[..., None]
        self.alpha[ys, xs] *= keep

    def shade(self, region, amount, light=1.0, dark=1.0):
        """Lightens where `amount` > 0 and darkens where it is < 0 (bevels, sheen)."""
        self.paint(region, np.clip(amount, 0, None) * light, (1.0, 1.0, 1.0))
        self.paint(region, np.clip(-amount, 0, None) * dark, (0.0, 0.0, 0.0))

    def straight_rgb(self):
        a = np.maximum(self.alpha, 1e-6)[..., None]
        return np.where(self.alpha[..., None] > 0, self.rgb / a, 0.0)

    def to_image(self, opaque):
        """8-bit picture: RGB when opaque, else RGBA with straight (unpremultiplied) colour."""
        rgb = np.clip(np.rint(self.straight_rgb() * 255.0), 0, 255).astype(np.uint8)
        if opaque:
            return Image.fromarray(rgb, "RGB")
        a = np.clip(np.rint(self.alpha * 255.0), 0, 255).astype(np.uint8)
        rgb[a == 0] = 0
        return Image.fromarray(np.dstack([rgb, a]), "RGBA")

    def draw_image(self, image, x, y):
        """Composites an RGBA PIL picture with its top-left corner at pixel (x, y)."""
        data = np.asarray(image.convert("RGBA"), np.float32) / 255.0
        region = Region(self, x, y, x + data.shape[1], y + data.shape[0])
        if region.empty:
            return
        sy, sx = region.y0 - int(np.floor(y)), region.x0 - int(np.floor(x))
        h, w = region.shape
        part = data[sy:sy + h, sx:sx + w]
        self.paint(region, part[..., 3], part[..., :3])


# ---------------------------------------------------------------- distance fields

def sd_circle(px, py, cx, cy, r):
    return np.hypot(px - cx, py - cy) - r


def sd_round_rect(px, py, x, y, w, h, r):
    r = min(r, w / 2.0, h / 2.0)
    qx = np.abs(px - (x + w / 2.0)) - (w / 2.0 - r)
    qy = np.abs(py - (y + h / 2.0)) - (h / 2.0 - r)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - r


def sd_segment(px, py, ax, ay, bx, by, half_width):
    """A capsule: the segment a-b thickened by half_width on each side."""
    vx, vy = bx - ax, by - ay
    length2 = max(vx * vx + vy * vy, 1e-9)
    t = np.clip(((px - ax) * vx + (py - ay) * vy) / length2, 0.0, 1.0)
    return np.hypot(px - ax - t * vx, py - ay - t * vy) - half_width


def sd_polygon(px, py, points):
    """Exact signed distance to a closed polygon given as (x, y) vertices."""
    pts = np.asarray(points, np.float32)
    d = (px - pts[0, 0]) ** 2 + (py - pts[0, 1]) ** 2
    sign = np.ones_like(px)
    n = len(pts)
    for i in range(n):
        j = (i - 1) % n
        ex, ey = pts[j, 0] - pts[i, 0], pts[j, 1] - pts[i, 1]
        wx, wy = px - pts[i, 0], py - pts[i, 1]
        t = np.clip((wx * ex + wy * ey) / max(ex * ex + ey * ey, 1e-9), 0.0, 1.0)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = py >= pts[i, 1]
        c2 = py < pts[j, 1]
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        sign = np.where(flip, -sign, sign)
    return sign * np.sqrt(d)


def coverage(d, softness=1.0):
    """Anti-aliased coverage of a distance field; softness widens the edge in pixels."""
    return np.clip(0.5 - d / softness, 0.0, 1.0)


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def gradient(d):
    """Unit outward normal of a distance field (x and y components)."""
    gy, gx = np.gradient(d)
    norm = np.maximum(np.hypot(gx, gy), 1e-6)
    return gx / norm, gy / norm


# The light comes from above and slightly left (y grows downwards).
LIGHT = (-0.32, -0.95)


def bevel_light(d, width):
    """Shading of a raised edge of the given width: > 0 lit, < 0 in shadow."""
    nx, ny = gradient(d)
    facing = nx * LIGHT[0] + ny * LIGHT[1]
    profile = smoothstep(-width, -width * 0.15, d) * (1.0 - smoothstep(-0.4, 0.6, d))
    return facing * profile
