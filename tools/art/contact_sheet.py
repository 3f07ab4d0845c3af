"""One page with every picture, its folder, name, size and whether it has alpha."""

from PIL import Image, ImageDraw

import typography as ty

SHEET_WIDTH = 2400
MARGIN = 24
GAP = 20
LABEL_HEIGHT = 44
BACKGROUND = (34, 36, 38)
TEXT = (232, 228, 217)
DIM = (150, 150, 145)


def thumbnail_box(size):
    w, h = size
    if w >= 2000:
        return 560, 280
    if w >= 500:
        return 250, 250
    if w < 60:
        return w * 3, h * 3       # LEDs: shown enlarged, labelled with their real size
    return 170, 170


def checker(size, cell=8):
    """A checkerboard that shows where a picture is transparent."""
    image = Image.new("RGB", size, (92, 92, 92))
    draw = ImageDraw.Draw(image)
    for y in range(0, size[1], cell):
        for x in range((y // cell % 2) * cell, size[0], 2 * cell):
            draw.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(70, 70, 70))
    return image


def tile(picture, path):
    source = Image.open(path).convert("RGBA")
    box = thumbnail_box(picture.size)
    scale = min(box[0] / source.width, box[1] / source.height)
    thumb_size = (max(1, round(source.width * scale)), max(1, round(source.height * scale)))
    thumb = source.resize(thumb_size, Image.LANCZOS if scale < 1 else Image.NEAREST)
    width = max(box[0], 240)
    image = Image.new("RGB", (width, box[1] + LABEL_HEIGHT), BACKGROUND)
    under = checker(thumb_size) if not picture.opaque else Image.new("RGB", thumb_size)
    under.paste(thumb, (0, 0), thumb)
    image.paste(under, ((width - thumb_size[0]) // 2, box[1] - thumb_size[1]))
    draw = ImageDraw.Draw(image)
    draw.text((0, box[1] + 4), picture.name, font=ty.font(ty.SANS_BOLD, 15), fill=TEXT)
    detail = "%s  %d x %d  %s" % (picture.folder.split("/")[0], picture.size[0], picture.size[1],
                                  "opaque" if picture.opaque else "alpha")
    draw.text((0, box[1] + 23), detail, font=ty.font(ty.SANS, 13), fill=DIM)
    return image


# The four layers the editors build from the signature mark's alpha (not files of their own).
SIGNATURE_LAYERS = [("base", (232, 228, 217)), ("warm", (255, 248, 232)), ("cyan", (74, 222, 216)),
                    ("amber", (238, 183, 112))]
SIGNATURE_FILE = "Viririvarar_Logo-EPS-Render.png"


def signature_layer_tiles(path):
    alpha = Image.open(path).convert("RGBA").getchannel("A")
    tiles = []
    for name, colour in SIGNATURE_LAYERS:
        layer = Image.new("RGBA", alpha.size, colour + (255,))
        layer.putalpha(alpha)
        box = (170, 170)
        scale = min(box[0] / layer.width, box[1] / layer.height)
        thumb = layer.resize((round(layer.width * scale), round(layer.height * scale)), Image.LANCZOS)
        image = Image.new("RGB", (240, box[1] + LABEL_HEIGHT), BACKGROUND)
        image.paste(thumb, ((240 - thumb.width) // 2, box[1] - thumb.height), thumb)
        draw = ImageDraw.Draw(image)
        draw.text((0, box[1] + 4), "signature layer: " + name, font=ty.font(ty.SANS_BOLD, 15), fill=TEXT)
        draw.text((0, box[1] + 23), "built by the editor from the mark", font=ty.font(ty.SANS, 13), fill=DIM)
        tiles.append(image)
    return tiles


def sheet(drawn):
    tiles = []
    for picture, path in drawn:
        tiles.append(tile(picture, path))
        if picture.name == SIGNATURE_FILE:
            tiles += signature_layer_tiles(path)
    rows, row, x = [], [], MARGIN
    for t in tiles:
        if row and x + t.width > SHEET_WIDTH - MARGIN:
            rows.append(row)
            row, x = [], MARGIN
        row.append(t)
        x += t.width + GAP
    rows.append(row)
    title_height = 60
    height = title_height + sum(max(t.height for t in r) + GAP for r in rows) + MARGIN
    page = Image.new("RGB", (SHEET_WIDTH, height), BACKGROUND)
    draw = ImageDraw.Draw(page)
    draw.text((MARGIN, 16), "ZARVEK editor pictures: %d files (tools/art/generate.py)" % len(drawn),
              font=ty.font(ty.SANS_BOLD, 24), fill=TEXT)
    y = title_height
    for r in rows:
        x = MARGIN
        for t in r:
            page.paste(t, (x, y))
            x += t.width + GAP
        y += max(t.height for t in r) + GAP
    return page
