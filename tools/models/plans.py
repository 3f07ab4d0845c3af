"""The model files to make: the eight preamp characters of ZARVEK PRE and the
transformer of ZARVEK BUS, each at 48 kHz and 96 kHz."""

import os
import zlib

# The BUS's two files must have exactly these sizes.
BUS_FILE_SIZES = {48000: 310454, 96000: 316039}

# Held-out error-to-signal ratios the 3- and 8-channel submodels should stay below.
ESR_AIMS = {3: 0.05, 8: 0.02}

PRE_DEVICES = ("Discrete12", "Transformer", "GraphiteRack", "PureOne", "ClassA73", "Vintage25", "RedChannel",
               "Console4K")


class Plan:
    """One model file to make."""

    def __init__(self, stage, rate, file_name, folder, exact_size=None):
        self.stage = stage
        self.rate = rate
        self.file_name = file_name
        self.folder = folder
        self.exact_size = exact_size

    @property
    def is_bus(self):
        return self.folder.startswith("VuzizaDor")

    @property
    def stem(self):
        return os.path.splitext(self.file_name)[0]

    def seed(self, purpose):
        return zlib.crc32(("%s/%s" % (self.file_name, purpose)).encode())


def plans():
    """Every file, the 48 kHz one of a device before its 96 kHz one (which starts
    from the 48 kHz weights)."""
    out = []
    for name in PRE_DEVICES:
        out.append(Plan(name, 48000, "%sNormal48.json" % name, os.path.join("DadereRur", "models")))
        out.append(Plan(name, 96000, "DadereRur%sAtomic96A2.json" % name, os.path.join("DadereRur", "models")))
    for rate in (48000, 96000):
        file_name = "V600TransformerNormal48.json" if rate == 48000 else "VuzizaDorV600TransformerAtomic96A2.json"
        out.append(Plan("V600Transformer", rate, file_name, os.path.join("VuzizaDor", "models"),
                        BUS_FILE_SIZES[rate]))
    return out
