"""Aliasing-free sine targets for fine-tuning (teacher and student).

The teacher is a frozen copy of the trained submodel. Its steady response to a sine
whose period is a prime number of samples is computed over one period; removing
every bin that is not a harmonic leaves what the teacher would play without
aliasing. The student, starting from the same weights, learns to come close to
those targets while it keeps its error to the reference stage low.
"""

import math

import numpy as np
import torch

import aliasing

# Training periods: primes giving about 48 Hz of resolution, short so that a step
# can afford many sines (one period per sine is a whole steady response).
TRAIN_PERIODS = {48000: 1009, 96000: 2053}
# Sines run up to this share of the rate: their aliases are heard even where they are not.
TOP_FREQUENCY = 0.44
BOTTOM_FREQUENCY_HZ = 100.0
QUIETEST_DB = -24.0


class SineLoss:
    """Distance of the student's steady sine responses to the teacher's aliasing-free
    ones, in two parts relative to the targets' energy: the error on the harmonic bins
    and the energy on all other bins (the aliases)."""

    def __init__(self, teacher, fs, levels):
        """levels: the measurement levels of the device (peak dBFS); training sines
        range from QUIETEST_DB up to the loudest of them."""
        self.teacher = teacher
        self.fs = fs
        self.period = TRAIN_PERIODS[fs]
        self.levels = levels

    def random_points(self, rng, count):
        """(cycles, peak dB) of `count` random sines over the band and the level range."""
        lowest = max(1, int(math.ceil(BOTTOM_FREQUENCY_HZ * self.period / self.fs)))
        highest = int(TOP_FREQUENCY * self.period)
        return [(int(rng.integers(lowest, highest + 1)), float(rng.uniform(QUIETEST_DB, max(self.levels))))
                for _ in range(count)]

    def batch(self, points):
        """Inputs, aliasing-free targets (as spectra) and harmonic masks of the points."""
        x = np.stack([aliasing.sine(k, self.period, level) for k, level in points])
        inputs = torch.from_numpy(x.astype(np.float32))
        with torch.no_grad():
            responses = self.teacher.forward_periodic(inputs).double().numpy()
        targets = np.stack([aliasing.without_aliases(r, k) for r, (k, _) in zip(responses, points)])
        masks = np.stack([aliasing.harmonic_bins(k, self.period) for k, _ in points])
        return inputs, torch.from_numpy(np.fft.rfft(targets)), torch.from_numpy(masks)

    def __call__(self, student, batch):
        """(harmonic error, aliased energy), each the mean over the batch of its ratio
        to the target's energy."""
        inputs, target_spectra, harmonic = batch
        spectra = torch.fft.rfft(student.forward_periodic(inputs).double())
        difference = (spectra - target_spectra).abs() ** 2
        energy = (target_spectra.abs() ** 2).sum(-1)
        zero = torch.zeros_like(difference)
        harmonic_error = torch.where(harmonic, difference, zero).sum(-1) / energy
        aliased = torch.where(harmonic, zero, difference).sum(-1) / energy
        return torch.mean(harmonic_error), torch.mean(aliased)

    def validation_points(self):
        """The measurement grid, at the training period."""
        return aliasing.test_points(self.fs, self.period, self.levels)
