"""Where the editors put their controls: the one table every picture is drawn from.

Positions are in the editors' 1056 x 510 design space unless a row says it is in
window pixels. The surfaces are drawn at twice the window size, so a design point
p lands on picture pixel p x (picture width / 1056).
"""

DESIGN_WIDTH = 1056

WINDOW_SIZES = [(1056, 510), (1408, 680), (1760, 850)]
SIZE_NAMES = ["compact", "studio", "large"]
SURFACE_OVERSAMPLING = 2

# The header overlays are opaque from row 27 to row 163 of the compact picture's
# 1020 rows: design y 13.5 up to 82.
HEADER_BAND = (13.5, 82.0)

# Kit header layout per window size, in window pixels: mark, title block, five plates.
HEADER_ROWS = [
    {"mark": (50, 25, 40, 44), "title": (104, 25, 140, 44),
     "plates": [(254, 22, 99, 51), (401, 22, 99, 51), (549, 22, 99, 51), (697, 22, 99, 51), (844, 22, 99, 51)]},
    {"mark": (67, 34, 54, 59), "title": (139, 34, 186, 59),
     "plates": [(338, 30, 132, 68), (535, 30, 132, 68), (732, 30, 132, 68), (929, 30, 132, 68), (1126, 30, 132, 68)]},
    {"mark": (84, 42, 67, 74), "title": (173, 42, 234, 74),
     "plates": [(423, 37, 165, 85), (669, 37, 165, 85), (915, 37, 165, 85), (1161, 37, 165, 85), (1407, 37, 165, 85)]},
]

# The plate artwork's lamp hole: where the kit paints the plate lamp, as fractions
# of the plate (0.2 w plus the 0.0163 w lamp offset, 0.444 h plus 0.0035 h).
PLATE_LAMP = (0.2163, 0.4475, 0.0575, 0.112)

# ---------------------------------------------------------------- PRE main face

PRE_KNOBS = {
    # name: centre, slider rectangle; the knob picture's side is 0.72 x the slider's layout width
    "INPUT": {"centre": (126.50004, 267.49878), "rect": (46, 187, 161, 212), "layout_width": 161},
    "OUTPUT": {"centre": (928.49994, 267.49878), "rect": (848, 187, 161, 212), "layout_width": 161},
    "HEADROOM": {"centre": (251.88373, 229.21394), "rect": (163, 112, 178, 244), "layout_width": 178},
    "TEXTURE": {"centre": (804.11627, 229.21394), "rect": (715, 112, 178, 244), "layout_width": 178},
}
KNOB_PICTURE_FRACTION = 0.72

PRE_VALUE_BOX_Y = 364.5          # INPUT and OUTPUT value plates, centre y
PRE_VALUE_BOX = (87, 22.5)

PRE_METERS = [(213, 176, 55, 168), (788, 176, 55, 168)]     # IN PEAK, OUT PEAK housings
# The LEDs the editor draws into a meter: two columns of 22 at x + 17 and x + 34,
# 7 wide, from y + 16 down to y + h - 21 + 5; the editor clips to (x + 10, y + 11, w - 20, h - 27).
PRE_METER_WINDOW = (10, 11, -20, -27)

PRE_BADGES = {
    "x": [333, 437, 541, 645], "y": [194.5, 277.5], "size": (78, 64),
    "captions": ["12", "TR", "GR", "P1", "73", "25", "RED", "4K"],
}
PRE_NAME_DISPLAY = (287, 352, 482, 55)
PRE_STATUS_LABEL = (812, 385, 187, 24)

PRE_TRACK_TOP = 427.54181
PRE_TRACK_HEIGHT = 24.0
PRE_TRACKS = {
    "LOW CUT FREQUENCY": (156.55820, 293.46979),
    "MIX": (703.28369, 907.73022),
}
PRE_SLIDER_TEXT_BOX = (96, 18, 457)      # width, height, top y; centred on the track
PRE_LOW_CUT_BUTTON = (90, 434, 33, 35)
PRE_SLOPE_BUTTONS = [(313, 434, 36, 35), (347, 434, 36, 35), (381, 434, 35, 35)]
PRE_GAIN_MATCH = (463, 429, 130, 45)

# ---------------------------------------------------------------- options faces (design units)

