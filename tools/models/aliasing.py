"""Aliasing of a model, from its steady response to sines.

At a model's own rate (the model files through the engine, and their fine-tuning),
each test sine completes exactly k cycles in N samples, with N prime. One period of
the steady output is then periodic in N, and its spectrum over those N samples has
no leakage: harmonic h lies on bin h*k when h*k is below half of N, and otherwise
folds back onto a bin that is never a multiple of k (N is prime, so h*k = +-j*k
modulo N needs h = +-j modulo N, an order near N). So a bin is harmonic exactly
when its index is a multiple of k; everything else is aliasing.

Through the PRE, the model runs at its own rate (48 kHz at NORMAL, 96 kHz at HIGH)
inside the host's (44.1, 48 or 96 kHz), where a prime period of host samples is no
whole number of model samples (4409 at 44.1 kHz are 9598.1 at 96 kHz): the model's
aliases fall between the bins of one period, whose spectrum reads them low (0.4 to
0.5 dB through the PRE, up to 3.9 dB midway between two bins). A tone of a whole
number of hertz repeats within one second at every one of these rates and through
the resampler between them (44.1 kHz meets 48 and 96 kHz every 147 host samples,
which divide 44100): one second of its steady response holds every harmonic and every
alias on a bin of its own, a hertz apart, with no window to spread one into its
neighbours (SecondAnalysis).
"""

import math

import numpy as np
from scipy import ndimage

# Period lengths of the test sines: primes, about 10 Hz of resolution at each rate.
MEASURE_PERIODS = {48000: 4801, 96000: 9601}
# Frequencies up to 17 kHz at 48 kHz and 34 kHz at 96 kHz, where the loudest
# harmonics fold back.
MEASURE_FREQUENCIES = {48000: [1000.0 + 2000.0 * i for i in range(9)],
                       96000: [2000.0 + 4000.0 * i for i in range(9)]}
# The preamps through the PRE, by their choice labels.
PRE_PREAMPS = ["12", "TR", "GR", "P1", "73", "25", "RED", "4K"]
# The host's arguments per quality: HIGH both as a bounce renders it and as it plays in
# realtime. ECO plays no model: what the rest of the PRE aliases on its own.
PRE_MODEL_OFF = "ECO"
PRE_QUALITIES = {PRE_MODEL_OFF: ["--param", "Eco Quality=On"], "NORMAL": [], "HIGH": ["--offline"],
                 "HIGH realtime": ["--param", "Realtime Neural Quality=HIGH"]}
# The aim each quality with a model is held to: the worst spur through the PRE (NORMAL's
# with a decibel of margin over the -40 dBc it must not pass).
PRE_AIMS = {"NORMAL": -41.0, "HIGH": -50.0}
PRE_AIM_OF = {"NORMAL": "NORMAL", "HIGH": "HIGH", "HIGH realtime": "HIGH"}
# The grid of cells: every tone from 4 to 20 kHz at each peak level into each preamp,
# with each Input, at each host rate and quality.
PRE_TONES_KHZ = [float(khz) for khz in range(4, 21)]
PRE_TONE_LEVELS = [-9.0, -6.0, -3.0, 0.0]
PRE_INPUTS = [0, 6, 12]
PRE_HOST_RATES = [44100, 48000, 96000]
# The PRE's drive into its model at the default headroom and texture (dB): -12, and
# Class-A 73's drive offset of -6 dB on top.
PRE_MODEL_DRIVE_DB = -12.0
PRE_MODEL_DRIVE_OFFSETS_DB = {"73": -6.0}
# Alive (on by default) raises the signal into the characters by 1 / (1 - d), its sag
# depth d stopping at 0.075 in a PRE on its own: a model hears a tone up to 0.68 dB
# above the level its drive alone gives it.
PRE_ALIVE_RAISE_DB = -20.0 * math.log10(1.0 - 0.075)


def pre_model_levels(preamp):
    """The peak levels (dBFS, ascending) at which the grid's tones reach a preamp's
    model: each tone level raised by each Input and lowered by the drive."""
    drive = PRE_MODEL_DRIVE_DB + PRE_MODEL_DRIVE_OFFSETS_DB.get(preamp, 0.0)
    return sorted({level + input_db + drive for level in PRE_TONE_LEVELS for input_db in PRE_INPUTS})


