"""A loss that makes a model distort as its device does at every level.

The programme's error weighs each passage by its energy, so the loudest decide it:
a model can keep within its error limit and still carry a floor of distortion at
ordinary levels (a leaky-rectifier network whose units rest at their kink distorts a
quiet sine as much as a loud one) or play a device's distortion linearly. This loss
reads what the fidelity measure reads: the total harmonic distortion and the 2nd and
3rd harmonics of steady sines against the reference stage's, in decibels, so that a
sine at -39 dBFS counts as much as one at full scale and a model 40 dB too dirty
costs as much whether the device lies at -50 or at -120 dBc.

Sines complete a whole number of cycles in a prime number of samples (aliasing.py):
their harmonics lie on bins of their own, where no alias of the model lands.
"""

import numpy as np
import torch

import aliasing
import fidelity

# About 20 Hz of resolution at either rate: the measure's 100 Hz has a sine of its own,
# and the lowest drawn frequency is two cycles.
PERIODS = {48000: 2399, 96000: 4799}
# Frequencies drawn: a log-spaced grid from the bass to where a tone's 3rd harmonic
# still lies below 20 kHz, with the measure's own.
GRID_LOWEST_HZ = 40.0
GRID_HIGHEST_HZ = 6000.0
GRID_FREQUENCIES = 48
# And a few sines of the bass each step at a period of about 6.7 Hz of resolution, where
# a transformer's distortion changes fastest with frequency: drawn only 20 Hz apart (one
# run from 20 Hz), Vintage25's 48 kHz file met its device at 20 and 40 Hz and played
# 30 Hz 11 dB cleaner. The report's 30 Hz lies between two of them, unseen.
BASS_PERIODS = {48000: 7207, 96000: 14401}
BASS_LOWEST_HZ = 20.0
BASS_HIGHEST_HZ = 60.0
BASS_SINES = 4
# Levels drawn: the measure's range with a step of its own between its points.
LEVEL_STEP_DB = 1.5
QUIETEST_DB = -39.0
LOUDEST_DB = 3.0
# Distortion below these (relative to the fundamental) costs nothing more: THD below
# -90 dBc meets the quietest goal (-74 dBc) with room to spare; a 2nd or 3rd harmonic
# is held to its device's only above -60 dBc.
THD_FLOOR = 10.0 ** (-90.0 / 10.0)
HARMONIC_FLOOR = 10.0 ** (-75.0 / 10.0)
# A cell 10 dB off costs 1.
DB_SCALE = 10.0


class StageHarmonics:
    """The reference stage's harmonic powers relative to the fundamental, per sine,
    kept once computed: [THD, H2, H3] as power ratios."""

    def __init__(self, stage, fs):
        self.stage = stage
        self.fs = fs
        self.kept = {}

    def __call__(self, cycles, level, period):
        key = (cycles, level, period)
        if key not in self.kept:
            y = fidelity.device_response(self.stage, self.fs, cycles, level, period)
            power = np.abs(np.fft.rfft(y)) ** 2
            orders = np.array(fidelity.counted_orders(cycles, period, self.fs))
            ratios = power[orders * cycles] / power[cycles]
            self.kept[key] = np.array([ratios.sum(), ratios[0], ratios[1]])
        return self.kept[key]


class SineGrid:
    """Sines of the given whole numbers of cycles in one period, at the loss's levels,
    and their distance to the device."""

    def __init__(self, device, fs, period, cycles, small):
        self.device = device
        self.fs = fs
        self.period = period
        self.small = small
        self.cycles = sorted(set(cycles))
        steps = int(round((LOUDEST_DB - QUIETEST_DB) / LEVEL_STEP_DB))
        self.levels = [QUIETEST_DB + LEVEL_STEP_DB * i for i in range(steps + 1)]

    def random_points(self, rng, count):
        """(cycles, peak dB) of `count` sines from the grid."""
        return [(self.cycles[int(rng.integers(0, len(self.cycles)))],
                 self.levels[int(rng.integers(0, len(self.levels)))]) for _ in range(count)]

    def batch(self, points):
        """Inputs, the cycles, the counted harmonic bins (a mask) and the device's ratios."""
        x = np.stack([aliasing.sine(k, self.period, level) for k, level in points])
        bins = self.period // 2 + 1
        overtones = np.zeros((len(points), bins), dtype=bool)
        for row, (k, _) in enumerate(points):
            overtones[row, np.array(fidelity.counted_orders(k, self.period, self.fs)) * k] = True
        device = np.stack([self.device(k, level, self.period) for k, level in points])
        return (torch.from_numpy(x.astype(np.float32)), torch.tensor([k for k, _ in points]),
                torch.from_numpy(overtones), torch.from_numpy(device))

    def per_sine(self, student, batch):
        """Each sine's squared distance in units of DB_SCALE: THD, and (but for a small
        submodel, held to its THD alone) the 2nd and 3rd harmonics."""
        inputs, cycles, overtones, device = batch
        rest = student.forward_periodic(torch.zeros_like(inputs[:1])).double().mean()
        power = torch.fft.rfft(student.forward_periodic(inputs).double() - rest).abs() ** 2
        fundamental = power.gather(-1, cycles.unsqueeze(-1)).squeeze(-1)
        thd = torch.where(overtones, power, torch.zeros_like(power)).sum(-1) / fundamental
        distance = _db_distance(thd, device[:, 0], THD_FLOOR) ** 2
        if not self.small:
            for order, column in ((2, 1), (3, 2)):
                ratio = power.gather(-1, (order * cycles).unsqueeze(-1)).squeeze(-1) / fundamental
                distance = distance + _db_distance(ratio, device[:, column], HARMONIC_FLOOR) ** 2
        return distance / DB_SCALE ** 2


