"""How closely a model follows its device: the distortion of sines across levels.

A preamp is chosen for how much it distorts, and how, as the level rises. The
held-out error says little of that: loud passages dominate it, so a model within its
error limit can carry a floor of distortion its device does not have, or lose the
device's distortion altogether, at ordinary levels. This measure plays sines at
100 Hz, 1 kHz and 3 kHz from -36 to +3 dBFS and reads each steady response's total
harmonic distortion and its 2nd and 3rd harmonics.

Each sine completes a whole number of cycles in a prime number of samples (see
aliasing.py), so the harmonics lie on their own bins and a model's aliases never on
them. Distortion counts the harmonics from the 2nd up to 20 kHz at either rate, so
that the 48 and 96 kHz renditions of a device are read alike.
"""

import collections
import math

import numpy as np

import aliasing

FREQUENCIES_HZ = [100.0, 1000.0, 3000.0]
LEVELS_DB = [-36.0 + 3.0 * i for i in range(14)]  # -36 to +3 dBFS at the model input
# The BUS's ECO plays its 48 kHz file's small submodel.
SUBMODEL_SIZES = {3: 0.0, 8: 1.0}
# Cells between and beyond those the measure holds the files to (and those training
# sees, 20 Hz to 6 kHz, -39 to +3 dBFS in 1.5 dB steps): a file tuned to its own cells
# must not miss its device beside them.
BEYOND_FREQUENCIES_HZ = [30.0, 350.0, 2200.0, 6500.0, 9000.0]
BEYOND_LEVELS_DB = [-48.0, -42.0, -29.0, -17.0, -8.0]
# Louder than the measure only where a plug-in plays it: the BUS drives its transformer
# up to 8 dB past full scale, while the PRE's limiter lets at most +2.6 dBFS into its
# model, which the measure's +3 covers.
BUS_BEYOND_LEVELS_DB = [6.0]
# Intermodulation as the SMPTE reading takes it, a signal no training sees: 60 Hz and
# 7 kHz at four to one, the power of the 7 kHz tone's first two pairs of sidebands
# against the tone's own; the levels are the pair's peak at the model input.
IMD_TONES_HZ = (60.0, 7000.0)
IMD_RATIO = 4.0
IMD_SIDEBAND_PAIRS = 2
IMD_LEVELS_DB = [-24.0, -12.0, -6.0, 0.0]
# Nothing reads below this: float rounding of a steady period lies under it.
FLOOR_DB = -160.0
# Longer than either rate's receptive field (6346 and 12648 frames), and than the
# stages' memory (their lowest corners near 3 Hz die away within it).
SETTLE_SECONDS = 0.5

# The goals a model is held to against its device, cell by cell (dB): THD within
# CLOSE_DB where the device distorts audibly, within NEAR_DB where it distorts faintly,
# and under QUIET_CEILING_DB where the device is cleaner than FAINT_DB; the 2nd and 3rd
# harmonics each within HARMONIC_DB where the device's lie above AUDIBLE_DB.
AUDIBLE_DB = -60.0
FAINT_DB = -80.0
CLOSE_DB = 3.0
NEAR_DB = 6.0
QUIET_CEILING_DB = -74.0
HARMONIC_DB = 4.0
# The two renditions of one device, and NORMAL against HIGH through the PRE.
PAIR_DB = 3.0


def _db(power_ratio):
    return max(FLOOR_DB, 10.0 * math.log10(max(power_ratio, 1e-300)))


