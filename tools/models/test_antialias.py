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


class VariedPeriodsTest(unittest.TestCase):
    """From round twenty the PRE's training sines take a period per step."""

    # 14009 Hz (where P1 and TR missed NORMAL's aim) at 1009 samples lies between
    # 294 and 295 cycles (294.48): 13986.1 and 14033.7 Hz, 22.9 Hz away at best.
    TONE_HZ = 14009.0
    ONE_GRID_NEAREST_HZ = 22.9
    DRAWS = 400

    def test_tones_fall_between_one_period_s_grid(self):
        teacher = Curve(lambda x: x)
        cases = [  # (periods, the nearest drawn tone to 14009 Hz is at least, at most this far)
            (None, self.ONE_GRID_NEAREST_HZ - 0.1, self.ONE_GRID_NEAREST_HZ + 0.1),
            (antialias.varied_periods(FS), 0.0, 2.0),
        ]
        for periods, nearest_at_least, nearest_at_most in cases:
            with self.subTest(periods=periods and len(periods)):
                loss = antialias.SineLoss(antialias.TeacherTargets(teacher, SPUR_FLOOR), FS, aliasing.PRE_LEVELS,
                                          periods=periods)
                rng = np.random.default_rng(3)
                nearest = math.inf
                for _ in range(self.DRAWS):
                    points = loss.random_points(rng, 32)
                    # One period for the step's sines: they make one batch.
                    self.assertEqual(len({period for _, _, period in points}), 1)
                    self.assertEqual(len(loss.batch(points)), 1)
                    nearest = min(nearest, min(abs(k * FS / period - self.TONE_HZ) for k, _, period in points))
                self.assertGreaterEqual(nearest, nearest_at_least)
                self.assertLessEqual(nearest, nearest_at_most)

    def test_the_periods_are_the_primes_around_the_training_period(self):
        # 0.8 and 1.25 of 1009 are 807 and 1261; 809 and 1259 are the primes within.
        # Of 2053: 1642 and 2566; 1657 and 2557.
        for fs, first, last in ((48000, 809, 1259), (96000, 1657, 2557)):
            with self.subTest(fs=fs):
                periods = antialias.varied_periods(fs)
                self.assertEqual((periods[0], periods[-1]), (first, last))
                self.assertIn(antialias.TRAIN_PERIODS[fs], periods)


