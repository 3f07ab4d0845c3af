"""Tests of the fidelity measure on hand-made responses, and of the fidelity loss on a
small case where the programme's error alone keeps a distortion floor.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import math
import unittest

import numpy as np
import torch

import a2net
import aliasing
import fidelity
import fidelity_loss
import kinks

FS = 48000
PERIOD = aliasing.MEASURE_PERIODS[FS]


def tone(cycles, amplitudes):
    """One period of a sum of harmonics: {order: amplitude}."""
    n = np.arange(PERIOD)
    return sum(a * np.sin(2.0 * math.pi * order * cycles * n / PERIOD) for order, a in amplitudes.items())


def db(amplitude):
    return 20.0 * math.log10(amplitude)


class HarmonicsTest(unittest.TestCase):
    def test_known_harmonics_read_at_their_levels(self):
        k = aliasing.cycles_for(1000.0, FS, PERIOD)
        cases = [
            # (harmonics, THD, H2, H3) in dBc, by hand
            ({1: 1.0, 2: 0.01}, -40.0, -40.0, fidelity.FLOOR_DB),
            ({1: 0.5, 3: 0.005}, -40.0, fidelity.FLOOR_DB, -40.0),
            ({1: 1.0, 2: 0.003, 3: 0.004}, db(0.005), db(0.003), db(0.004)),
            ({1: 0.1, 2: 1e-4, 5: 1e-4}, 10.0 * math.log10(2e-6), -60.0, fidelity.FLOOR_DB),
        ]
        for amplitudes, thd, h2, h3 in cases:
            with self.subTest(amplitudes=amplitudes):
                read = fidelity.Harmonics(tone(k, amplitudes), k, FS)
                self.assertAlmostEqual(read.thd_db, thd, places=6)
                self.assertAlmostEqual(read.h2_db, h2, places=6)
                self.assertAlmostEqual(read.h3_db, h3, places=6)

    def test_harmonics_above_twenty_kilohertz_and_aliases_are_not_counted(self):
        k = aliasing.cycles_for(3000.0, FS, PERIOD)  # its 7th lies at 21 kHz
        alias_bin = 2 * k + 5  # no multiple of k: an alias beside the 2nd harmonic
        n = np.arange(PERIOD)
        y = tone(k, {1: 1.0, 2: 0.001, 7: 0.1}) + 0.1 * np.sin(2.0 * math.pi * alias_bin * n / PERIOD)
        self.assertAlmostEqual(fidelity.Harmonics(y, k, FS).thd_db, -60.0, places=6)

    def test_a_silent_device_reads_the_floor(self):
        read = fidelity.Harmonics(np.zeros(PERIOD), 100, FS)
        self.assertEqual(read.as_record(), [fidelity.FLOOR_DB] * 3)

    def test_a_linear_network_reads_no_distortion(self):
        # Every unit rests far above its kink and hears only the input through its
        # mixin: each layer is linear, so the whole network is.
        net = a2net.A2Net(3, a2net.dilations_for_rate(FS))
        net.initialise(torch.Generator().manual_seed(5))
        with torch.no_grad():
            for weights, bias in zip(net.conv_weights, net.conv_biases):
                weights.zero_()
                bias.fill_(50.0)
        cells = fidelity.network_cells(net, FS)
        self.assertEqual(len(cells), len(fidelity.FREQUENCIES_HZ) * len(fidelity.LEVELS_DB))
        for cell, (thd, _, _) in cells.items():
            self.assertLess(thd, -140.0, cell)


class IntermodulationTest(unittest.TestCase):
    def setUp(self):
        self.low, self.high = (aliasing.cycles_for(f, FS, PERIOD) for f in fidelity.IMD_TONES_HZ)

    def two_tone(self, sidebands, harmonics=0.0):
        """The pair, with sidebands {(side, order): amplitude} around the 7 kHz tone and
        a 2nd harmonic of 60 Hz: harmonics are no intermodulation."""
        n = np.arange(PERIOD)
        y = fidelity.imd_waveform(self.low, self.high, PERIOD, -6.0, PERIOD)
        y = y + harmonics * np.sin(2.0 * math.pi * 2 * self.low * n / PERIOD)
        for (side, order), amplitude in sidebands.items():
            y = y + amplitude * np.sin(2.0 * math.pi * (self.high + side * order * self.low) * n / PERIOD)
        return y

    def test_sidebands_read_against_the_high_tone(self):
        high = 10.0 ** (-6.0 / 20.0) / (fidelity.IMD_RATIO + 1.0)
        cases = [
            # (sidebands, IMD dB) by hand: powers summed against the high tone's
            ({(1, 1): 0.01 * high}, -40.0),
            ({(-1, 1): 0.01 * high, (1, 1): 0.01 * high}, 10.0 * math.log10(2e-4)),
            ({(-1, 2): 0.001 * high, (1, 2): 0.001 * high}, 10.0 * math.log10(2e-6)),
            ({(1, 3): 0.1 * high}, fidelity.FLOOR_DB),  # past the pairs read
        ]
        for sidebands, imd in cases:
            with self.subTest(sidebands=sidebands):
                read = fidelity.intermodulation_db(self.two_tone(sidebands, harmonics=0.01), self.low, self.high)
                self.assertAlmostEqual(read, imd, places=6)

    def test_the_pair_peaks_at_its_level(self):
        y = fidelity.imd_waveform(self.low, self.high, PERIOD, -6.0, 20 * PERIOD)
        self.assertAlmostEqual(np.max(np.abs(y)), 10.0 ** (-6.0 / 20.0), places=3)


class BeyondCellsTest(unittest.TestCase):
    def test_every_cell_is_its_own_and_lies_between_or_beyond_the_measure(self):
        measured = {fidelity.cell_label(f, level) for f in fidelity.FREQUENCIES_HZ for level in fidelity.LEVELS_DB}
        for fs in aliasing.MEASURE_PERIODS:
            for bus in (False, True):
                with self.subTest(fs=fs, bus=bus):
                    labels = [cell.label for cell in fidelity.beyond_cells(fs, bus)]
                    self.assertEqual(len(labels), len(set(labels)))
                    self.assertFalse(measured & set(labels))
                    loudest = max(float(label.split()[-2]) for label in labels)
                    # Louder than the measure only where a plug-in plays it.
                    self.assertEqual(loudest > max(fidelity.LEVELS_DB), bus)

    def test_a_cubic_device_reads_through_its_cells(self):
        # y = x + c x^3 on a sine of amplitude A: 3rd harmonic c A^3 / 4 against a
        # fundamental of A + 3 c A^3 / 4.
        c = 0.1
        for cell in fidelity.sine_cells(FS, [2200.0], [-8.0]):
            amplitude = 10.0 ** (-8.0 / 20.0)
            y = fidelity.device_period(lambda x, fs: x + c * x ** 3, FS, cell.waveform, cell.period)
            _, _, h3 = cell.read(y)
            expected = 20.0 * math.log10(c * amplitude ** 2 / 4.0 / (1.0 + 3.0 * c * amplitude ** 2 / 4.0))
            self.assertAlmostEqual(h3, expected, delta=0.01)


class GoalsTest(unittest.TestCase):
    def test_cell_misses(self):
        cases = [
            # (model [THD, H2, H3], device, small, miss dB), by the goals
            ([-40.0, -45.0, -50.0], [-42.0, -47.0, -48.0], False, 0.0),  # within 3 dB and 4 dB
            ([-40.0, -45.0, -50.0], [-45.0, -45.0, -50.0], False, 2.0),  # THD 5 dB off, 3 allowed
            ([-40.0, -40.0, -50.0], [-41.0, -46.0, -50.0], False, 2.0),  # H2 6 dB off, 4 allowed
            ([-60.0, -70.0, -62.0], [-70.0, -80.0, -71.0], False, 4.0),  # faint device: 6 allowed
            ([-76.0, -80.0, -90.0], [-120.0, -130.0, -125.0], False, 0.0),  # clean device: below -74
            ([-70.0, -80.0, -90.0], [-120.0, -130.0, -125.0], False, 4.0),
            ([-160.0, -160.0, -160.0], [-50.0, -55.0, -53.0], False, 107.0),  # linear model
            ([-45.0, -80.0, -80.0], [-50.0, -55.0, -53.0], True, 0.0),  # ECO width: THD within 6, alone
            ([-42.0, -80.0, -80.0], [-50.0, -55.0, -53.0], True, 2.0),
            ([-35.0], [-40.0], False, 2.0),  # intermodulation: held as THD is
            ([-140.0], [-90.0], False, 0.0),
        ]
        for model, device, small, miss in cases:
            with self.subTest(model=model, device=device, small=small):
                self.assertAlmostEqual(fidelity.cell_miss(model, device, small), miss, places=9)

    def test_pair_misses(self):
        cases = [(-40.0, -42.5, 0.0), (-40.0, -45.0, 2.0), (-85.0, -120.0, 0.0), (-78.0, -90.0, 9.0)]
        for a, b, miss in cases:
            with self.subTest(a=a, b=b):
                self.assertAlmostEqual(fidelity.pair_miss(a, b), miss, places=9)
                self.assertAlmostEqual(fidelity.pair_miss(b, a), miss, places=9)


class LatestRecordsTest(unittest.TestCase):
    def test_a_file_reads_as_its_latest_round_measured_it(self):
        import report
        cell = "1000 Hz -24 dBFS"
        # As the records hold them: labels in the alphabet's order.
        measured = {"models": {
            "after round 25": {"A.json": {"8": {cell: [-90.0, -95.0, -99.0]}}},
            "after round 9": {"A.json": {"8": {cell: [-60.0, -65.0, -69.0]}}, "B.json": {"8": {cell: [-50.0] * 3}}},
            "before": {"A.json": {"8": {cell: [-40.0, -45.0, -49.0]}}, "B.json": {"8": {cell: [-30.0] * 3}}},
        }}
        latest = report.latest_fidelity(measured)
        self.assertEqual(latest["A.json"]["8"][cell], [-90.0, -95.0, -99.0])
        self.assertEqual(latest["B.json"]["8"][cell], [-50.0] * 3)


class LinearPlayTest(unittest.TestCase):
    def test_a_run_hears_the_quietest_sine_its_model_plays_a_distorting_device_linearly_at(self):
        import train_models
        from plans import plans
        plan = [p for p in plans() if p.file_name == "TransformerNormal48.json"][0]
        cases = [
            # {cell: (model THD, device THD)}, and the sine the run seeds its kinks for (None: none)
            ({"1000 Hz -24 dBFS": (-150.0, -50.0)}, (1000.0, -24.0)),
            ({"1000 Hz -24 dBFS": (-123.6, -50.0)}, (1000.0, -24.0)),  # the engine's rounding alone
            ({"1000 Hz -24 dBFS": (-150.0, -90.0)}, None),  # the device is as clean as inaudible
            ({"1000 Hz -24 dBFS": (-100.0, -50.0)}, None),  # the model distorts, if too little: its gradient is there
            ({"1000 Hz -21 dBFS": (-150.0, -50.0), "3000 Hz -27 dBFS": (-150.0, -70.0),
              "100 Hz -27 dBFS": (-150.0, -70.0), "1000 Hz -30 dBFS": (-150.0, -85.0),
              "1000 Hz -33 dBFS": (-90.0, -75.0)}, (100.0, -27.0)),
        ]
        for cells, sine in cases:
            with self.subTest(cells=cells):
                records = {"device": {"Transformer 48000": {c: [d] * 3 for c, (_, d) in cells.items()}},
                           plan.file_name: {"8": {c: [m] * 3 for c, (m, _) in cells.items()}}}
                self.assertEqual(train_models.quietest_linear_cell(plan, 8, records), sine)


class KinkedCurve(torch.nn.Module):
    """y = g x + c leaky(x - b): a memoryless network of one unit with its kink at b. At
    b = 0 every sine crosses the kink, so a quiet one distorts as much as a loud one."""

    def __init__(self, gain, amount, kink):
        super().__init__()
        self.gain = torch.nn.Parameter(torch.tensor(float(gain), dtype=torch.float64))
        self.amount = torch.nn.Parameter(torch.tensor(float(amount), dtype=torch.float64))
        self.kink = kink

    def forward_periodic(self, x):
        return self.gain * x + self.amount * torch.nn.functional.leaky_relu(x - self.kink, a2net.NEGATIVE_SLOPE)


def even_device(x, fs):
    """Linear up to 0.1 (-20 dBFS), an even-order lean above: x + 0.2 max(|x| - 0.1, 0)."""
    return x + 0.2 * np.maximum(np.abs(x) - 0.1, 0.0)


def programme():
    """Music-like passages from -30 to +3 dB: the loud ones dominate the error."""
    rng = np.random.default_rng(11)
    x = np.clip(rng.standard_normal(40000) * 0.3, -1.0, 1.0)
    return x * np.repeat(10.0 ** (rng.uniform(-30.0, 3.0, 40) / 20.0), 1000)


def fitted(kink, x, target):
    """The curve with its kink at `kink` whose gain and amount fit the programme best
    (least squares), and its error-to-signal ratio."""
    basis = np.stack([x, np.where(x > kink, x - kink, a2net.NEGATIVE_SLOPE * (x - kink))], axis=1)
    (gain, amount), *_ = np.linalg.lstsq(basis, target, rcond=None)
    error = basis @ np.array([gain, amount]) - target
    return KinkedCurve(gain, amount, kink), float(np.sum(error ** 2) / np.sum(target ** 2))


class FidelityLossTest(unittest.TestCase):
    """The curve fitted to a device that is linear at ordinary levels: on the programme's
    error alone the best kink lies close to the input's rest point (0.03, which a sine at
    -24 dBFS crosses), so ordinary levels distort where the device does not; with the
    fidelity term (at its training weight) the best kink lies where the device's bends
    and the quiet cells meet the goal."""

    KINKS = [0.0, 0.01, 0.03, 0.1, 0.2, 0.3, 0.5]
    FIDELITY_WEIGHT = 0.003

    @classmethod
    def setUpClass(cls):
        cls.loss = fidelity_loss.FidelityLoss(even_device, FS)
        cls.validation = fidelity_loss.FidelityValidation(even_device, FS)
        cls.batch = cls.loss.batch(cls.loss.random_points(np.random.default_rng(3), 32))
        x = programme()
        cls.fits = [fitted(kink, x, even_device(x, FS)) for kink in cls.KINKS]

    def best(self, with_fidelity):
        def cost(fit):
            curve, error = fit
            if with_fidelity:
                with torch.no_grad():
                    error += self.FIDELITY_WEIGHT * self.loss(curve, self.batch).item()
            return error

        return min(self.fits, key=cost)[0]

    def quiet_miss(self, curve):
        misses = self.validation.misses(curve)
        return max(miss for cell, miss in misses.items() if float(cell.split()[2]) <= -24.0)

    def test_the_programme_error_alone_keeps_a_floor(self):
        curve = self.best(with_fidelity=False)
        self.assertLess(curve.kink, 0.063)  # the peak of -24 dBFS
        self.assertGreater(self.quiet_miss(curve), 20.0)

    def test_the_fidelity_term_takes_the_floor_away(self):
        curve = self.best(with_fidelity=True)
        self.assertGreaterEqual(curve.kink, 0.1)
        self.assertEqual(self.quiet_miss(curve), 0.0)

    def test_the_validation_reads_apart_where_the_device_is_heard(self):
        """A linear curve misses the device only where it distorts, above -20 dBFS and
        audibly; a curve with a floor misses most where the device is clean."""
        cases = [
            # (curve, its worst miss lies among the audible cells)
            (KinkedCurve(1.0, 0.0, 0.0), True),
            (KinkedCurve(1.0, 0.2, 0.0), False),
        ]
        for curve, heard in cases:
            with self.subTest(amount=curve.amount.item()):
                scores = self.validation(curve)
                self.assertGreater(scores["fidelity_audible"], 0.0)
                self.assertEqual(scores["fidelity_worst"] == scores["fidelity_audible"], heard)

    def test_guard_cells_guard_without_choosing(self):
        """The guard cells are read (a linear curve misses the device at the loudest of
        them) but weigh nothing in the scores kept weights are chosen by, and lie apart
        from the cells the report checks beside the measure, whose figures stay unseen."""
        scores = self.validation(KinkedCurve(1.0, 0.0, 0.0))
        guards = scores["fidelity_guard_cells"]
        self.assertEqual(set(guards), {fidelity.cell_label(f, level) for f in fidelity_loss.GUARD_FREQUENCIES_HZ
                                       for level in fidelity_loss.GUARD_LEVELS_DB})
        self.assertGreater(scores["fidelity_guard"], 0.0)
        self.assertFalse(set(guards) & set(scores["fidelity_cells"]))
        self.assertAlmostEqual(scores["fidelity"], sum(scores["fidelity_cells"].values()))
        reported = {cell.label for cell in fidelity.sine_cells(FS) + fidelity.beyond_cells(FS, bus=True)}
        self.assertFalse(set(guards) & reported)


class LossGridTest(unittest.TestCase):
    def test_the_bass_the_report_checks_lies_closely_between_what_training_draws(self):
        """Drawn 20 Hz apart, a run met its device at 20 and 40 Hz and played 30 Hz 11 dB
        cleaner: the loss draws the bass closely on either side of the report's lowest
        frequency, and none of the report's own."""
        for fs in fidelity_loss.PERIODS:
            with self.subTest(fs=fs):
                loss = fidelity_loss.FidelityLoss(lambda x, rate: x, fs)
                drawn = [k * fs / grid.period for grid in (loss.main, loss.bass) for k in grid.cycles]
                lowest = min(fidelity.BEYOND_FREQUENCIES_HZ)
                below = max(f for f in drawn if f < lowest)
                above = min(f for f in drawn if f > lowest)
                self.assertLess(above - below, 10.0)
                for frequency in fidelity.BEYOND_FREQUENCIES_HZ:
                    self.assertTrue(all(abs(f - frequency) > 1.0 for f in drawn), frequency)