def counted_orders(cycles, period, fs):
    """The harmonic orders THD counts: the 2nd and up, below 20 kHz and below half the
    period."""
    return [h for h in range(2, period // (2 * cycles) + 1) if h * cycles * fs / period <= aliasing.AUDIBLE_BAND[1]]


def device_period(stage, fs, waveform, period):
    """One period of the reference stage's steady response to a periodic signal,
    `waveform(frames)`."""
    frames = (int(SETTLE_SECONDS * fs) // period + 2) * period
    y = stage(waveform(frames), fs)
    # The period before the last keeps the resampler's edge away from it.
    return y[frames - 2 * period:frames - period]


def device_response(stage, fs, cycles, level, period):
    """One period of the reference stage's steady response to a sine."""
    return device_period(stage, fs, lambda frames: aliasing.sine(cycles, period, level, frames=frames), period)


class Harmonics:
    """THD, 2nd and 3rd harmonic (dBc) of one period of a steady response to a sine of
    `cycles` cycles at `fs`."""

    def __init__(self, one_period, cycles, fs):
        y = np.asarray(one_period, dtype=np.float64)
        period = len(y)
        power = np.abs(np.fft.rfft(y)) ** 2
        fundamental = power[cycles]
        orders = counted_orders(cycles, period, fs)
        self.fundamental_dbfs = _db(4.0 * fundamental / period ** 2)
        self.thd_db = self.h2_db = self.h3_db = FLOOR_DB
        if fundamental <= 0.0:
            return  # a silent response: nothing to read against
        if orders:
            self.thd_db = _db(sum(power[h * cycles] for h in orders) / fundamental)
        if 2 in orders:
            self.h2_db = _db(power[2 * cycles] / fundamental)
        if 3 in orders:
            self.h3_db = _db(power[3 * cycles] / fundamental)

    def as_record(self):
        return [round(self.thd_db, 2), round(self.h2_db, 2), round(self.h3_db, 2)]


def intermodulation_db(one_period, low_cycles, high_cycles):
    """The sidebands' power around the high tone against the tone's own (dB)."""
    power = np.abs(np.fft.rfft(np.asarray(one_period, dtype=np.float64))) ** 2
    if power[high_cycles] <= 0.0:
        return FLOOR_DB
    sidebands = sum(power[high_cycles + side * order * low_cycles]
                    for order in range(1, IMD_SIDEBAND_PAIRS + 1) for side in (-1, 1))
    return _db(sidebands / power[high_cycles])


def points(fs, frequencies=FREQUENCIES_HZ, levels=LEVELS_DB):
    """(frequency label, level, cycles, period) of every cell of the measure at `fs`
    (or of the frequencies and levels given)."""
    period = aliasing.MEASURE_PERIODS[fs]
    return [(frequency_label(f), level, aliasing.cycles_for(f, fs, period), period)
            for f in frequencies for level in levels]


# A cell of a measure through a renderer: its label, the period of its signal, the
# signal (`waveform(frames)`) and what it reads of one period of the steady response
# (`read(one_period)`, a record: [THD, H2, H3] or [IMD], dBc).
Cell = collections.namedtuple("Cell", "label period waveform read")


def sine_cells(fs, frequencies=FREQUENCIES_HZ, levels=LEVELS_DB):
    def cell(frequency, level, cycles, period):
        return Cell(cell_label(frequency, level), period,
                    lambda frames: aliasing.sine(cycles, period, level, frames=frames),
                    lambda y: Harmonics(y, cycles, fs).as_record())
    return [cell(*point) for point in points(fs, frequencies, levels)]


def imd_label(level):
    """ "IMD 60 Hz/7 kHz -12 dBFS" """
    return "IMD %g Hz/%g kHz %+g dBFS" % (IMD_TONES_HZ[0], IMD_TONES_HZ[1] / 1000.0, level)


def imd_waveform(low_cycles, high_cycles, period, peak_db, frames):
    n = np.arange(frames) % period
    low = 10.0 ** (peak_db / 20.0) * IMD_RATIO / (IMD_RATIO + 1.0)
    return (low * np.sin(2.0 * math.pi * low_cycles * n / period)
            + low / IMD_RATIO * np.sin(2.0 * math.pi * high_cycles * n / period))


def imd_cells(fs, levels=IMD_LEVELS_DB):
    period = aliasing.MEASURE_PERIODS[fs]
    low, high = (aliasing.cycles_for(f, fs, period) for f in IMD_TONES_HZ)

    def cell(level):
        return Cell(imd_label(level), period, lambda frames: imd_waveform(low, high, period, level, frames),
                    lambda y: [round(intermodulation_db(y, low, high), 2)])
    return [cell(level) for level in levels]


def beside_kind(label):
    """Where a cell of `beyond_cells` lies: "between" the measure's frequencies and
    levels, "beyond" them, or "IMD"."""
    if label.startswith("IMD"):
        return "IMD"
    hz, level = float(label.split()[0]), float(label.split()[2])
    inside = min(FREQUENCIES_HZ) <= hz <= max(FREQUENCIES_HZ) and min(LEVELS_DB) <= level <= max(LEVELS_DB)
    return "between" if inside else "beyond"


def beyond_cells(fs, bus=False):
    """The cells between and beyond the measure's, and the intermodulation cells, of a
    PRE's file or (`bus`) the BUS's."""
    levels = BEYOND_LEVELS_DB + (BUS_BEYOND_LEVELS_DB if bus else [])
    return sine_cells(fs, BEYOND_FREQUENCIES_HZ, levels) + imd_cells(fs)


def frequency_label(frequency):
    return "%g Hz" % frequency


def cell_label(frequency, level):
    """ "1000 Hz -24 dBFS" """
    return "%s %+g dBFS" % (frequency if isinstance(frequency, str) else frequency_label(frequency), level)


def thd_miss(model_db, device_db, close_db=CLOSE_DB):
    """How far (dB) a model's THD lies outside its goal against the device's; 0 within it.
    `close_db`: the tolerance where the device distorts audibly (the BUS's ECO width is
    held to NEAR_DB there too)."""
    if device_db > AUDIBLE_DB:
        return max(0.0, abs(model_db - device_db) - close_db)
    if device_db > FAINT_DB:
        return max(0.0, abs(model_db - device_db) - NEAR_DB)
    return max(0.0, model_db - QUIET_CEILING_DB)


def harmonic_miss(model_db, device_db):
    """How far (dB) a model's 2nd or 3rd harmonic lies outside its goal; 0 where the
    device's lies below AUDIBLE_DB."""
    if device_db <= AUDIBLE_DB:
        return 0.0
    return max(0.0, abs(model_db - device_db) - HARMONIC_DB)


def cell_miss(model, device, small=False):
    """The largest miss of a cell, model and device as [THD, H2, H3] dBc (or [IMD],
    held as THD is). A `small` submodel (the BUS's ECO width) is held to its THD within
    NEAR_DB alone."""
    if small or len(model) == 1:
        return thd_miss(model[0], device[0], NEAR_DB if small else CLOSE_DB)
    return max(thd_miss(model[0], device[0]), harmonic_miss(model[1], device[1]), harmonic_miss(model[2], device[2]))


def pair_miss(a_db, b_db, tolerance=PAIR_DB):
    """How far (dB) two readings of one thing lie apart beyond `tolerance`, where either
    lies above FAINT_DB (below it both are inaudible)."""
    if max(a_db, b_db) <= FAINT_DB:
        return 0.0
    return max(0.0, abs(a_db - b_db) - tolerance)


def worst(cells, misses):
    """(miss dB, label) of the cell that misses most, or (0, None) where none does."""
    scored = [(misses(label), label) for label in cells]
    return max(scored, default=(0.0, None))


def network_cells(net, fs, cells=None):
    """{cell: [THD, H2, H3]} of a network's steady responses (a2net), in double
    precision, over the measure's cells (or the (frequency label, level, cycles,
    period) given)."""
    import torch
    cells = points(fs) if cells is None else cells
    measured = {}
    by_period = {}
    for cell in cells:
        by_period.setdefault(cell[3], []).append(cell)
    dtype = next(net.parameters()).dtype
    net.double()  # back to its own precision after, without loss
    try:
        for period, group in by_period.items():
            x = torch.from_numpy(np.stack([aliasing.sine(k, period, level) for _, level, k, _ in group]))
            with torch.no_grad():
                y = net.forward_periodic(x).numpy()
            for (frequency, level, k, _), response in zip(group, y):
                measured[cell_label(frequency, level)] = Harmonics(response, k, fs).as_record()
    finally:
        net.to(dtype)
    return measured