class FidelityLoss:
    """Squared decibel distance of a network's THD and 2nd and 3rd harmonics to its
    device's, over sines drawn from a grid of frequencies and levels and a few more
    from a closer grid of the bass."""

    def __init__(self, stage, fs, small=False):
        device = StageHarmonics(stage, fs)
        period, bass_period = PERIODS[fs], BASS_PERIODS[fs]
        grid = list(np.geomspace(GRID_LOWEST_HZ, GRID_HIGHEST_HZ, GRID_FREQUENCIES)) + fidelity.FREQUENCIES_HZ
        self.main = SineGrid(device, fs, period, [aliasing.cycles_for(f, fs, period) for f in grid], small)
        lowest, highest = (aliasing.cycles_for(f, fs, bass_period) for f in (BASS_LOWEST_HZ, BASS_HIGHEST_HZ))
        self.bass = SineGrid(device, fs, bass_period, range(lowest, highest + 1), small)

    def random_points(self, rng, count):
        """`count` sines from the main grid and BASS_SINES from the bass's."""
        return self.main.random_points(rng, count), self.bass.random_points(rng, BASS_SINES)

    def batch(self, points):
        return self.main.batch(points[0]), self.bass.batch(points[1])

    def __call__(self, student, batches):
        return torch.mean(torch.cat([self.main.per_sine(student, batches[0]),
                                     self.bass.per_sine(student, batches[1])]))


def _db_distance(model, device, floor):
    """Decibels between two power ratios, each with the floor added."""
    return 10.0 * torch.log10((model + floor) / (device + floor))


# Cells the kept weights are guarded on and not chosen by: frequencies and levels
# between the measure's, and the bass below its lowest, apart from those the report
# checks beside it. Weights chosen on the measure's cells alone can follow them where the
# cells beside do not: Discrete12's 48 kHz file, run again, took its worst cell on the
# measure from 6.4 to 2.8 dB and its worst between them from 2.7 to 10.3 (350 Hz at
# -17 dBFS, 8 dB cleaner than its device).
GUARD_FREQUENCIES_HZ = [50.0, 200.0, 600.0, 1700.0]
GUARD_LEVELS_DB = [-31.5, -19.5, -10.5]


class FidelityValidation:
    """The fidelity measure's cells against the device, read through a network at its
    rate, and the guard cells beside them."""

    def __init__(self, stage, fs, small=False):
        self.fs = fs
        self.small = small
        self.cells = fidelity.points(fs)
        self.guards = fidelity.points(fs, GUARD_FREQUENCIES_HZ, GUARD_LEVELS_DB)
        self.guard_labels = {fidelity.cell_label(frequency, level) for frequency, level, _, _ in self.guards}
        self.device = {}
        harmonics = StageHarmonics(stage, fs)
        for frequency, level, k, period in self.cells + self.guards:
            ratios = harmonics(k, level, period)
            self.device[fidelity.cell_label(frequency, level)] = [fidelity._db(r) for r in ratios]

    def misses(self, net):
        """{cell: miss} in dB over the measure's cells and the guard cells."""
        measured = fidelity.network_cells(net, self.fs, self.cells + self.guards)
        return {cell: fidelity.cell_miss(measured[cell], self.device[cell], self.small) for cell in measured}

    def __call__(self, net):
        """The scores kept weights are chosen on, in dB: over the measure's cells the
        largest miss ("fidelity_worst"), the summed one ("fidelity"), the largest where
        the device's THD is audible ("fidelity_audible": a character is heard most where
        it distorts most) and every cell's ("fidelity_cells"); every guard cell's
        ("fidelity_guard_cells") and the largest ("fidelity_guard")."""
        misses = self.misses(net)
        guards = {cell: misses.pop(cell) for cell in self.guard_labels}
        audible = [miss for cell, miss in misses.items() if self.device[cell][0] > fidelity.AUDIBLE_DB]
        return {"fidelity_worst": max(misses.values()), "fidelity": sum(misses.values()),
                "fidelity_audible": max(audible, default=0.0), "fidelity_cells": misses,
                "fidelity_guard": max(guards.values()), "fidelity_guard_cells": guards}
