"""Tests of the sine loss of fine-tuning on memoryless curves whose spectra are
worked out by hand, and of the reference stage's steady responses.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import math
import unittest

import numpy as np
import torch
from scipy import signal

import aliasing
import antialias
from dsp import Filter, run_oversampled

FS = 48000
PERIOD = antialias.TRAIN_PERIODS[FS]
# 400 cycles in 1009 samples (19.0 kHz): the third harmonic, 1200 cycles, folds to
# bin 1200 - 1009 = 191 (9.1 kHz), an audible alias of its own.
HIGH_CYCLES = 400
FOLDED_BIN = 1200 - PERIOD
# 50 cycles (2.4 kHz): every harmonic of a cubic lies below half the rate.
LOW_CYCLES = 50


class Curve(torch.nn.Module):
    """A memoryless student: its steady response to one period is the curve of it."""

    def __init__(self, curve):
        super().__init__()
        self.curve = curve

    def forward_periodic(self, x):
        return self.curve(x)


def cube(x):
    """On a sine of amplitude A: A^3 (3 sin t - sin 3t) / 4, so the third harmonic
    is a third of the fundamental in amplitude (a ninth in power)."""
    return x ** 3


# Spurs this far under the fundamental count as met against a teacher (-60 dBc).
SPUR_FLOOR = 1e-6


class SpurTermTest(unittest.TestCase):
    def sine_loss(self, teacher, spur_floor=SPUR_FLOOR):
        return antialias.SineLoss(antialias.TeacherTargets(teacher, spur_floor), FS, aliasing.PRE_LEVELS)

    def test_a_folded_harmonic_is_a_spur_and_a_kept_one_is_not(self):
        """A student equal to its teacher has no harmonic error; the third harmonic of
        a 19 kHz sine folds to 9.1 kHz, 1/9 of the fundamental's power, while that of
        a 2.4 kHz sine stays a harmonic. The spur term measures spurs against the
        teacher's own (1), or against the floor where that is higher."""
        cases = ((HIGH_CYCLES, SPUR_FLOOR, 1.0, 1.0 / 9.0), (HIGH_CYCLES, 1.0, 1.0 / 9.0, 1.0 / 9.0),
                 (LOW_CYCLES, SPUR_FLOOR, 0.0, 0.0))
        for cycles, floor, term, worst in cases:
            with self.subTest(cycles=cycles, floor=floor):
                loss = self.sine_loss(Curve(cube), floor)
                batch = loss.batch([(cycles, 0.0)])
                harmonic, spurs, distortion = loss(Curve(cube), batch)
                self.assertAlmostEqual(harmonic.item(), 0.0, places=9)
                self.assertAlmostEqual(spurs.item(), term, delta=1e-6)
                self.assertAlmostEqual(loss.worst_spur(Curve(cube), batch), worst, delta=1e-6)
                self.assertEqual(distortion.item(), 0.0)

    def test_the_spur_term_follows_the_worst_sine_not_the_average(self):
        """One aliasing sine among four: the power mean of order 4 gives (1/4)^(1/4)
        of its spur, where the average would give 1/4 of it."""
        loss = self.sine_loss(Curve(cube))
        batch = loss.batch([(HIGH_CYCLES, 0.0)] + [(LOW_CYCLES, 0.0)] * 3)
        _, spurs, _ = loss(Curve(cube), batch)
        self.assertAlmostEqual(spurs.item(), 0.25 ** 0.25, delta=1e-6)
        self.assertAlmostEqual(loss.worst_spur(Curve(cube), batch), 1.0 / 9.0, delta=1e-6)

    def test_a_quiet_sine_weighs_as_much_as_a_loud_one(self):
        """On x + c x^3 a sine of amplitude A has a third harmonic of c A^3 / 4 over a
        fundamental of about A: its folded spur's power grows as A^4, 40 dB between
        0 and -20 dBFS. A student with half the teacher's c has a quarter of the
        teacher's spur power at every level, so the term is 1/4 at both, however far
        apart their spurs lie (both above a floor of -120 dBc)."""
        curvature = 0.01
        loss = self.sine_loss(Curve(lambda x: x + curvature * x ** 3), spur_floor=1e-12)
        student = Curve(lambda x: x + 0.5 * curvature * x ** 3)
        for level in (0.0, -20.0):
            with self.subTest(level=level):
                _, spurs, _ = loss(student, loss.batch([(HIGH_CYCLES, level)]))
                self.assertAlmostEqual(spurs.item(), 0.25, delta=0.01)

    def test_the_spur_term_gives_a_gradient_where_nothing_aliases(self):
        """A linear student has no spurs at all; the term's gradient must stay finite."""
        gain = torch.tensor(0.5, requires_grad=True)
        loss = self.sine_loss(Curve(lambda x: x))
        _, spurs, _ = loss(Curve(lambda x: gain * x), loss.batch([(LOW_CYCLES, -6.0)]))
        spurs.backward()
        self.assertTrue(math.isfinite(gain.grad.item()))


