"""Tests of the programme error the fine-tuning minimises, worked out by hand, and of
what a round of fine-tuning takes.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import types
import unittest

import numpy as np
import torch

import aliasing
import antialias
import report
import train_models
import training
from plans import plans


class SignalError(unittest.TestCase):
    def test_batches_weigh_passages_by_their_energy(self):
        # A quiet passage (1) and a loud one (3), four frames each: the whole target's
        # energy per frame is (4 + 36) / 8 = 5.
        target = np.array([1.0] * 4 + [3.0] * 4)
        data = types.SimpleNamespace(train_input=target, train_target=target)
        batches = training.ProgrammeBatches(data, types.SimpleNamespace(prewarm_count=0),
                                            types.SimpleNamespace(frames=4, batch=1))
        quiet, loud = torch.tensor(target[:4]), torch.tensor(target[4:])
        cases = [
            # (error on every frame of the quiet and of the loud passage, each batch's
            # error, the whole signal's error-to-signal ratio)
            # 0.1 everywhere: 4 x 0.01 / (5 x 4) in both; whole 0.08 / 40.
            ((0.1, 0.1), (0.002, 0.002), 0.002),
            # 10 % of the target: 0.04 / 20 and 0.36 / 20; whole 0.40 / 40.
            ((0.1, 0.3), (0.002, 0.018), 0.01),
        ]
        for (quiet_error, loud_error), expected, whole in cases:
            with self.subTest(quiet_error=quiet_error, loud_error=loud_error):
                errors = (batches.signal_error(quiet + quiet_error, quiet).item(),
                          batches.signal_error(loud + loud_error, loud).item())
                np.testing.assert_allclose(errors, expected, rtol=1e-9)
                self.assertAlmostEqual(np.mean(errors), whole, places=12)


class WhatARoundTakes(unittest.TestCase):
    """A round takes a PRE file whose quality misses its aim in a cell where the PRE
    without its model does not, as last measured cell by cell: HIGH in realtime counts
    for the 96 kHz file as HIGH as a bounce does."""

    def test_the_latest_cells_decide(self):
        normal_file, high_file = [p for p in plans() if p.stage == "PureOne"]
        cell = "17 kHz -3 dBFS, Input +6, 44.1 kHz"
        cases = [  # (before, after: {quality: spur dBc} of P1 in the cell; whether each file misses)
            ({"ECO": -80.0, "NORMAL": -45.0, "HIGH": -52.0, "HIGH realtime": -49.0}, {}, False, True),
            ({"ECO": -80.0, "NORMAL": -40.0, "HIGH": -52.0, "HIGH realtime": -52.0}, {}, True, False),
            # ECO over HIGH's aim, under NORMAL's: only NORMAL's cell counts.
            ({"ECO": -45.0, "NORMAL": -40.0, "HIGH": -44.0, "HIGH realtime": -44.0}, {}, True, False),
            # Measured again after: the cell as measured last.
            ({"ECO": -80.0, "NORMAL": -40.0, "HIGH": -49.0, "HIGH realtime": -49.0}, {"NORMAL": -42.0, "HIGH": -51.0},
             False, True),
            ({}, {}, True, True),  # not measured: missing
        ]
        for before, after, normal_misses, high_misses in cases:
            with self.subTest(before=before, after=after):
                dense = {label: self.cells(spurs) for label, spurs in ((report.BEFORE, before),
                                                                       (report.dense_label(19), after))}
                latest = report.latest_dense(dense)
                self.assertEqual(train_models.misses_pre_aim(normal_file, latest), normal_misses)
                self.assertEqual(train_models.misses_pre_aim(high_file, latest), high_misses)

    def test_a_later_round_s_cells_stand_over_an_earlier_one_s(self):
        """Whatever order the labels lie in: round 20 after round 19 (and round 100 after
        round 99, which text order puts first)."""
        normal_file = [p for p in plans() if p.stage == "PureOne"][0]
        for earlier, later in ((19, 20), (99, 100)):
            for spurs, misses in (((-38.0, -43.0), False), ((-43.0, -38.0), True)):
                with self.subTest(earlier=earlier, spurs=spurs):
                    dense = {report.dense_label(later): self.cells({"NORMAL": spurs[1]}),
                             report.BEFORE: self.cells({"ECO": -80.0, "NORMAL": -30.0}),
                             report.dense_label(earlier): self.cells({"NORMAL": spurs[0]})}
                    self.assertEqual(train_models.misses_pre_aim(normal_file, report.latest_dense(dense)), misses)

    @staticmethod
    def cells(spurs):
        return {"P1": {"%s 17 kHz -3 dBFS, Input +6, 44.1 kHz" % quality: [spur, 1000, 17000]
                       for quality, spur in spurs.items()}}


class RoundOrder(unittest.TestCase):
    def test_heard_first_then_furthest_from_the_aim(self):
        """HIGH's files before NORMAL's, each by its worst cell through the PRE, not by
        its worst spur through the engine."""
        files = {p.file_name: p for p in plans()}
        worst = {"TR": {"HIGH": -41.3, "NORMAL": -32.2}, "12": {"HIGH": -49.6, "NORMAL": -37.8},
                 "P1": {"HIGH": -45.5, "NORMAL": -30.5}}
        dense = {preamp: {"%s 19 kHz 0 dBFS, 44.1 kHz" % quality: [spur, 20000, 19000]
                          for quality, spur in spurs.items()} for preamp, spurs in worst.items()}
        # Through the engine the other way round.
        engine = {name: {"8": {"worst_spur_db": spur}} for name, spur in (
            ("DadereRurTransformerAtomic96A2.json", -40.0), ("DadereRurDiscrete12Atomic96A2.json", -10.0),
            ("TransformerNormal48.json", -40.0), ("PureOneNormal48.json", -45.0))}
        names = ["PureOneNormal48.json", "DadereRurDiscrete12Atomic96A2.json", "TransformerNormal48.json",
                 "DadereRurTransformerAtomic96A2.json", "Discrete12Normal48.json"]
        order = sorted(names, key=lambda name: train_models.finetune_priority(files[name], 8, engine, dense))
        self.assertEqual(order, ["DadereRurTransformerAtomic96A2.json", "DadereRurDiscrete12Atomic96A2.json",
                                 "PureOneNormal48.json", "TransformerNormal48.json", "Discrete12Normal48.json"])


class ProgrammeByRound(unittest.TestCase):
    """From the limited-highs round a PRE run trains on its programme followed by wide-band
    material in the limit; earlier rounds' runs resume on the programme they began with,
    and the BUS, which has no limiter, keeps its programme."""

    def test_what_each_round_trains_on(self):
        files = {p.file_name: p for p in plans()}
        settings = train_models.Settings(quick=True)
        for name, added in (("PureOneNormal48.json", True), ("V600TransformerNormal48.json", False)):
            plan = files[name]
            before = train_models.Data(plan, settings, train_models.LIMITED_HIGHS_ROUND - 1)
            data = train_models.Data(plan, settings, train_models.LIMITED_HIGHS_ROUND)
            with self.subTest(name=name):
                np.testing.assert_array_equal(data.heldout_input, before.heldout_input)
                np.testing.assert_array_equal(data.train_input[:len(before.train_input)], before.train_input)
                extra = data.train_input[len(before.train_input):]
                self.assertEqual(len(extra), round(settings.limited_seconds * plan.rate) if added else 0)
                if added:
                    # Normalised to full scale and driven up to 9 dB into the soft limit,
                    # which tops out at 1.35.
                    self.assertGreaterEqual(np.max(np.abs(extra)), 1.0)
                    self.assertLess(np.max(np.abs(extra)), 1.35)


class WhatTheLimitedHighsRoundTakes(unittest.TestCase):
    def test_a_played_submodel_that_still_misses_its_device(self):
        plan = [p for p in plans() if p.file_name == "Console4KNormal48.json"][0]
        device = {"3000 Hz -24 dBFS": [-60.0] * 3}
        entry = {"finetune": {"round": train_models.FIDELITY_ROUND}}
        cases = [  # (the model's THD, 2nd and 3rd, the round its 8- and 3-channel submodels run next)
            ([-130.0] * 3, train_models.LIMITED_HIGHS_ROUND, None),  # played linearly
            ([-61.0, -62.0, -63.0], None, None),  # within its goals
        ]
        for model, eight, three in cases:
            with self.subTest(model=model):
                measured = {"fidelity": {"device": {"Console4K 48000": device},
                                         plan.file_name: {"8": {"3000 Hz -24 dBFS": model}}}}
                self.assertEqual(train_models.round_to_run(entry, plan, 8, measured), eight)
                self.assertEqual(train_models.round_to_run(entry, plan, 3, measured), three)


class SineLossByRound(unittest.TestCase):
    """Round twenty's PRE runs draw a period per step and are chosen on the dense grid's
    tones; a run started in round nineteen resumes by its rules, and the BUS keeps its."""

    def test_rules_by_round(self):
        files = {p.file_name: p for p in plans()}
        cases = [  # (file, round, training periods, highest validation tone)
            # 17 kHz at 1009 samples: 357 cycles, 16983.2 Hz.
            ("PureOneNormal48.json", 19, [1009], 16983.2),
            ("PureOneNormal48.json", 20, antialias.varied_periods(48000), 20011.0),
            ("DadereRurTransformerAtomic96A2.json", 20, antialias.varied_periods(96000), 20011.0),
            ("V600TransformerNormal48.json", 20, [1009], 16983.2),
        ]
        for name, number, periods, highest in cases:
            with self.subTest(name=name, number=number):
                plan = files[name]
                targets = (antialias.StageTargets(None, plan.rate) if plan.is_bus
                           else antialias.TeacherTargets(None, 1e-6))
                loss = train_models.sine_loss_for(plan, number, targets)
                main, points = (loss.main, loss.validation_points()[0]) if plan.is_bus else (loss,
                                                                                                loss.validation_points())
                self.assertEqual(main.periods, periods)
                tones = [point[0] * plan.rate / (point[2] if len(point) > 2 else main.period) for point in points]
                self.assertAlmostEqual(max(tones), highest, delta=antialias.VALIDATION_TOLERANCE_HZ)

if __name__ == "__main__":
    unittest.main()
