"""Tests of the aliasing measure on memoryless clippers whose spectra are worked out by
hand, and of the periodic network run it relies on.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import json
import math
import os
import tempfile
import unittest

import numpy as np
import torch

import a2net
import aliasing
import measure_aliasing
import report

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


def one_second(fs, tone_hz, components):
    """One second of a unit sine of `tone_hz` with (Hz, dBc) components beside it, each a
    whole number of hertz; a component above Nyquist folds back as sampling folds it."""
    t = np.arange(fs) / fs
    y = np.sin(2.0 * math.pi * tone_hz * t)
    for index, (hz, dbc) in enumerate(components):
        y += 10.0 ** (dbc / 20.0) * np.sin(2.0 * math.pi * hz * t + 0.7 * index)
    return y


class ThroughAHost(unittest.TestCase):
    """The PRE's measure on hand-made seconds: every bin that is no harmonic below
    Nyquist counts, however near a harmonic it lies; the independent measure (a Kaiser
    window, a 15 Hz guard around the harmonics) reads the same spur where it sees one."""

    # (what, host rate, tone Hz, (Hz, dBc) beside it, ours (dBc, Hz), independent (dBc, Hz) or None: sees none)
    CASES = [
        ("a spur beside a harmonic", 44100, 5003, [(15009, -20.0), (15012, -45.0), (7000, -60.0)],
         (-45.0, 15012), (-60.0, 7000)),
        # The fold of the second harmonic, 29402 Hz, lands at 44100 - 29402 = 14698 Hz.
        ("a harmonic above Nyquist, folded beside the tone", 44100, 14701, [(29402, -40.0)], (-40.0, 14698), None),
        ("a spur at the band's edge; one above it is not heard", 48000, 9001, [(20000, -50.0), (20010, -30.0)],
         (-50.0, 20000), (-50.0, 20000)),
        ("harmonics below a 96 kHz host's Nyquist", 96000, 9001, [(18002, -20.0), (45005, -30.0), (1000, -70.0)],
         (-70.0, 1000), (-70.0, 1000)),
        # 96000 - 5 x 17011 = 10945 Hz: between the bins of 4409 samples at 44.1 kHz.
        ("the alias of a 96 kHz model at a 44.1 kHz host", 44100, 17011, [(10945, -50.0)], (-50.0, 10945),
         (-50.0, 10945)),
    ]

    def test_worst_spur(self):
        for what, fs, tone, components, ours, independent in self.CASES:
            with self.subTest(what):
                y = one_second(fs, tone, components)
                analysis = aliasing.SecondAnalysis(y, tone, fs)
                self.assertAlmostEqual(analysis.worst_spur_db, ours[0], places=6)
                self.assertEqual(analysis.worst_spur_hz, ours[1])
                self.assertAlmostEqual(analysis.tone_dbfs, 0.0, places=6)
                # A quarter of the level: the same spur relative to the tone, the tone 12.04 dB down.
                quieter = aliasing.SecondAnalysis(0.25 * y, tone, fs)
                self.assertAlmostEqual(quieter.worst_spur_db, ours[0], places=6)
                self.assertAlmostEqual(quieter.tone_dbfs, 20.0 * math.log10(0.25), places=6)
                theirs, theirs_hz = aliasing.independent_worst_spur(y, tone, fs)
                if independent is None:
                    self.assertLess(theirs, -150.0)
                else:
                    self.assertAlmostEqual(theirs, independent[0], places=3)
                    self.assertAlmostEqual(theirs_hz, independent[1])
                self.assertGreaterEqual(analysis.worst_spur_db, theirs - 1e-6)

    def test_spurs_that_beat_read_as_one(self):
        """A model's alias of the ninth harmonic of 10007 Hz at 96 kHz (96000 - 90063 =
        5937 Hz) and the host's fold of the fifth at 44.1 kHz (50035 - 44100 = 5935 Hz),
        -56 and -62 dBc: 2 Hz apart they beat, peaking at the sum of their amplitudes;
        12 Hz apart each stands alone."""
        fs, tone = 44100, 10007
        together = 20.0 * math.log10(10.0 ** (-56.0 / 20.0) + 10.0 ** (-62.0 / 20.0))
        for other_hz, expected in ((5935, together), (5925, -56.0)):
            with self.subTest(other_hz=other_hz):
                y = one_second(fs, tone, [(5937, -56.0), (other_hz, -62.0)])
                analysis = aliasing.SecondAnalysis(y, tone, fs)
                self.assertAlmostEqual(analysis.worst_spur_db, expected, places=6)
                self.assertEqual(analysis.worst_spur_hz, 5937)
                self.assertGreaterEqual(analysis.worst_spur_db, aliasing.independent_worst_spur(y, tone, fs)[0] - 1e-6)

    def test_an_alias_on_a_harmonic_of_the_round_tone_shows_at_the_prime(self):
        """A 96 kHz model's seventh harmonic at a 48 kHz host, -45 dBc: of 12 kHz it folds
        to 96 - 84 = 12 kHz, onto the tone; of 12007 Hz to 96000 - 84049 = 11951 Hz."""
        fs, spur_db = 48000, -45.0
        tones = aliasing.cell_tones(12.0)
        self.assertEqual(tones, [12000, 12007])
        readings = [aliasing.SecondAnalysis(one_second(fs, tone, [(abs(7 * tone - 96000), spur_db)]), tone, fs)
                    for tone in tones]
        self.assertLess(readings[0].worst_spur_db, -150.0)
        self.assertAlmostEqual(readings[1].worst_spur_db, spur_db, places=6)
        self.assertEqual(readings[1].worst_spur_hz, 11951)

    def test_a_cell_plays_its_tone_and_a_prime_that_shares_no_factor_with_a_rate(self):
        for khz in aliasing.PRE_TONES_KHZ:
            tone, prime = aliasing.cell_tones(khz)
            with self.subTest(khz=khz):
                self.assertEqual(tone, 1000 * khz)
                self.assertTrue(aliasing.is_prime(prime))
                self.assertLess(prime - tone, 20)
                for rate in aliasing.PRE_HOST_RATES + [48000, 96000]:
                    self.assertEqual(math.gcd(prime, rate), 1)

    def test_each_tone_is_read_after_it_settles_and_before_the_next_rings_in(self):
        """A render of three tones, 0.1 s late, each starting with a loud burst at 7 kHz
        (the first for 1.45 s, from rest; the others for 0.45 s) and ending in the next
        tone's ringing ahead of it at 3 kHz for 20 ms, with a steady -60 dBc spur at
        1234 Hz throughout: each analysed second holds the spur alone."""
        fs, tones = 44100, [5003, 9001, 12007]
        latency = fs // 10
        x = measure_aliasing.tone_train(tones, 0.0, fs)
        lead_in = int(measure_aliasing.PRE_LEAD_IN_SECONDS * fs)
        frames = (len(x) - lead_in) // len(tones)
        starts = [0] + [lead_in + i * frames for i in range(1, len(tones))]
        t = np.arange(len(x)) / fs
        x += 10.0 ** (-60.0 / 20.0) * np.sin(2.0 * math.pi * 1234.0 * t)
        ringing = int(0.02 * fs)
        for index, start in enumerate(starts):
            burst = int((1.45 if index == 0 else 0.45) * fs)
            x[start:start + burst] += 0.1 * np.sin(2.0 * math.pi * 7000.0 * t[:burst])
            end = starts[index + 1] if index + 1 < len(starts) else len(x)
            x[end - ringing:end] += 0.1 * np.sin(2.0 * math.pi * 3000.0 * t[:ringing])
        out = np.concatenate([np.zeros(latency), x])
        seconds = measure_aliasing.analysed_seconds(out, len(tones), fs, latency)
        for tone, second in zip(tones, seconds):
            with self.subTest(tone=tone):
                analysis = aliasing.SecondAnalysis(second, tone, fs)
                self.assertAlmostEqual(analysis.worst_spur_db, -60.0, delta=0.01)
                self.assertEqual(analysis.worst_spur_hz, 1234)


class WorstThroughThePre(unittest.TestCase):
    """A cell counts unless the PRE without its model aliases above the aim in that
    very cell: one loud ECO cell must not hide the model's spur in its neighbours."""

    def test_cells_are_left_out_one_by_one(self):
        high_tone, low_tone = "17 kHz 0 dBFS, Input +12, 48 kHz", "13 kHz 0 dBFS, Input +12, 48 kHz"
        cases = [  # (quality, ECO at the high tone, the quality at both tones, worst with the aim, without)
            ("NORMAL", {high_tone: -30.0}, {high_tone: -35.0, low_tone: -45.0}, -45.0, -35.0),
            ("NORMAL", {high_tone: -60.0}, {high_tone: -35.0, low_tone: -45.0}, -35.0, -35.0),
            ("NORMAL", {high_tone: -41.0}, {high_tone: -35.0, low_tone: -45.0}, -45.0, -35.0),  # on the aim: left out
            ("NORMAL", {}, {high_tone: -35.0, low_tone: -45.0}, -35.0, -35.0),  # no ECO measured: counts
            ("NORMAL", {high_tone: -30.0}, {high_tone: -35.0}, None, -35.0),  # nothing left
            # HIGH as it plays in realtime is held to HIGH's aim, left out by the same ECO cell.
            ("HIGH realtime", {high_tone: -30.0}, {high_tone: -35.0, low_tone: -45.0}, -45.0, -35.0),
            ("HIGH realtime", {high_tone: -60.0}, {high_tone: -35.0, low_tone: -45.0}, -35.0, -35.0),
        ]
        for quality, model_off, with_model, worst_within, worst in cases:
            aim_quality = aliasing.PRE_AIM_OF[quality]
            for form in (lambda spur: spur, lambda spur: [spur, 1000, 13001]):  # one-period records, cell records
                with self.subTest(quality=quality, model_off=model_off, with_model=with_model):
                    entry = {"ECO %s" % cell: form(spur) for cell, spur in model_off.items()}
                    entry.update({"%s %s" % (quality, cell): form(spur) for cell, spur in with_model.items()})
                    within = aliasing.worst_cell(entry, aim_quality, aliasing.PRE_AIMS[aim_quality])
                    self.assertEqual(within and within[0], worst_within)
                    self.assertEqual(aliasing.worst_cell(entry, aim_quality)[0], worst)

    def test_a_spur_as_loud_in_eco_is_the_pre_own(self):
        cell = "13 kHz -3 dBFS, Input +12, 48 kHz"
        cases = [  # (what, the quality's cell, ECO's, own)
            # -39.4 dBc under a tone at 5.4 dBFS and -43.4 under one at 9.4: both -34.0 dBFS.
            ("the same spur under a quieter tone", [-39.4, 19000, 13000, 5.4], [-43.4, 19000, 13000, 9.4], True),
            ("under a decibel louder", [-39.4, 19000, 13000, 6.3], [-43.4, 19000, 13000, 9.4], True),
            ("two decibels louder: the model adds to it", [-39.4, 19000, 13000, 7.4], [-43.4, 19000, 13000, 9.4],
             False),
            ("quieter than ECO's", [-45.0, 19000, 13000, 5.4], [-43.4, 19000, 13000, 9.4], True),
            ("within the beat of it", [-39.4, 19006, 13000, 5.4], [-43.4, 19000, 13000, 9.4], True),
            ("at another frequency", [-39.4, 19007, 13000, 5.4], [-43.4, 19000, 13000, 9.4], False),
            ("recorded without the tone's level", [-39.4, 19000, 13000], [-43.4, 19000, 13000, 9.4], None),
            ("ECO recorded without it", [-39.4, 19000, 13000, 5.4], [-43.4, 19000, 13000], None),
            ("no ECO cell", [-39.4, 19000, 13000, 5.4], None, None),
        ]
        for what, with_model, model_off, own in cases:
            with self.subTest(what):
                entry = {"NORMAL " + cell: with_model}
                if model_off is not None:
                    entry["ECO " + cell] = model_off
                self.assertIs(aliasing.is_pre_own_spur(entry, "NORMAL " + cell), own)

    def test_the_report_counts_the_pre_own_spurs_among_the_cells_over_the_aim(self):
        own, models = "13 kHz -3 dBFS, Input +12, 48 kHz", "16 kHz 0 dBFS, Input +6, 48 kHz"
        entry = {"ECO " + own: [-43.4, 19000, 13000, 9.4], "NORMAL " + own: [-39.4, 19000, 13000, 5.4],
                 "ECO " + models: [-70.0, 16025, 16001, 9.0], "NORMAL " + models: [-39.0, 15998, 16001, 6.0]}
        rows = report._dense_rows({report.BEFORE: {"GR": entry}})
        normal = next(row for row in rows if row.startswith("| GR | NORMAL |"))
        self.assertIn("| 2 of 2 | 1 |", normal)
        older = {label: value[:3] for label, value in entry.items()}
        normal = next(row for row in report._dense_rows({report.BEFORE: {"GR": older}})
                      if row.startswith("| GR | NORMAL |"))
        self.assertIn("| 2 of 2 | %s |" % report.MISSING, normal)

    def test_a_cell_label_differs_from_its_eco_counterpart_only_in_the_quality(self):
        cell = aliasing.cell_label("HIGH realtime", 13.0, -3.0, 6, 44100)
        self.assertEqual(cell, "HIGH realtime 13 kHz -3 dBFS, Input +6, 44.1 kHz")
        self.assertEqual(aliasing.split_cell(cell), ("HIGH realtime", "13 kHz -3 dBFS, Input +6, 44.1 kHz"))
        self.assertEqual(aliasing.split_cell(aliasing.cell_label("ECO", 13.0, -3.0, 6, 44100)),
                         ("ECO", "13 kHz -3 dBFS, Input +6, 44.1 kHz"))
        self.assertEqual(aliasing.cell_label("HIGH", 4.0, 0.0, 0, 96000), "HIGH 4 kHz 0 dBFS, 96 kHz")


