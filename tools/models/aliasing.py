"""Aliasing of a model, from its steady response to sines.

Each test sine completes exactly k cycles in N samples, with N prime. One period of
the steady output is then periodic in N, and its spectrum over those N samples has
no leakage: harmonic h lies on bin h*k when h*k is below half of N, and otherwise
folds back onto a bin that is never a multiple of k (N is prime, so h*k = +-j*k
modulo N needs h = +-j modulo N, an order near N). So a bin is harmonic exactly
when its index is a multiple of k; everything else is aliasing.
"""

import math

import numpy as np

# Period lengths of the test sines: primes, about 10 Hz of resolution at each rate.
MEASURE_PERIODS = {44100: 4409, 48000: 4801, 96000: 9601}
# Frequencies up to 17 kHz at 48 kHz and 34 kHz at 96 kHz, where the loudest
# harmonics fold back.
MEASURE_FREQUENCIES = {48000: [1000.0 + 2000.0 * i for i in range(9)],
                       96000: [2000.0 + 4000.0 * i for i in range(9)]}
# The cells at which the PRE's aliasing is measured: each test tone at each peak level
# into each preamp (choice labels), at each quality, with and without Input +12, at
# both common host rates.
PRE_FREQUENCIES = [5000.0, 9000.0, 13000.0, 17000.0]
PRE_PREAMPS = ["12", "TR", "GR", "P1", "73", "25", "RED", "4K"]
# The host's arguments per quality: HIGH as a bounce renders it.
PRE_QUALITIES = {"ECO": ["--param", "Eco Quality=On"], "NORMAL": [], "HIGH": ["--offline"]}
# ECO plays no model: what the rest of the PRE aliases on its own. The worst spur
# each model quality aims at through the PRE (NORMAL's with a decibel of margin over
# the -40 dBc it must not pass).
PRE_MODEL_OFF = "ECO"
PRE_AIMS = {"NORMAL": -41.0, "HIGH": -50.0}
PRE_TONE_LEVELS = [-6.0, 0.0]
PRE_INPUTS = {"": [], ", Input +12": ["--param", "Input=12"]}
PRE_HOST_RATES = [44100, 48000]


def pre_renders():
    """{label: (quality, tone peak dBFS, host rate, host arguments)} of every render
    through the PRE, each playing every test tone in turn, labelled such as
    "HIGH 0 dBFS, Input +12, 44.1 kHz"."""
    renders = {}
    for quality, quality_args in PRE_QUALITIES.items():
        for level in PRE_TONE_LEVELS:
            for suffix, input_args in PRE_INPUTS.items():
                for rate in PRE_HOST_RATES:
                    label = "%s %g dBFS%s, %g kHz" % (quality, level, suffix, rate / 1000.0)
                    renders[label] = (quality, level, rate, quality_args + input_args)
    return renders


def pre_cell(render_label, frequency):
    """The label of one tone's cell in a render: "HIGH 13 kHz 0 dBFS, Input +12, 48 kHz".
    Only the quality comes first, so a cell's ECO counterpart differs in it alone."""
    quality, rest = render_label.split(" ", 1)
    return "%s %g kHz %s" % (quality, frequency / 1000.0, rest)


def worst_at_quality(entry, quality, aim=None):
    """The worst spur (dBc) over a preamp's measured cells (or, in older records,
    settings) at one quality, or None. With `aim`, only over the cells where the PRE
    without its model stays below it: where the rest of the PRE aliases above the aim
    at that very tone, level, Input and rate, no model can meet it there."""
    values = []
    for setting, spur in (entry or {}).items():
        if not setting.startswith(quality + " "):
            continue
        model_off = (entry or {}).get(PRE_MODEL_OFF + setting[len(quality):])
        if aim is not None and model_off is not None and model_off >= aim:
            continue
        values.append(spur)
    return max(values) if values else None


# The band in which a spur is heard.
AUDIBLE_BAND = (20.0, 20000.0)
# Nothing measures below this (float32 rounding lies far under it).
FLOOR_DB = -200.0


# Test levels, peak dBFS. At its default settings the PRE plays a full-scale input into
# its model at -12 dBFS; its limiter lets at most 1.35 (+2.6 dBFS) through however
# hard it is driven. The BUS feeds its transformer up to 8 dB past full scale.
PRE_LEVELS = [-18.0, -12.0, -6.0, 0.0, 20.0 * math.log10(1.35)]
BUS_LEVELS = [-18.0, -12.0, -6.0, 0.0, 4.0, 8.0]


