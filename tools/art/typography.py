"""Legends: text rendered with the bundled fonts into coverage masks."""

import functools
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

from canvas import Region

FONT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "fonts")

SANS = "OpenSans-Regular.ttf"
SANS_BOLD = "OpenSans-Bold.ttf"
MONO_BOLD = "JetBrainsMono-Bold.ttf"


@functools.lru_cache(maxsize=None)
def font(name, pixel_size):
    return ImageFont.truetype(os.path.join(FONT_DIR, name), max(1, int(round(pixel_size))))


def text_mask(text, face, pixel_size, tracking=0.0, blur=0.0):
    """A coverage mask of one line of text, cropped to its ink.

    tracking is extra space between letters as a fraction of the pixel size; blur
    (pixels) softens the mask into a glow and widens it by the blur's reach.
    """
    f = font(face, pixel_size)
    gap = tracking * pixel_size
    advances = [f.getlength(ch) for ch in text]
    pad = 2 + int(np.ceil(blur * 3))
    width = int(np.ceil(sum(advances) + gap * max(0, len(text) - 1))) + 2 * pad
    ascent, descent = f.getmetrics()
    height = ascent + descent + 2 * pad
    image = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(image)
    x = float(pad)
    for ch, advance in zip(text, advances):
        draw.text((x, pad), ch, font=f, fill=255)
        x += advance + gap
    if blur > 0:
        image = image.filter(ImageFilter.GaussianBlur(blur))
    mask = np.asarray(image, np.float32) / 255.0
    rows = np.nonzero(mask.max(axis=1) > 0.004)[0]
    cols = np.nonzero(mask.max(axis=0) > 0.004)[0]
    if len(rows) == 0:
        return np.zeros((1, 1), np.float32)
    return mask[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]


def place_text(canvas, text, face, pixel_size, cx, cy, colour, tracking=0.0, opacity=1.0,
               align="centre", blur=0.0):
    """Paints text with its ink box centred at (cx, cy), or starting at cx when align is "left"."""
    mask = text_mask(text, face, pixel_size, tracking, blur) * opacity
    h, w = mask.shape
    x0 = cx - w / 2.0 if align == "centre" else cx if align == "left" else cx - w
    x0, y0 = int(round(x0)), int(round(cy - h / 2.0))
    region = Region(canvas, x0, y0, x0 + w, y0 + h)
    if region.empty:
        return
    mh, mw = region.shape
    sub = mask[region.y0 - y0:region.y0 - y0 + mh, region.x0 - x0:region.x0 - x0 + mw]
    canvas.paint(region, sub, colour)
    return region


def engraved_text(canvas, text, face, pixel_size, cx, cy, fill, tracking=0.0, depth=None):
    """Text cut into metal and filled: a dark lip above, a light lip below, then the fill."""
    depth = depth if depth is not None else max(0.6, pixel_size * 0.045)
    place_text(canvas, text, face, pixel_size, cx, cy - depth, (0.0, 0.0, 0.0), tracking, 0.55)
    place_text(canvas, text, face, pixel_size, cx, cy + depth, (1.0, 1.0, 1.0), tracking, 0.10)
    place_text(canvas, text, face, pixel_size, cx, cy, fill, tracking)