class DistortionTermTest(unittest.TestCase):
    """Against a clean stage (gain 1/2), a student x/2 + c x^2 adds DC and a second
    harmonic of A^2 c / 2 each on a sine of amplitude A. In the real spectrum over
    one period DC counts N times its value and a sine N/2 times its amplitude, so the
    distortion error over the fundamental's energy is
    ((N A^2 c / 2)^2 + (N A^2 c / 4)^2) / (N A / 4)^2 = 5 A^2 c^2."""

    CURVATURE = 0.01

    def test_distortion_counts_against_the_floor_of_a_clean_stage(self):
        stage = antialias.StageTargets(lambda x, fs: 0.5 * x, FS)
        loss = antialias.SineLoss(stage, FS, aliasing.BUS_LEVELS)
        student = Curve(lambda x: 0.5 * x + self.CURVATURE * x ** 2)
        for level in (-24.0, -6.0):
            with self.subTest(level=level):
                amplitude = 10.0 ** (level / 20.0)
                _, _, distortion = loss(student, loss.batch([(LOW_CYCLES, level)]))
                expected = math.log1p(5.0 * amplitude ** 2 * self.CURVATURE ** 2 / antialias.DISTORTION_FLOOR)
                self.assertAlmostEqual(distortion.item(), expected, delta=1e-4 * expected)

    def test_an_offset_at_rest_is_no_distortion(self):
        """The engine centres a model's output at rest, so only DC that comes with
        the signal counts."""
        stage = antialias.StageTargets(lambda x, fs: 0.5 * x, FS)
        loss = antialias.SineLoss(stage, FS, aliasing.BUS_LEVELS)
        harmonic, _, distortion = loss(Curve(lambda x: 0.5 * x + 0.01), loss.batch([(LOW_CYCLES, -24.0)]))
        self.assertAlmostEqual(harmonic.item(), 0.0, places=9)
        self.assertAlmostEqual(distortion.item(), 0.0, places=6)

    def test_a_student_with_the_stage_s_own_distortion_has_none(self):
        curve = lambda x: 0.5 * x + self.CURVATURE * x ** 2  # noqa: E731
        loss = antialias.SineLoss(antialias.StageTargets(lambda x, fs: curve(x), FS), FS, aliasing.BUS_LEVELS)
        harmonic, _, distortion = loss(Curve(curve), loss.batch([(LOW_CYCLES, -12.0), (HIGH_CYCLES, 0.0)]))
        self.assertAlmostEqual(harmonic.item(), 0.0, places=9)
        self.assertAlmostEqual(distortion.item(), 0.0, places=6)


class StageTargetsTest(unittest.TestCase):
    def test_a_period_of_the_steady_response_of_a_stage_with_memory(self):
        """A 1 kHz one-pole low-pass run oversampled as the reference stages are: the
        kept period is the sine through the filter's own response at that frequency
        (within the resamplers' pass-band ripple of a few 1e-3), with no trace of
        the start or the end."""
        corner = 1000.0
        lowpass = Filter(("lowpass1", corner))
        stage = antialias.StageTargets(lambda x, fs: run_oversampled(lowpass, x, fs), FS)
        for cycles in (LOW_CYCLES, 200):
            with self.subTest(cycles=cycles):
                response = stage([(cycles, -6.0)], PERIOD, FS)[0][0]
                frequency = cycles * FS / PERIOD
                _, h = signal.sosfreqz(lowpass.sos(384000), [frequency], fs=384000)
                n = np.arange(PERIOD)
                expected = 10.0 ** (-6.0 / 20.0) * np.abs(h[0]) * np.sin(
                    2.0 * math.pi * cycles * n / PERIOD + np.angle(h[0]))
                self.assertLess(np.max(np.abs(response - expected)), 1e-2 * np.max(np.abs(expected)))


if __name__ == "__main__":
    unittest.main()