class Records(unittest.TestCase):
    def test_a_partial_run_replaces_its_own_cells_and_keeps_the_others(self):
        first = {"P1": {"HIGH 4 kHz 0 dBFS, 48 kHz": [-52.0, 1000, 4000], "ECO 4 kHz 0 dBFS, 48 kHz": [-90.0, 7, 4001]}}
        again = {"P1": {"HIGH 4 kHz 0 dBFS, 48 kHz": [-51.0, 2000, 4001]}, "RED": {"HIGH 4 kHz 0 dBFS, 48 kHz": [-60.0, 3, 4000]}}
        with tempfile.TemporaryDirectory() as folder:
            measure_aliasing.store(folder, report.DENSE_SECTION, "after", first)
            measure_aliasing.store(folder, report.DENSE_SECTION, "after", again)
            with open(os.path.join(folder, report.ALIASING_NAME)) as f:
                text = f.read()
        self.assertEqual(json.loads(text)[report.DENSE_SECTION]["after"],
                         {"P1": {"HIGH 4 kHz 0 dBFS, 48 kHz": [-51.0, 2000, 4001], "ECO 4 kHz 0 dBFS, 48 kHz": [-90.0, 7, 4001]},
                          "RED": {"HIGH 4 kHz 0 dBFS, 48 kHz": [-60.0, 3, 4000]}})
        self.assertIn('"HIGH 4 kHz 0 dBFS, 48 kHz": [-51.0, 2000, 4001]', text)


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
