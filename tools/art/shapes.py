"""Shapes with a bounding box and a signed distance field (pixel units)."""

import numpy as np

import canvas as cv


class RoundRect:
    def __init__(self, x, y, w, h, r=0.0):
        self.x, self.y, self.w, self.h, self.r = x, y, w, h, r

    def sdf(self, px, py):
        return cv.sd_round_rect(px, py, self.x, self.y, self.w, self.h, self.r)

    def bounds(self):
        return self.x, self.y, self.x + self.w, self.y + self.h

    def inset(self, amount):
        return RoundRect(self.x + amount, self.y + amount, self.w - 2 * amount, self.h - 2 * amount,
                         max(0.0, self.r - amount))

    def moved(self, dx, dy):
        return RoundRect(self.x + dx, self.y + dy, self.w, self.h, self.r)

    @property
    def centre(self):
        return self.x + self.w / 2.0, self.y + self.h / 2.0


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def sdf(self, px, py):
        return cv.sd_circle(px, py, self.cx, self.cy, self.r)

    def bounds(self):
        return self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r

    def inset(self, amount):
        return Circle(self.cx, self.cy, self.r - amount)

    def moved(self, dx, dy):
        return Circle(self.cx + dx, self.cy + dy, self.r)

    @property
    def centre(self):
        return self.cx, self.cy


class Polygon:
    """A closed polygon; inset and rounding work on its distance field."""

    def __init__(self, points, rounding=0.0, offset=0.0):
        self.points = np.asarray(points, np.float32)
        self.rounding = rounding
        self.offset = offset

    def sdf(self, px, py):
        return cv.sd_polygon(px, py, self.points) - self.rounding + self.offset

    def bounds(self):
        x0, y0 = self.points.min(axis=0)
        x1, y1 = self.points.max(axis=0)
        grow = self.rounding - self.offset
        return x0 - grow, y0 - grow, x1 + grow, y1 + grow

    def inset(self, amount):
        return Polygon(self.points, self.rounding, self.offset + amount)

    def moved(self, dx, dy):
        return Polygon(self.points + np.array([dx, dy], np.float32), self.rounding, self.offset)

    @property
    def centre(self):
        x0, y0, x1, y1 = self.bounds()
        return (x0 + x1) / 2.0, (y0 + y1) / 2.0


class Segment:
    def __init__(self, ax, ay, bx, by, half_width):
        self.a, self.b, self.half = (ax, ay), (bx, by), half_width

    def sdf(self, px, py):
        return cv.sd_segment(px, py, *self.a, *self.b, self.half)

    def bounds(self):
        xs, ys = (self.a[0], self.b[0]), (self.a[1], self.b[1])
        return min(xs) - self.half, min(ys) - self.half, max(xs) + self.half, max(ys) + self.half

    def moved(self, dx, dy):
        return Segment(self.a[0] + dx, self.a[1] + dy, self.b[0] + dx, self.b[1] + dy, self.half)


def region_of(canvas, shape, margin=3.0):
    x0, y0, x1, y1 = shape.bounds()
    return canvas.region(x0, y0, x1, y1, margin)