def cell_tones(tone_khz):
    """The whole-hertz tones a cell plays: its tone itself, as a listener or a tester
    plays it, and the first prime above it. At a round tone the model's aliases can land
    on its harmonics, where no spectrum tells them apart (at 12 kHz every alias of the
    96 kHz model does, 96 kHz being eight times 12); a prime shares no factor with any
    rate, so its aliases land beside its harmonics, at least a hertz away, up to orders
    in the tens of thousands. A spur also swings by a decibel or two within a few hertz
    of its tone (the network's memory is about a tenth of a second long): two tones read
    it at two points."""
    tone = int(round(tone_khz * 1000.0))
    prime = tone + 1
    while not is_prime(prime):
        prime += 1
    return [tone, prime]


def cell_label(quality, tone_khz, level, input_db, rate):
    """ "HIGH realtime 13 kHz -3 dBFS, Input +6, 44.1 kHz" (no Input part at 0 dB)."""
    return "%s %g kHz %g dBFS%s, %g kHz" % (quality, tone_khz, level, ", Input %+d" % input_db if input_db else "",
                                            rate / 1000.0)


def split_cell(label):
    """(quality, the rest) of a cell's label: its ECO counterpart differs in the quality alone."""
    for quality in sorted(PRE_QUALITIES, key=len, reverse=True):
        if label.startswith(quality + " "):
            return quality, label[len(quality) + 1:]
    raise ValueError("no quality in %r" % label)


def cell_spur(value):
    """The worst spur (dBc) of a recorded cell: [dBc, spur Hz, tone Hz, tone dBFS] (no
    tone level to round twenty-three), or a bare number in records of the one-period
    measure (to round eighteen)."""
    return value[0] if isinstance(value, list) else value


# A spur as loud without the model as with it, within this, is the PRE's own: the model
# added nothing to it and only changed the tone it is read against.
OWN_SPUR_TOLERANCE_DB = 1.0


def is_pre_own_spur(entry, label):
    """Whether a cell's worst spur is the PRE's own: its ECO counterpart's worst spur lies
    within BEAT_HZ of it and is, as a level in the output, at most OWN_SPUR_TOLERANCE_DB
    quieter. None where either cell was recorded without its tone's level."""
    model_off = entry.get("%s %s" % (PRE_MODEL_OFF, split_cell(label)[1]))
    value = entry[label]
    if not (isinstance(value, list) and isinstance(model_off, list) and len(value) > 3 and len(model_off) > 3):
        return None
    spur_dbfs, spur_hz = value[0] + value[3], value[1]
    own_dbfs, own_hz = model_off[0] + model_off[3], model_off[1]
    return abs(spur_hz - own_hz) <= BEAT_HZ and spur_dbfs <= own_dbfs + OWN_SPUR_TOLERANCE_DB


def counted_cells(entry, quality, aim=None):
    """[(spur dBc, cell label)] of a preamp's measured cells (or, in older records,
    settings) held to a quality's aim: NORMAL's, HIGH's as a bounce and in realtime, or
    ECO's for the PRE without its model. With `aim`, only the cells where the PRE
    without its model stays below it: where the rest of the PRE aliases above the aim at
    that very tone, level, Input and rate, no model can meet it there."""
    counted = []
    for label, value in (entry or {}).items():
        cell_quality, rest = split_cell(label)
        if PRE_AIM_OF.get(cell_quality, cell_quality) != quality:
            continue
        model_off = entry.get("%s %s" % (PRE_MODEL_OFF, rest))
        if aim is not None and model_off is not None and cell_spur(model_off) >= aim:
            continue
        counted.append((cell_spur(value), label))
    return counted


def worst_cell(entry, quality, aim=None):
    """(spur dBc, cell label) of the loudest of the counted cells, or None."""
    counted = counted_cells(entry, quality, aim)
    return max(counted) if counted else None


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


# Spurs this close (Hz) beat as one, peaking at the sum of their amplitudes (the fold
# of a fifth harmonic at the host rate and a model's alias of its ninth can lie 2 Hz
# apart); a window's main lobe reads them together too, the independent one's reaching
# 6.4 Hz.
BEAT_HZ = 6