class PreValidationTest(unittest.TestCase):
    """From round twenty a PRE submodel's kept weights are chosen on every tone of the
    dense grid through the PRE, as its model hears them."""

    # Where no prime period up to the measure's (4801 samples at 48 kHz, 9601 at
    # 96 kHz) comes within a hertz: a tone at p/q of the rate has none nearer than
    # rate / (q x period). 6 kHz at 48 kHz is 1/8 of it: 48000 / (8 x 4801) = 1.25 Hz;
    # 8 kHz 1/6: 1.67; 12 kHz 1/4: 2.50; 16 kHz 1/3: 3.33 (16001 Hz, 1 Hz from it:
    # 2.33); 18 kHz 3/8: 1.25. At 96 kHz 12 kHz is 1/8: 96000 / (8 x 9601) = 1.25 Hz;
    # 16 kHz 1/6: 1.67.
    FARTHEST_HZ = {48000: {6000: 1.25, 8000: 1.67, 12000: 2.50, 16000: 3.33, 16001: 2.33, 18000: 1.25},
                   96000: {12000: 1.25, 16000: 1.67}}
    # A cell's tone reaches the model raised by Input (0, 6, 12 dB) and lowered by the
    # drive (-12 dB, Class-A 73 -18): -9 to 0 dBFS become -21 to 0 (73: -27 to -6).
    MODEL_LEVELS = {"P1": [-21.0, -18.0, -15.0, -12.0, -9.0, -6.0, -3.0, 0.0],
                    "73": [-27.0, -24.0, -21.0, -18.0, -15.0, -12.0, -9.0, -6.0]}

    def test_every_tone_of_the_grid_at_every_level_the_model_hears(self):
        tones = [tone for khz in range(4, 21) for tone in aliasing.cell_tones(khz)]
        tones += [khz * 1000 + 500 for khz in range(4, 20)]
        for fs in (48000, 96000):
            for preamp, levels in self.MODEL_LEVELS.items():
                with self.subTest(fs=fs, preamp=preamp):
                    points = antialias.pre_validation_points(preamp, fs)
                    for tone in tones:
                        farthest = self.FARTHEST_HZ[fs].get(tone, antialias.VALIDATION_TOLERANCE_HZ) + 0.005
                        near = {level for k, level, period, _ in points if abs(k * fs / period - tone) <= farthest}
                        self.assertLessEqual(set(levels), near, "%d Hz" % tone)
                        for k, _, period, _ in points:
                            self.assertTrue(aliasing.is_prime(period))

    def test_from_round_twenty_four_alive_raises_every_level_in_tenths(self):
        """Alive's sag depth stops at 0.075: 1 / 0.925 is 0.68 dB above each level."""
        raised = [-3.0, -2.9, -2.8, -2.7, -2.6, -2.5, -2.4, -3.0 + 0.6772]
        for alive_raise, expected in ((False, [-3.0]), (True, raised)):
            with self.subTest(alive_raise=alive_raise):
                points = antialias.pre_validation_points("4K", 96000, alive_raise)
                near = sorted({level for k, level, period, _ in points if -3.5 < level < -2.0
                               and abs(k * 96000 / period - 19001) <= antialias.VALIDATION_TOLERANCE_HZ})
                np.testing.assert_allclose(near, expected, atol=1e-4)

    def test_the_former_grid_stays(self):
        """1 to 17 kHz at the measurement levels, up to the limiter's 1.35."""
        points = antialias.pre_validation_points("P1", 48000)
        for frequency in (1000.0, 17000.0):
            for level in aliasing.PRE_LEVELS:
                with self.subTest(frequency=frequency, level=level):
                    self.assertTrue(any(abs(k * 48000 / period - frequency) <= antialias.VALIDATION_TOLERANCE_HZ
                                        and got == level for k, got, period, _ in points))

    def test_folds_that_beat_at_the_tone_are_read_as_one(self):
        """At 96 kHz the 7th harmonic of 16001 Hz folds to 16007 Hz (7 x 16001 - 96000)
        and the 13th to 16013 Hz (13 x 16001 - 2 x 96000): 6 Hz apart, they beat, and
        the PRE's measure sums their amplitudes. Of 16002 Hz they fold 12 Hz apart and
        read alone; of 16000 Hz both land on the tone, where no measure tells them from
        it. The validation sine, a hertz or two off 16001 Hz, puts them in bins of
        their own whatever tone it stands for, and reads the louder alone."""
        fs = 96000
        seventh, thirteenth = 0.01, 0.005
        # Chebyshev polynomials turn a unit sine into its pure 7th and 13th harmonics.
        student = Curve(lambda x: x + sum(c * torch.cos(n * torch.acos(torch.clamp(x, -1.0, 1.0)))
                                          for n, c in ((7, seventh), (13, thirteenth))))
        cycles, period = antialias.validation_sine(16001.0, fs)
        loss = antialias.SineLoss(antialias.TeacherTargets(student, SPUR_FLOOR), fs, aliasing.PRE_LEVELS)
        alone = 20.0 * math.log10(seventh)
        for tone, expected_db in ((16001.0, 20.0 * math.log10(seventh + thirteenth)), (16002.0, alone),
                                  (16000.0, alone), (None, alone)):
            with self.subTest(tone=tone):
                point = (cycles, 0.0, period) + ((tone,) if tone else ())
                worst = loss.worst_spur(student, loss.batch([point]))
                self.assertAlmostEqual(10.0 * math.log10(worst), expected_db, delta=0.01)


if __name__ == "__main__":
    unittest.main()