class SeededKinksTest(unittest.TestCase):
    """A network whose every unit rests three swings of a quiet sine away from its kink,
    against a device that distorts: the sine passes linearly and nothing tells the
    network which way to move; with kinks seeded within the sine's swing, the term
    reaches what the seeded units feed."""

    def test_only_a_seeded_network_is_drawn_towards_the_device(self):
        cases = [(False, "linear"), (True, "seeded")]
        gradients = {}
        for seeded, name in cases:
            net = a2net.A2Net(3, a2net.dilations_for_rate(FS))
            net.initialise(torch.Generator().manual_seed(5))
            with torch.no_grad():
                for weights, bias, mixin in zip(net.conv_weights, net.conv_biases, net.mixins):
                    weights.zero_()  # each unit hears only the input, through its mixin
                    mixin.fill_(1.0)
                    bias.fill_(0.3)  # a -20 dBFS sine swings it by 0.1
            if seeded:
                kinks.seed(net, FS, 1000.0, -20.0)
            grid = fidelity_loss.FidelityLoss(lambda x, fs: x + 0.05 * x ** 2, FS).main
            k = aliasing.cycles_for(1000.0, FS, grid.period)
            grid.per_sine(net, grid.batch([(k, -20.0)])).sum().backward()
            gradients[name] = net.head_weight.grad.abs().max().item()
        self.assertGreater(gradients["seeded"], 1e-3)
        # Single-precision rounding of the sine leaves a trace of a gradient, its size
        # depending on how many threads sum it.
        self.assertLess(gradients["linear"], 1e-4 * gradients["seeded"])


if __name__ == "__main__":
    unittest.main()