class SecondAnalysis:
    """Spectrum of one second of a steady response, at the host rate, to a tone of a
    whole number of hertz: bin b lies at b Hz, and every component of a response that
    repeats within the second lies on a bin of its own. A spur is a counted bin that is
    the loudest within BEAT_HZ of it; its level, the sum of the amplitudes of the
    counted bins there."""

    def __init__(self, one_second, tone_hz, fs, band=AUDIBLE_BAND):
        y = np.asarray(one_second, dtype=np.float64)
        if len(y) != fs:
            raise ValueError("one second at %d Hz is %d samples, not %d" % (fs, fs, len(y)))
        amplitude = np.abs(np.fft.rfft(y))
        hz = np.arange(len(amplitude))
        # Only the tone's harmonics below Nyquist lie on its multiples; one above folds
        # back at the host rate, wherever it lands, and counts as any alias does. DC is
        # no spur.
        harmonic = hz % tone_hz == 0
        counted = ~harmonic & (hz >= band[0]) & (hz <= band[1])
        spurs = np.where(counted, amplitude, 0.0)
        near = 2 * BEAT_HZ + 1
        beating = np.convolve(spurs, np.ones(near), mode="same")
        peaks = counted & (spurs == ndimage.maximum_filter1d(spurs, near, mode="constant"))
        loudest = int(np.argmax(np.where(peaks, beating, -1.0)))
        self.worst_spur_db = _db((beating[loudest] / amplitude[tone_hz]) ** 2)
        self.worst_spur_hz = loudest
        # A sine of peak a spans a bin of a * fs / 2.
        self.tone_dbfs = _db((2.0 * amplitude[tone_hz] / fs) ** 2)


def beating_spur(amplitude, cycles, period, fs, tone_hz, band=AUDIBLE_BAND):
    """The loudest spur, as an amplitude over the fundamental's, that a whole-hertz tone
    plays where one period of the steady response to a sine of `cycles` cycles near it
    shows `amplitude` (the magnitudes of its real spectrum), as SecondAnalysis reads
    that tone's second. Each alias bin is a harmonic order h of the sine (h k is the bin
    modulo the prime period, up to its sign; the lower of the two orders), which the
    tone folds to |h f - m fs|: spurs landing within BEAT_HZ of one another beat as
    one, and those landing on the tone's harmonics are not counted. A sine a hertz off
    its tone moves order h by h hertz: at 96 kHz the folds of the 7th and 13th harmonics
    of 16001 Hz lie 6 Hz apart, of 16002 Hz 12 Hz apart."""
    amplitude = np.asarray(amplitude, dtype=np.float64)
    bins = np.arange(1, len(amplitude))
    aliases = bins[bins % cycles != 0]
    orders = aliases * pow(int(cycles), -1, period) % period
    orders = np.minimum(orders, period - orders).astype(np.float64)
    harmonics = orders * tone_hz
    landing = np.abs(harmonics - fs * np.round(harmonics / fs))
    counted = (landing % tone_hz != 0) & (landing >= band[0]) & (landing <= band[1])
    landing, levels = landing[counted], amplitude[aliases][counted]
    if not len(landing):
        return 0.0
    by_landing = np.argsort(landing)
    landing, levels = landing[by_landing], levels[by_landing]
    running = np.concatenate([[0.0], np.cumsum(levels)])
    lowest = np.searchsorted(landing, landing - BEAT_HZ, side="left")
    highest = np.searchsorted(landing, landing + BEAT_HZ, side="right")
    return float(np.max(running[highest] - running[lowest])) / amplitude[cycles]


# The independent measure a tester applied: a Kaiser-windowed spectrum of the second,
# every bin more than a guard away from the tone's harmonics below Nyquist counted.
# Its window keeps each component within a few bins (the main lobe is some 6 Hz wide
# each side at this beta), and its guard keeps the harmonics' lobes out; it does not
# see a spur within the guard of a harmonic.
INDEPENDENT_KAISER_BETA = 20.0
INDEPENDENT_GUARD_HZ = 15.0


def independent_worst_spur(one_second, tone_hz, fs, band=AUDIBLE_BAND):
    """(spur dBc, spur Hz) of the loudest bin of the independent measure."""
    y = np.asarray(one_second, dtype=np.float64)
    amplitude = np.abs(np.fft.rfft(y * np.kaiser(len(y), INDEPENDENT_KAISER_BETA)))
    hz = np.arange(len(amplitude)) * fs / len(y)
    harmonics = tone_hz * np.arange(1, int(fs / 2 // tone_hz) + 1)
    near_harmonic = np.min(np.abs(hz[:, None] - harmonics[None, :]), axis=1) <= INDEPENDENT_GUARD_HZ
    counted = ~near_harmonic & (hz >= band[0]) & (hz <= band[1])
    worst = int(np.flatnonzero(counted)[np.argmax(amplitude[counted])])
    fundamental = np.max(amplitude[np.abs(hz - tone_hz) <= INDEPENDENT_GUARD_HZ])
    return _db((amplitude[worst] / fundamental) ** 2), float(hz[worst])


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
