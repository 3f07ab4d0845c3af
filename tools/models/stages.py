"""The reference stages the models learn: eight preamp characters and the BUS's
transformer. Each is our own circuit sketch, described in analog terms (corner
frequencies, rails, drive) and run at the processing rate, so the 48 kHz and the
96 kHz models of a character learn the same device.

Levels: 1.0 is full scale at the model input. Each stage is scaled so that its
small-signal gain at 1 kHz is `gain_db`: the PRE brings the model path back up by
its own make-up per character, and the BUS adds +8.05 dB after its transformer.
"""

import math

import numpy as np

from dsp import (Filter, asym_tanh, flux_saturation, one_pole_smooth, rail_clip,
                 run_oversampled, soft_highs, triode, PROCESSING_RATE)


def discrete_12(x, fs):
    """Discrete op-amp channel: punchy low end, forward upper mids, output transformer."""
    x = Filter(("highpass", 16.0, 0.707), ("peak", 90.0, 0.8, 1.0), ("peak", 2800.0, 0.9, 0.7))(x, fs)
    x = asym_tanh(1.8 * x, 1.0, 0.8) / 1.8
    x = flux_saturation(x, fs, corner=30.0, flux_limit=0.35, amount=0.5, offset=0.03)
    return Filter(("lowpass", 45000.0, 0.6))(x, fs)


def transformer_pair(x, fs):
    """Input and output transformers around a gentle amplifier: thick, saturating lows,
    a slight bump at the bottom and a soft, resonant top."""
    x = Filter(("highpass", 22.0, 0.85))(x, fs)
    x = flux_saturation(x, fs, corner=25.0, flux_limit=0.12, amount=0.5, offset=0.01)
    x = asym_tanh(0.6 * x, 1.0, 0.9) / 0.6
    x = flux_saturation(x, fs, corner=35.0, flux_limit=0.16, amount=0.5)
    return Filter(("highshelf", 14000.0, 0.707, -0.8), ("lowpass", 38000.0, 1.1))(x, fs)


def graphite_rack(x, fs):
    """Op-amp rack: clean and open until the rails, then a firm knee."""
    x = Filter(("highpass1", 10.0), ("lowshelf", 120.0, 0.707, -0.5), ("peak", 3500.0, 1.0, 0.8))(x, fs)
    x = rail_clip(1.6 * x, 1.0, 5.0) / 1.6
    return Filter(("lowpass", 60000.0, 0.707))(x, fs)


def pure_one(x, fs):
    """Very high headroom: flat, with only a faint, soft odd-order curve when pushed."""
    x = Filter(("highpass", 8.0, 0.707))(x, fs)
    x = rail_clip(0.6 * (x + 0.004), 1.0, 2.2) / 0.6 - rail_clip(0.6 * 0.004, 1.0, 2.2) / 0.6
    return Filter(("lowpass1", 80000.0))(x, fs)


def class_a_73(x, fs):
    """Transformer-coupled class-A: strong second harmonic, warm low mids, rounded air."""
    x = Filter(("highpass1", 28.0))(x, fs)
    x = flux_saturation(x, fs, corner=40.0, flux_limit=0.3, amount=0.7, offset=0.05)
    x = asym_tanh(1.6 * x, 1.0, 0.55) / 1.6
    return Filter(("peak", 220.0, 0.7, 1.2), ("highshelf", 15000.0, 0.707, -1.0),
                  ("lowpass", 35000.0, 0.707))(x, fs)


def vintage_25(x, fs):
    """Valve preamp: triode curve whose bias sags with the programme, coupling
    capacitor, output transformer, dark top."""
    x = Filter(("highpass", 35.0, 0.707))(x, fs)
    v = 1.2 * x
    sag = one_pole_smooth(np.abs(v), 0.015, fs)
    x = triode(v - 0.25 * sag, bias=0.6, grid_limit=0.5) / 1.2
    x = Filter(("highpass1", 20.0))(x, fs)
    x = flux_saturation(x, fs, corner=30.0, flux_limit=0.3, amount=0.5)
    return Filter(("lowpass", 14000.0, 0.6), ("lowpass1", 40000.0))(x, fs)


