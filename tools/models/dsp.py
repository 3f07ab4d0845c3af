"""Analog-style building blocks of the reference stages.

Every block is designed for the rate it runs at, so one stage description gives
the same circuit at any rate. Stages run oversampled (see `run_oversampled`) so
that the distortion products they create are band-limited before they return
to the model rate.
"""

import math

import numpy as np
from scipy import signal

# The rate every reference stage runs at: 8x of 48 kHz and 4x of 96 kHz.
PROCESSING_RATE = 384000

# Stage memory is well below this, so pieces processed with this much pre-roll
# join without a seam.
PREROLL_SECONDS = 0.5
PIECE_SECONDS = 6.0


def _rbj(kind, freq, fs, q=0.7071, gain_db=0.0):
    """One biquad from the audio-EQ cookbook, as an sos row."""
    a_gain = 10.0 ** (gain_db / 40.0)
    w0 = 2.0 * math.pi * freq / fs
    cw, sw = math.cos(w0), math.sin(w0)
    alpha = sw / (2.0 * q)
    if kind == "lowpass":
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "highpass":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    elif kind == "peak":
        b = [1 + alpha * a_gain, -2 * cw, 1 - alpha * a_gain]
        a = [1 + alpha / a_gain, -2 * cw, 1 - alpha / a_gain]
    elif kind == "lowshelf":
        s = 2 * math.sqrt(a_gain) * alpha
        b = [a_gain * ((a_gain + 1) - (a_gain - 1) * cw + s),
             2 * a_gain * ((a_gain - 1) - (a_gain + 1) * cw),
             a_gain * ((a_gain + 1) - (a_gain - 1) * cw - s)]
        a = [(a_gain + 1) + (a_gain - 1) * cw + s,
             -2 * ((a_gain - 1) + (a_gain + 1) * cw),
             (a_gain + 1) + (a_gain - 1) * cw - s]
    elif kind == "highshelf":
        s = 2 * math.sqrt(a_gain) * alpha
        b = [a_gain * ((a_gain + 1) + (a_gain - 1) * cw + s),
             -2 * a_gain * ((a_gain - 1) + (a_gain + 1) * cw),
             a_gain * ((a_gain + 1) + (a_gain - 1) * cw - s)]
        a = [(a_gain + 1) - (a_gain - 1) * cw + s,
             2 * ((a_gain - 1) - (a_gain + 1) * cw),
             (a_gain + 1) - (a_gain - 1) * cw - s]
    else:
        raise ValueError(kind)
    return np.array([b[0] / a[0], b[1] / a[0], b[2] / a[0], 1.0, a[1] / a[0], a[2] / a[0]])


def _first_order(kind, freq, fs):
    """First-order low- or high-pass by the bilinear transform, as an sos row."""
    k = math.tan(math.pi * freq / fs)
    if kind == "lowpass":
        b = [k / (1 + k), k / (1 + k), 0.0]
    else:
        b = [1 / (1 + k), -1 / (1 + k), 0.0]
    return np.array([b[0], b[1], b[2], 1.0, (k - 1) / (k + 1), 0.0])


class Filter:
    """A linear filter given by analog-style sections, realised at run time."""

    def __init__(self, *sections):
        self.sections = sections

    def sos(self, fs):
        rows = []
        for section in self.sections:
            kind, args = section[0], section[1:]
            if kind in ("lowpass1", "highpass1"):
                rows.append(_first_order(kind[:-1], args[0], fs))
            else:
                rows.append(_rbj(kind, args[0], fs, *args[1:]))
        return np.vstack(rows)

    def __call__(self, x, fs):
        return signal.sosfilt(self.sos(fs), x)


def one_pole_smooth(x, seconds, fs):
    """Linear one-pole smoother (time constant in seconds)."""
    coeff = math.exp(-1.0 / (seconds * fs))
    return signal.lfilter([1.0 - coeff], [1.0, -coeff], x)


def asym_tanh(x, positive_rail, negative_rail):
    """tanh soft clip with its own rail per polarity; slope 1 and curvature 0 at rest."""
    return np.where(x >= 0, positive_rail * np.tanh(x / positive_rail),
                    negative_rail * np.tanh(x / negative_rail))


def rail_clip(x, rail, knee):
    """Op-amp style clip: linear, then a knee of the given hardness into the rail."""
    return x / (1.0 + np.abs(x / rail) ** knee) ** (1.0 / knee)


def softplus(x, sharpness):
    return np.logaddexp(0.0, sharpness * x) / sharpness


def triode(x, bias, grid_limit):
    """Plate-current curve of a triode around its operating point, normalised to slope 1.

    The grid is soft-limited where it starts to conduct; towards cut-off the current
    fades smoothly; the 3/2 power law in between gives the even harmonics.
    """
    grid = x - softplus(x - grid_limit, 8.0) + softplus(-grid_limit, 8.0)

    def current(v):
        return softplus(v + bias, 4.0) ** 1.5

    rest = current(0.0)
    slope = 1.5 * softplus(bias, 4.0) ** 0.5 / (1.0 + math.exp(-4.0 * bias))
    return (current(grid) - rest) / slope


def flux_saturation(x, fs, corner, flux_limit, amount, offset=0.0):
    """Core saturation of a transformer: the flux is the low-passed voltage, and
    the part of it beyond the core's limit is subtracted from the output, so only
    loud low frequencies distort. `offset` biases the core for even harmonics."""
    flux = Filter(("lowpass1", corner))(x, fs)
    saturated = flux_limit * (np.tanh((flux + offset) / flux_limit) - math.tanh(offset / flux_limit))
    return x - amount * (flux - saturated)


def soft_highs(x, fs, corner, ceiling):
    """Soft limit on loud highs, as an amplifier's limited slew rate gives: the band
    above `corner` is soft-clipped at `ceiling`, the rest passes untouched."""
    highs = Filter(("highpass1", corner))(x, fs)
    return x - highs + ceiling * np.tanh(highs / ceiling)


def run_oversampled(stage, x, fs):
    """Runs `stage(y, PROCESSING_RATE)` on x (at rate fs) and returns the result at fs.

    Long signals are cut into pieces with pre-roll so memory stays small."""
    factor = PROCESSING_RATE // fs
    assert factor * fs == PROCESSING_RATE
    piece = int(PIECE_SECONDS * fs)
    preroll = int(PREROLL_SECONDS * fs)
    out = np.empty(len(x))
    for start in range(0, len(x), piece):
        begin = max(0, start - preroll)
        end = min(len(x), start + piece)
        chunk = np.asarray(x[begin:end], dtype=np.float64)
        up = signal.resample_poly(chunk, factor, 1)
        processed = stage(up, PROCESSING_RATE)
        down = signal.resample_poly(processed, 1, factor)
        out[start:end] = down[start - begin:start - begin + (end - start)]
    return out