def levels_for(is_bus):
    return BUS_LEVELS if is_bus else PRE_LEVELS


def level_label(peak_db):
    return "%+.1f dBFS" % peak_db


def is_prime(n):
    return n >= 2 and all(n % d for d in range(2, int(math.isqrt(n)) + 1))


def cycles_for(frequency, fs, period):
    """The whole number of cycles in `period` samples nearest to `frequency`."""
    k = int(round(frequency * period / fs))
    if not 1 <= k < period / 2:
        raise ValueError("%g Hz has no cycle count below half of %d samples at %d Hz" % (frequency, period, fs))
    return k


def test_points(fs, period, levels, frequencies=None):
    """(cycles in `period` samples, peak dB) of the measurement grid (by default the
    rate's own frequencies)."""
    frequencies = MEASURE_FREQUENCIES[fs] if frequencies is None else frequencies
    return [(cycles_for(f, fs, period), level) for f in frequencies for level in levels]


def sine(cycles, period, peak_db, frames=None):
    """`frames` samples (default one period) of the test sine."""
    n = np.arange(period if frames is None else frames) % period
    return 10.0 ** (peak_db / 20.0) * np.sin(2.0 * math.pi * cycles * n / period)


def harmonic_bins(cycles, period):
    """Mask over the bins 0 .. period // 2 of a real spectrum: True where a harmonic lies."""
    return np.arange(period // 2 + 1) % cycles == 0


class Analysis:
    """Spectrum of one period of a steady response to a sine of `cycles` cycles."""

    def __init__(self, one_period, cycles, fs, band=AUDIBLE_BAND):
        y = np.asarray(one_period, dtype=np.float64)
        period = len(y)
        power = np.abs(np.fft.rfft(y)) ** 2
        harmonic = harmonic_bins(cycles, period)
        harmonic[0] = False  # DC is neither heard nor an alias
        aliased = ~harmonic
        aliased[0] = False
        frequencies = np.arange(len(power)) * fs / period
        self.fundamental_hz = cycles * fs / period
        self.fundamental_power = power[cycles]
        self.harmonic_power = float(np.sum(power[harmonic]))
        self.aliased_power = float(np.sum(power[aliased]))
        audible_aliases = aliased & (frequencies >= band[0]) & (frequencies <= band[1])
        if np.any(audible_aliases) and self.fundamental_power > 0.0:
            worst = int(np.flatnonzero(audible_aliases)[np.argmax(power[audible_aliases])])
            self.worst_spur_db = _db(power[worst] / self.fundamental_power)
            self.worst_spur_hz = float(frequencies[worst])
        else:
            self.worst_spur_db, self.worst_spur_hz = FLOOR_DB, None

    @property
    def ratio(self):
        """Aliased energy over harmonic energy."""
        return self.aliased_power / max(self.harmonic_power, 1e-300)

    @property
    def ratio_db(self):
        return _db(self.ratio)


def without_aliases(one_period, cycles):
    """One period of the response with every non-harmonic component removed."""
    y = np.asarray(one_period, dtype=np.float64)
    spectrum = np.fft.rfft(y)
    spectrum[~harmonic_bins(cycles, len(y))] = 0.0
    return np.fft.irfft(spectrum, len(y))


def _db(power_ratio):
    return max(FLOOR_DB, 10.0 * math.log10(max(power_ratio, 1e-300)))


class Summary:
    """Aliasing of one submodel over a grid of test points."""

    def __init__(self, points):
        """points: (frequency, level label, Analysis) for each test point."""
        self.points = points

    @property
    def ratio_db(self):
        """Mean of the points' aliasing-to-signal ratios, in dB (the loudest dominate)."""
        return _db(float(np.mean([a.ratio for _, _, a in self.points])))

    def worst(self, level_label=None):
        """(spur dBc, sine frequency, spur frequency, level label) of the loudest audible spur."""
        candidates = [(a.worst_spur_db, f, a.worst_spur_hz, label) for f, label, a in self.points
                      if level_label is None or label == level_label]
        return max(candidates, key=lambda c: c[0])

    def as_record(self):
        spur, frequency, spur_hz, label = self.worst()
        levels = sorted({label for _, label, _ in self.points}, key=lambda l: float(l.split()[0]))
        return {"aliasing_db": round(self.ratio_db, 2), "worst_spur_db": round(spur, 2),
                "worst_at": {"sine_hz": frequency, "spur_hz": spur_hz, "level": label},
                "worst_spur_by_level": {l: round(self.worst(l)[0], 2) for l in levels}}
