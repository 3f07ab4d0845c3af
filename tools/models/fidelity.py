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

import math

import numpy as np

import aliasing

FREQUENCIES_HZ = [100.0, 1000.0, 3000.0]
LEVELS_DB = [-36.0 + 3.0 * i for i in range(14)]  # -36 to +3 dBFS at the model input
# The BUS's ECO plays its 48 kHz file's small submodel.
SUBMODEL_SIZES = {3: 0.0, 8: 1.0}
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


def device_response(stage, fs, cycles, level, period):
    """One period of the reference stage's steady response to a sine."""
    frames = (int(SETTLE_SECONDS * fs) // period + 2) * period
    y = stage(aliasing.sine(cycles, period, level, frames=frames), fs)
    # The period before the last keeps the resampler's edge away from it.
    return y[frames - 2 * period:frames - period]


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


def points(fs):
    """(frequency label, level, cycles, period) of every cell of the measure at `fs`."""
    period = aliasing.MEASURE_PERIODS[fs]
    return [(frequency_label(f), level, aliasing.cycles_for(f, fs, period), period)
            for f in FREQUENCIES_HZ for level in LEVELS_DB]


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
    """The largest miss of a cell, model and device as [THD, H2, H3] dBc. A `small`
    submodel (the BUS's ECO width) is held to its THD within NEAR_DB alone."""
    if small:
        return thd_miss(model[0], device[0], NEAR_DB)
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