def red_channel(x, fs):
    """Aggressive channel: highs are emphasised into an asymmetric clipper and taken
    back after it, so the top breaks up first; forward mids."""
    x = Filter(("highpass", 40.0, 0.6), ("highshelf", 2200.0, 0.707, 5.0))(x, fs)
    x = asym_tanh(2.0 * x, 0.9, 0.7) / 2.0
    return Filter(("highshelf", 2200.0, 0.707, -5.0), ("peak", 1300.0, 0.9, 1.5),
                  ("lowpass", 30000.0, 0.707))(x, fs)


def console_4k(x, fs):
    """Console channel: tight third-order low cut, bright shelf, a soft limit on loud
    highs and op-amp rails."""
    x = Filter(("highpass", 22.0, 1.0), ("highpass1", 22.0), ("lowshelf", 80.0, 0.707, -0.5),
               ("highshelf", 9000.0, 0.707, 1.0))(x, fs)
    x = soft_highs(x, fs, corner=5000.0, ceiling=0.5)
    x = rail_clip(1.4 * (x + 0.02), 1.0, 3.5) / 1.4 - rail_clip(1.4 * 0.02, 1.0, 3.5) / 1.4
    return Filter(("lowpass", 50000.0, 0.707))(x, fs)


def v600_transformer(x, fs):
    """The BUS transformer: gentle core saturation of loud lows, a faint even-order
    lean and a wide, smooth top. Its output winding passes no DC, so the DC the
    even-order lean makes of loud programme is blocked."""
    x = Filter(("highpass", 12.0, 0.6), ("peak", 45.0, 1.0, 0.4))(x, fs)
    x = flux_saturation(x, fs, corner=20.0, flux_limit=0.5, amount=0.5, offset=0.02)
    x = asym_tanh(0.7 * x, 1.0, 0.92) / 0.7
    return Filter(("highpass1", 3.0), ("lowpass1", 70000.0), ("lowpass", 48000.0, 0.8))(x, fs)


class Drive:
    """The input levels a device meets. Peaks are drawn from `peak_range_db`; a
    share of segments instead comes overdriven through the PRE's soft limiter."""

    def __init__(self, peak_range_db, limited_fraction=0.0, limited_overdrive_db=0.0):
        self.peak_range_db = peak_range_db
        self.limited_fraction = limited_fraction
        self.limited_overdrive_db = limited_overdrive_db


# The PRE soft-limits its model input to 1.35, and often drives into that limit;
# the BUS feeds its bus signal up to 8 dB hotter than full scale.
PRE_DRIVE = Drive((-50.0, 3.0), limited_fraction=0.08, limited_overdrive_db=9.0)
BUS_DRIVE = Drive((-50.0, 9.0))


class Stage:
    def __init__(self, circuit, gain_db, drive):
        self.circuit = circuit
        self.gain_db = gain_db
        self.drive = drive
        self._scale = None

    def scale(self):
        """Output factor that sets the small-signal gain at 1 kHz to gain_db."""
        if self._scale is None:
            fs = PROCESSING_RATE
            t = np.arange(int(0.25 * fs)) / fs
            level = 10.0 ** (-60.0 / 20.0)
            probe = level * np.sin(2.0 * math.pi * 1000.0 * t)
            out = self.circuit(probe, fs)[len(t) // 2:]
            measured = math.sqrt(np.mean(out ** 2)) / (level / math.sqrt(2.0))
            self._scale = 10.0 ** (self.gain_db / 20.0) / measured
        return self._scale

    def __call__(self, x, fs):
        """The stage's output for x sampled at fs (48 or 96 kHz)."""
        return self.scale() * run_oversampled(self.circuit, x, fs)


# Small-signal gains: the inverse of the PRE's model-path make-up for the kernel
# each character is paired with, and -8.05 dB for the BUS (its iron stage adds
# +8.05 dB back).
STAGES = {
    "Discrete12": Stage(discrete_12, -6.02, PRE_DRIVE),
    "Transformer": Stage(transformer_pair, -8.09, PRE_DRIVE),
    "GraphiteRack": Stage(graphite_rack, -6.63, PRE_DRIVE),
    "PureOne": Stage(pure_one, -12.65, PRE_DRIVE),
    "ClassA73": Stage(class_a_73, -5.50, PRE_DRIVE),
    "Vintage25": Stage(vintage_25, -10.16, PRE_DRIVE),
    "RedChannel": Stage(red_channel, -9.12, PRE_DRIVE),
    "Console4K": Stage(console_4k, -11.50, PRE_DRIVE),
    "V600Transformer": Stage(v600_transformer, -8.05, BUS_DRIVE),
}
