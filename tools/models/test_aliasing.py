"""Tests of the aliasing measure on memoryless clippers whose spectra are worked out by
hand, and of the periodic network run it relies on.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import math
import unittest

import numpy as np
import torch

import a2net
import aliasing

N48, N96 = aliasing.MEASURE_PERIODS[48000], aliasing.MEASURE_PERIODS[96000]


def db(ratio):
    return 10.0 * math.log10(ratio)


def cubic_clipper(x, even=0.0):
    """x - x^3 / 3 (a soft clipper for |x| <= 1), plus `even` x^2. On a unit sine:
    sin^3 = (3 sin - sin 3t) / 4 and sin^2 = (1 - cos 2t) / 2, so the output is
    0.75 sin t + sin(3t) / 12 + even / 2 - (even / 2) cos 2t."""
    return x - x ** 3 / 3.0 + even * x ** 2


def hard_clip_harmonic(h, alpha):
    """Sine amplitude of odd harmonic h of min(max(sin t, -a), a), a = sin(alpha):
    (4 / pi) [integral over 0..alpha of sin t sin ht + a times integral over alpha..pi/2
    of sin ht]."""
    a = math.sin(alpha)
    if h == 1:
        inner = alpha / 2.0 - math.sin(2.0 * alpha) / 4.0
    else:
        inner = math.sin((h - 1) * alpha) / (2 * (h - 1)) - math.sin((h + 1) * alpha) / (2 * (h + 1))
    return 4.0 / math.pi * (inner + a * math.cos(h * alpha) / h)


class CubicClipper(unittest.TestCase):
    # (rate, period, sine Hz, even term, aliased energy over harmonic energy,
    #  worst audible spur in dBc or None, its frequency as "N - 3k" bins or None)
    CASES = [
        # 3 x 5 kHz stays below 24 kHz: a harmonic, no alias.
        (48000, N48, 5000.0, 0.0, 0.0, None),
        # 3 x 10 kHz folds to 48 - 30 = 18 kHz: (1/12)^2 / 0.75^2 of the energy.
        (48000, N48, 10000.0, 0.0, 1.0 / 81.0, 1.0 / 81.0),
        # The second harmonic (0.125 at 20 kHz) is a harmonic, not an alias.
        (48000, N48, 10000.0, 0.25, (1.0 / 144.0) / (0.5625 + 0.015625), 1.0 / 81.0),
        # 3 x 20 kHz folds to 96 - 60 = 36 kHz: aliased, but not in the audible band.
        (96000, N96, 20000.0, 0.0, 1.0 / 81.0, None),
    ]

    def test_ratio_and_worst_spur(self):
        for fs, period, frequency, even, ratio, spur in self.CASES:
            with self.subTest(fs=fs, frequency=frequency, even=even):
                k = aliasing.cycles_for(frequency, fs, period)
                analysis = aliasing.Analysis(cubic_clipper(aliasing.sine(k, period, 0.0), even), k, fs)
                self.assertAlmostEqual(analysis.fundamental_hz, k * fs / period)
                if ratio == 0.0:
                    self.assertLess(analysis.ratio_db, -150.0)
                else:
                    self.assertAlmostEqual(analysis.ratio_db, db(ratio), places=6)
                if spur is None:
                    self.assertLess(analysis.worst_spur_db, -150.0)
                else:
                    self.assertAlmostEqual(analysis.worst_spur_db, db(spur), places=6)
                    self.assertAlmostEqual(analysis.worst_spur_hz, (period - 3 * k) * fs / period)

    def test_removing_aliases_leaves_the_harmonics(self):
        k = aliasing.cycles_for(10000.0, 48000, N48)
        t = 2.0 * math.pi * k * np.arange(N48) / N48
        cleaned = aliasing.without_aliases(cubic_clipper(np.sin(t), 0.25), k)
        np.testing.assert_allclose(cleaned, 0.75 * np.sin(t) + 0.125 - 0.125 * np.cos(2 * t), atol=1e-12)


class HardClipper(unittest.TestCase):
    def test_every_folded_harmonic_lands_where_the_series_says(self):
        """A sine twice as loud as the clip level (alpha = pi / 6) at 9 kHz: harmonics
        fall off only as 1/h^2, so hundreds of them fold back over the band."""
        fs, period = 48000, N48
        k = aliasing.cycles_for(9000.0, fs, period)
        alpha = math.pi / 6.0
        level_db = 20.0 * math.log10(1.0 / math.sin(alpha))
        x = np.clip(aliasing.sine(k, period, level_db), -1.0, 1.0)
        analysis = aliasing.Analysis(x, k, fs)

        # Harmonic h sits at h*k modulo N; past N/2 it folds to N - that, with its sign
        # turned (a sine), scaled by the sine's level (the clip level is 1).
        amplitude = np.zeros(period // 2 + 1)
        scale = 1.0 / math.sin(alpha)
        for h in range(1, 400001, 2):
            position = (h * k) % period
            sign = 1.0
            if position > period // 2:
                position, sign = period - position, -1.0
            amplitude[position] += sign * scale * hard_clip_harmonic(h, alpha)
        power = amplitude ** 2
        harmonic = np.arange(len(power)) % k == 0
        harmonic[0] = False
        aliased = ~harmonic
        aliased[0] = False
        frequencies = np.arange(len(power)) * fs / period
        audible = aliased & (frequencies >= 20.0) & (frequencies <= 20000.0)

        self.assertAlmostEqual(analysis.ratio_db, db(power[aliased].sum() / power[harmonic].sum()), places=2)
        self.assertAlmostEqual(analysis.worst_spur_db, db(power[audible].max() / power[k]), places=2)
        self.assertAlmostEqual(analysis.worst_spur_hz, frequencies[audible][np.argmax(power[audible])])


class TestPoints(unittest.TestCase):
    def test_periods_are_prime(self):
        for period in aliasing.MEASURE_PERIODS.values():
            self.assertTrue(aliasing.is_prime(period))

    def test_a_frequency_must_lie_below_half_the_rate(self):
        with self.assertRaises(ValueError):
            aliasing.cycles_for(25000.0, 48000, N48)


class WorstThroughThePre(unittest.TestCase):
    """A cell counts unless the PRE without its model aliases above the aim in that
    very cell: one loud ECO cell must not hide the model's spur in its neighbours."""

    def test_cells_are_left_out_one_by_one(self):
        eco, normal = "ECO", "NORMAL"
        high_tone, low_tone = "17 kHz 0 dBFS, Input +12, 48 kHz", "13 kHz 0 dBFS, Input +12, 48 kHz"
        cases = [  # (ECO at the high tone, NORMAL at both tones, worst with the aim, without)
            ({high_tone: -30.0}, {high_tone: -35.0, low_tone: -45.0}, -45.0, -35.0),
            ({high_tone: -60.0}, {high_tone: -35.0, low_tone: -45.0}, -35.0, -35.0),
            ({high_tone: -41.0}, {high_tone: -35.0, low_tone: -45.0}, -45.0, -35.0),  # on the aim: left out
            ({}, {high_tone: -35.0, low_tone: -45.0}, -35.0, -35.0),  # no ECO measured: counts
            ({high_tone: -30.0}, {high_tone: -35.0}, None, -35.0),  # nothing left
        ]
        for model_off, with_model, worst_within, worst in cases:
            with self.subTest(model_off=model_off, with_model=with_model):
                entry = {"%s %s" % (eco, cell): spur for cell, spur in model_off.items()}
                entry.update({"%s %s" % (normal, cell): spur for cell, spur in with_model.items()})
                self.assertEqual(aliasing.worst_at_quality(entry, normal, -41.0), worst_within)
                self.assertEqual(aliasing.worst_at_quality(entry, normal), worst)

    def test_a_cell_label_differs_from_its_eco_counterpart_only_in_the_quality(self):
        renders = aliasing.pre_renders()
        self.assertEqual(len(renders), 3 * 2 * 2 * 2)
        cell = aliasing.pre_cell("HIGH 0 dBFS, Input +12, 44.1 kHz", 13000.0)
        self.assertEqual(cell, "HIGH 13 kHz 0 dBFS, Input +12, 44.1 kHz")
        self.assertEqual(aliasing.pre_cell("ECO 0 dBFS, Input +12, 44.1 kHz", 13000.0), "ECO" + cell[len("HIGH"):])


class PeriodicRun(unittest.TestCase):
    def test_one_period_equals_the_steady_output_of_a_long_run(self):
        torch.manual_seed(3)
        for channels, fs in ((3, 48000), (8, 96000)):
            with self.subTest(channels=channels, fs=fs):
                net = a2net.A2Net(channels, a2net.dilations_for_rate(fs))
                net.initialise(torch.Generator().manual_seed(channels))
                period, k = 1009, 100
                long_input = aliasing.sine(k, period, -3.0, frames=net.prewarm_count + period)
                with torch.no_grad():
                    steady = net(torch.from_numpy(long_input).unsqueeze(0).double().float()).squeeze(0).numpy()
                    periodic = net.forward_periodic(
                        torch.from_numpy(aliasing.sine(k, period, -3.0)).float().unsqueeze(0)).squeeze(0).numpy()
                # The long run's outputs start at input frame prewarm_count.
                np.testing.assert_allclose(steady, np.roll(periodic, -(net.prewarm_count % period)),
                                           atol=1e-5 * np.max(np.abs(steady)))


if __name__ == "__main__":
    unittest.main()
