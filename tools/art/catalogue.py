"""Every picture the editors embed: its folder, file name, pixel size, alpha and drawing."""

import functools
import math

import badges
import bus_faces
import controls
import knobs
import mark
import materials as mt
import plates
import pre_faces
from canvas import Canvas
from face import seeded
from geometry import HEADER_BAND, SIZE_NAMES, SURFACE_OVERSAMPLING, WINDOW_SIZES, design_scale

SHARED = "Shared/images"
PRE = "DadereRur/images"
BUS = "VuzizaDor/images"


class Picture:
    def __init__(self, folder, name, size, opaque, draw):
        self.folder, self.name, self.size, self.opaque, self.draw = folder, name, size, opaque, draw


def service_plate(width, height):
    c = Canvas(width, height)
    plates.draw_plate(c, 0, 0, width, height, seeded("serviceSwitch"))
    return c


def header_overlay(face_canvas):
    """The face's header band, opaque between the band's rows and transparent elsewhere."""
    c = Canvas(face_canvas.width, face_canvas.height)
    k = design_scale(face_canvas.width)
    # The rows whose centres lie inside the band.
    top = int(math.ceil(HEADER_BAND[0] * k - 0.5))
    bottom = int(math.ceil(HEADER_BAND[1] * k - 0.5))
    c.rgb[top:bottom] = face_canvas.rgb[top:bottom]
    c.alpha[top:bottom] = face_canvas.alpha[top:bottom]
    return c


def surface_size(index):
    w, h = WINDOW_SIZES[index]
    return w * SURFACE_OVERSAMPLING, h * SURFACE_OVERSAMPLING


def pictures():
    """The whole set, in the order of the contact sheet."""
    out = []
    add = lambda *args: out.append(Picture(*args))  # noqa: E731

    # A face and its header overlay come from one drawing.
    pre_main = functools.lru_cache(maxsize=1)(pre_faces.main_face)
    bus_surface = functools.lru_cache(maxsize=1)(bus_faces.surface)
    for i, size_name in enumerate(SIZE_NAMES):
        add(PRE, "surface-%s.png" % size_name, surface_size(i), True, lambda i=i: pre_main(i))
        add(PRE, "header-%s.png" % size_name, surface_size(i), False, lambda i=i: header_overlay(pre_main(i)))
        add(PRE, "options-%s.png" % size_name, surface_size(i), True, lambda i=i: pre_faces.options_face(i))
    for i, size_name in enumerate(SIZE_NAMES):
        add(BUS, "surface-%s.png" % size_name, surface_size(i), True, lambda i=i: bus_surface(i))
        add(BUS, "optionsHeader-%s.png" % size_name, surface_size(i), False,
            lambda i=i: header_overlay(bus_surface(i)))
    add(BUS, "optionsBay-large.png", surface_size(2), True, bus_faces.options_bay)

    add(SHARED, "Viririvarar_Logo-EPS-Render.png", (569, 626), False, lambda: mark.signature(569, 626))
    add(SHARED, "serviceSwitch.png", (396, 204), False, lambda: service_plate(396, 204))
    add(SHARED, "valueHousing.png", (325, 115), False, lambda: controls.value_housing(325, 115))
    for colour in ("off", "green", "amber", "red"):
        add(SHARED, "meter-led-%s.png" % colour, (42, 36), False, lambda colour=colour: controls.led(42, 36, colour))

    knob_sets = [
        (SHARED, "mainKnob", 554, mt.COPPER),
        (PRE, "outputKnob", 554, mt.COLLAR_OUTPUT),
        (PRE, "headroomKnob", 574, mt.COLLAR_HEADROOM),
        (PRE, "textureKnob", 574, mt.COLLAR_TEXTURE),
    ]
    for folder, stem, side, collar in knob_sets:
        add(folder, stem + "Fixed.png", (side, side), False,
            lambda side=side, collar=collar, stem=stem: knobs.knob_body(side, collar, seeded(stem)))
        add(folder, stem + "Pointer.png", (side, side), False, lambda side=side: knobs.knob_pointer(side))
    add(PRE, "DadereRur-KnobRing-Design4-Chroma-v1.png", (1254, 1254), True,
        lambda: knobs.bezel_ring(1254, seeded("knobRing")))

    add(PRE, "lowCutSliderCap.png", (216, 246), False, lambda: controls.slider_cap(216, 246, "lowCut", mt.IVORY))
    add(PRE, "mixSliderCap.png", (216, 246), False, lambda: controls.slider_cap(216, 246, "mix", mt.AMBER))
    add(PRE, "lowCutTrack.png", (490, 32), False, lambda: controls.track_fill(490, 32))
    add(PRE, "mixTrack.png", (732, 32), False, lambda: controls.track_fill(732, 32))
    for state in ("off", "on"):
        add(PRE, "lowCutPower-%s.png" % state, (118, 122), False,
            lambda lit=state == "on": controls.power_key(118, 122, lit))
    for stem, legend in (("6", "6"), ("12", "12"), ("Bessel", "BES")):
        for state in ("off", "on"):
            add(PRE, "lowCutSlope%s-%s.png" % (stem, state), (101, 97), False,
                lambda legend=legend, lit=state == "on": controls.slope_key(101, 97, legend, lit))
    for caption in badges.CHARACTERS:
        for state in ("off", "on"):
            add(PRE, "model-%s-%s.png" % (caption.lower(), state), (246, 205), False,
                lambda caption=caption, lit=state == "on": badges.badge(246, 205, caption, lit))
    return out