# Both options pages: CLOSE, and the bottom row from INTRO to the language box.
OPTIONS_CLOSE = (858, 99, 110, 44)
OPTIONS_BOTTOM_ROW = [(62, 472, 110, 30), (270, 476, 140, 24), (510, 476, 70, 24)]

PRE_OPTIONS = {
    "realtime": [(356 + 117 * k, 205, 110, 51) for k in range(3)],
    "bounce": [(356 + 117 * k, 282, 110, 51) for k in range(3)],
    "sizes": [(347 + 126 * i, 414, 110, 44) for i in range(3)],
    "selector": (348, 341, 361, 36),
}
# HEADROOM and TEXTURE show their values as plain text in a box the editor places
# inside the knob: 92/163 of its width, from 0.8739 of its height, 0.1171 high.
PRE_OPTION_VALUE_BOX = (92 / 163, 0.8738739, 0.11711711)

# ---------------------------------------------------------------- BUS, one hand-placed row per size

BUS_ROWS = [
    {"knobs": [(46, 187, 161, 160), (324, 190, 106, 106), (466, 181, 124, 122), (626, 190, 106, 106), (848, 187, 161, 160)],
     "meters": [(213, 176, 55, 168), (788, 176, 55, 168)],
     "character": [(333, 319, 78, 64), (437, 319, 78, 64), (541, 319, 78, 64)], "sweet": (645, 319, 78, 64),
     "meter_view": (91, 415, 130, 44), "level_match": (835, 415, 130, 44), "scoreboard": (263, 415, 530, 55)},
    {"knobs": [(62, 250, 215, 214), (432, 253, 142, 141), (622, 242, 165, 163), (834, 253, 142, 141), (1131, 250, 215, 214)],
     "meters": [(284, 235, 74, 224), (1050, 235, 74, 224)],
     "character": [(444, 425, 104, 85), (582, 425, 104, 85), (722, 425, 104, 85)], "sweet": (860, 425, 104, 85),
     "meter_view": (121, 553, 174, 59), "level_match": (1114, 553, 174, 59), "scoreboard": (350, 553, 707, 73)},
    {"knobs": [(77, 312, 269, 267), (540, 316, 177, 176), (777, 302, 206, 204), (1043, 316, 177, 176), (1414, 312, 269, 267)],
     "meters": [(355, 294, 92, 280), (1313, 294, 92, 280)],
     "character": [(555, 532, 130, 106), (728, 532, 130, 106), (902, 532, 130, 106)], "sweet": (1075, 532, 130, 106),
     "meter_view": (151, 691, 217, 74), "level_match": (1392, 691, 217, 74), "scoreboard": (438, 692, 884, 92)},
]
# Knob centres of BUS DRIVE, CONSOLE LOAD, IRON, GLUE and OUTPUT in design units (scaled by window width / 1056 at every size).
BUS_KNOB_CENTRES = [(126.8194, 267.5459), (377.0541, 242.5486), (528.0, 242.6030),
                    (678.9459, 242.5486), (929.1807, 267.5459)]
BUS_CHARACTER_CAPTIONS = ["OPEN", "IRON", "PUNCH"]
# Value plates under the knobs: centre y, width and height in design units.
BUS_VALUE_BOX_BIG = (364.5, 87, 22.5)
# Side meter segments: 22 % of the width and 7.5 % of the height are left at each side.
BUS_METER_INSETS = (0.22, 0.075)
# The compare strip's read-outs, in design units.
BUS_COMPARE_BUTTONS = [(354.75, 96, 99, 51), (478.5, 96, 99, 51)]
BUS_COMPARE_STATE = (602.25, 104.25, 99, 34.5)
BUS_COMPARE_STATUS = (305, 388, 446, 19)

BUS_OPTIONS = {
    "knobs": [(62, 210, 116, 105), (194, 210, 116, 105), (348, 210, 116, 105), (480, 210, 116, 105)],
    "knob_value_height": 22,
    "realtime": [(642 + 118 * k, 205, 108, 44) for k in range(3)],
    "bounce": [(642 + 118 * k, 282, 108, 44) for k in range(3)],
    "sizes": [(642 + 118 * i, 411, 108, 44) for i in range(3)],
    "breathe": [(348 + 84 * k, 351, 80, 44) for k in range(3)],
    "reset": (194, 420, 110, 44),
    "selector": (62, 355, 246, 36),
}


def design_scale(picture_width):
    """Picture pixels per design unit."""
    return picture_width / DESIGN_WIDTH
