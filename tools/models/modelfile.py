"""Writes and reads the model files: a "SlimmableContainer" of two A2-shaped
"WaveNet" submodels (3 channels up to size 0.5, 8 channels up to 1.0)."""

import json

import numpy as np

from a2net import HEAD_TAPS, KERNEL_SIZES, NEGATIVE_SLOPE

VERSION = "0.7.0"
SMALL_MAX_VALUE = 0.5
FULL_MAX_VALUE = 1.0
# Fixed so that the files are reproducible byte for byte.
TRAINING_DATE = {"year": 2025, "month": 3, "day": 14, "hour": 12, "minute": 0, "second": 0}


def wavenet_config(channels, dilations, head_scale):
    layers = len(KERNEL_SIZES)
    return {
        "layers": [{
            "input_size": 1,
            "condition_size": 1,
            "head": {"out_channels": 1, "kernel_size": HEAD_TAPS, "bias": True},
            "channels": channels,
            "bottleneck": channels,
            "kernel_sizes": list(KERNEL_SIZES),
            "dilations": list(dilations),
            "activation": [{"type": "LeakyReLU", "negative_slope": NEGATIVE_SLOPE}] * layers,
            "gating_mode": ["none"] * layers,
            "layer1x1": {"active": True, "groups": 1},
            "head1x1": {"active": False, "out_channels": channels, "groups": 1},
            "groups_input": 1,
            "groups_input_mixin": 1,
        }],
        "head": None,
        "head_scale": head_scale,
        "in_channels": 1,
    }


def metadata(loudness, gain):
    return {"date": dict(TRAINING_DATE), "loudness": round(float(loudness), 3), "gain": round(float(gain), 3)}


def submodel(channels, dilations, weights, sample_rate, loudness, gain):
    weights = np.asarray(weights, dtype=np.float32)
    return {
        "version": VERSION,
        "architecture": "WaveNet",
        "config": wavenet_config(channels, dilations, float(weights[-1])),
        # float32 -> exact float64 -> shortest text that reads back to that float64,
        # so the engine gets every weight bit for bit.
        "weights": [float(w) for w in weights],
        "sample_rate": sample_rate,
        "metadata": metadata(loudness, gain),
    }


def container(small, full, sample_rate):
    """The two submodels in one file; the container's metadata is the full model's."""
    return {
        "version": VERSION,
        "architecture": "SlimmableContainer",
        "config": {"submodels": [{"max_value": SMALL_MAX_VALUE, "model": small},
                                 {"max_value": FULL_MAX_VALUE, "model": full}]},
        "weights": [],
        "sample_rate": sample_rate,
        "metadata": full["metadata"],
    }


def to_text(model, exact_size=None):
    """The file's text. With `exact_size`, pads with white space (insignificant in
    JSON) before the closing brace to reach that many bytes."""
    text = json.dumps(model)
    if exact_size is not None:
        if len(text) > exact_size:
            raise ValueError("model text is %d bytes, more than the %d required" % (len(text), exact_size))
        text = text[:-1] + "\n" * (exact_size - len(text)) + "}"
    return text


def submodel_weights(model_file, index):
    entry = model_file["config"]["submodels"][index]["model"]
    return np.asarray(entry["weights"], dtype=np.float32), entry["config"]["layers"][0]["channels"]
