"""Tests of what the fine-tuning loop keeps and how it steers the alias weight, on
a one-weight network whose error and spurs are worked out by hand.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import os
import tempfile
import unittest

import numpy as np
import torch

import finetune
from train_models import Settings

# Small enough that the weight stays where it starts over a few steps.
STILL_RATE = 1e-9
# Large enough that it moves.
MOVING_RATE = 1e-2
STEPS = 4
LIMIT = 0.01


class Gain(torch.nn.Module):
    """y = g x + o, o starting at 0: against the target x its error-to-signal ratio is
    (1 - g)^2 while o stays 0."""

    prewarm_count = 0

    def __init__(self, gain):
        super().__init__()
        self.gain = torch.nn.Parameter(torch.tensor([gain]))
        # What learns when the gain is frozen; not among the weights a file keeps.
        self.offset = torch.nn.Parameter(torch.zeros(1))

    def forward(self, x):
        return self.gain * x + self.offset

    def flat_weights(self):
        return self.gain.detach().clone()

    def load_flat_weights(self, weights):
        with torch.no_grad():
            self.gain.copy_(torch.as_tensor(weights, dtype=self.gain.dtype))


class GainSpurs:
    """A sine loss whose spur term is g^2, so a quieter network aliases less."""

    against_stage = False

    def random_points(self, rng, count):
        return []

    def batch(self, points):
        return None

    def validation_points(self):
        return []

    def __call__(self, net, batch):
        zero = torch.zeros(())
        return zero, (net.gain ** 2).sum(), zero

    def worst_spur(self, net, batch):
        return float(net.gain.item() ** 2)


class PeakedSpurs(GainSpurs):
    """As GainSpurs, but the weights at gain 1 have one narrow spur of 0 dBc: the
    lowest spur term, the loudest worst spur."""

    def worst_spur(self, net, batch):
        gain = net.gain.item()
        return 1.0 if abs(gain - 1.0) < 1e-6 else 0.01 * gain ** 2


class BlindSpurs(GainSpurs):
    """As PeakedSpurs, but blind to the narrow spur at gain 1."""

    def worst_spur(self, net, batch):
        return 0.01 * net.gain.item() ** 2


class GainFidelity:
    """A fidelity term and validation by which gain 1.05 follows the device and gain 1
    misses it by 5 dB (summed over its cells)."""

    def random_points(self, rng, count):
        return []

    def batch(self, points):
        return None

    def __call__(self, net, batch):
        return ((net.gain - 1.05) ** 2).sum()

    def misses(self, net):
        return 100.0 * abs(net.gain.item() - 1.05)


def scores(worst, summed, audible):
    """A validation's scores, as fidelity_loss.FidelityValidation gives them."""
    return {"fidelity_worst": worst, "fidelity": summed, "fidelity_audible": audible, "fidelity_cells": {},
            "fidelity_guard": 0.0, "fidelity_guard_cells": {}}


def fidelity_pair():
    term = GainFidelity()
    return term, lambda net: scores(term.misses(net), term.misses(net), term.misses(net))


def driven_fidelity(hears_audible_cells):
    """A fidelity term and a validation by which gain 1 (the file's) misses its device
    by 72 dB at worst, 425 summed and 12 where the device's distortion is audible, and
    any other gain by 22, 266 and 22: closer overall, further where it is heard."""
    def validation(net):
        worst, summed, audible = (72.0, 425.0, 12.0) if abs(net.gain.item() - 1.0) < 1e-3 else (22.0, 266.0, 22.0)
        return scores(worst, summed, audible if hears_audible_cells else 0.0)

    return GainFidelity(), validation


class Identity:
    """Programme signals whose target is their input."""

    def __init__(self):
        noise = np.random.default_rng(1).standard_normal(4096)
        self.train_input = self.train_target = noise
        self.heldout_input = self.heldout_target = noise


class KeptWeights(unittest.TestCase):
    def test_kept_weights_and_steering(self):
        settings = Settings(quick=True)
        start_weight = settings.alias_weight_start(False)
        restart_weight = finetune.LIGHTEST_ALIAS_WEIGHT
        cases = [
            # (incumbent, student's start, kept gain, alias weight at the end)
            # A restart that never comes within the limit keeps the file's weights and
            # leaves its alias weight at the lightest.
            (1.0, -3.0, 1.0, restart_weight),
            # An ordinary run above its limit keeps its least error and lowers the weight
            # at each of its two evaluations.
            (None, -3.0, -3.0, start_weight * finetune.WEIGHT_DOWN ** 2),
            # A restart within the limit (error 0.0025) with less spur (0.9025 < 1) wins;
            # being well within it, its weight rises.
            (1.0, 0.95, 0.95, restart_weight * finetune.WEIGHT_UP ** 2),
        ]
        for incumbent, start, kept, weight in cases:
            with self.subTest(incumbent=incumbent, start=start), tempfile.TemporaryDirectory() as folder:
                net = Gain(start)
                weights = None if incumbent is None else torch.tensor([incumbent])
                alias_weight, _, done, finished = finetune.finetune(
                    net, GainSpurs(), Identity(), settings, STEPS, STILL_RATE, 7,
                    os.path.join(folder, "checkpoint.pt"), lambda text: None, LIMIT, incumbent=weights)
                self.assertAlmostEqual(net.gain.item(), kept, places=5)
                self.assertAlmostEqual(alias_weight, weight, places=9)
                self.assertEqual((done, finished), (STEPS, True))

    def test_weights_meeting_the_worst_spur_aim_come_first(self):
        settings = Settings(quick=True)
        cases = [
            # (aim for the worst spur, student's start, kept gain)
            # Without an aim the file's weights keep the lowest spur term (1 < 1.1025).
            (None, 1.05, 1.0),
            # With one, the student within the limit (error 0.0025) whose worst spur
            # (0.011) meets it beats the file's narrow spur at 1.
            (0.1, 1.05, 1.05),
            # When both meet it, the spur term decides again.
            (2.0, 1.05, 1.0),
            # The limit still comes first: a student meeting the aim above it (error 16)
            # keeps nothing.
            (0.1, -3.0, 1.0),
        ]
        for aim, start, kept in cases:
            with self.subTest(aim=aim, start=start), tempfile.TemporaryDirectory() as folder:
                net = Gain(start)
                finetune.finetune(
                    net, PeakedSpurs(), Identity(), settings, STEPS, STILL_RATE, 7,
                    os.path.join(folder, "checkpoint.pt"), lambda text: None, LIMIT,
                    incumbent=torch.tensor([1.0]), worst_aim=aim)
                self.assertAlmostEqual(net.gain.item(), kept, places=5)

    def test_fidelity_comes_first_within_the_limit(self):
        settings = Settings(quick=True)
        cases = [
            # (student's start, kept gain, fidelity weight at the end)
            # Within the limit (error 0.0025) and 5 dB closer to the device: kept, though
            # its spur term (1.1025) is the higher; well within it, the weight stays.
            (1.05, 1.05, settings.fidelity_weight),
            # Above the limit (error 16): nothing is kept, and the weight falls at each of
            # the two evaluations.
            (-3.0, 1.0, settings.fidelity_weight * finetune.FIDELITY_WEIGHT_DOWN ** 2),
        ]
        for start, kept, weight in cases:
            with self.subTest(start=start), tempfile.TemporaryDirectory() as folder:
                net = Gain(start)
                checkpoint = os.path.join(folder, "checkpoint.pt")
                finetune.finetune(
                    net, GainSpurs(), Identity(), settings, STEPS, STILL_RATE, 7, checkpoint, lambda text: None,
                    LIMIT, incumbent=torch.tensor([1.0]), fidelity=fidelity_pair())
                self.assertAlmostEqual(net.gain.item(), kept, places=5)
                self.assertAlmostEqual(torch.load(checkpoint)["fidelity_weight"], weight, places=9)

    def test_a_closer_sum_does_not_buy_a_cell_far_off(self):
        best = dict(scores(36.4, 202.1, 12.0), esr=0.004, worst=0.01, score=1.0)
        cases = [
            # (candidate's worst cell, summed miss, worst audible cell, score, kept), dB, by the rule
            (20.0, 150.0, 12.0, 2.0, True),  # closer everywhere
            (39.0, 150.0, 12.0, 2.0, True),  # its worst 2.6 dB further: within the growth allowed
            (74.9, 110.0, 12.0, 0.5, False),  # its worst twice as far: refused, whatever the sum and score
            (30.0, 202.5, 12.0, 0.5, True),  # the sums tied: the score decides
            (30.0, 202.5, 12.0, 2.0, False),
            (20.0, 150.0, 14.9, 2.0, True),  # its worst audible cell 2.9 dB further: allowed
            (20.0, 150.0, 22.2, 0.5, False),  # 10 dB further where the device is heard: refused
        ]
        for worst, summed, audible, score, kept in cases:
            with self.subTest(worst=worst, summed=summed, audible=audible, score=score):
                candidate = dict(best, fidelity_worst=worst, fidelity=summed, fidelity_audible=audible, score=score)
                self.assertEqual(finetune._better(candidate, best, 0.005, None), kept)

    def test_a_closer_sum_does_not_lose_a_cell_the_kept_weights_meet_nor_one_beside(self):
        met, far, beside = "100 Hz -3 dBFS", "3000 Hz -15 dBFS", "50 Hz -19.5 dBFS"
        best = dict(scores(94.3, 650.0, 94.3), esr=0.004, worst=0.01, score=1.0,
                    fidelity_cells={met: 0.0, far: 94.3}, fidelity_guard_cells={beside: 3.3})
        cases = [
            # (candidate's miss at the cell the kept weights meet, at the guard cell, its worst
            # and summed, kept), dB
            (2.9, 3.3, 19.6, 380.0, True),
            (4.9, 3.3, 4.9, 17.5, True),  # Transformer's 96 kHz restart: closer everywhere else, within 6 dB there
            (6.1, 3.3, 19.6, 380.0, False),  # beyond the measure's widest tolerance
            (8.8, 3.3, 19.6, 380.0, False),  # the ECO width's seeded run: closer overall, 9 dB off the met cell
            (0.0, 9.2, 19.6, 380.0, True),  # 5.9 dB further beside the measure: allowed
            (0.0, 17.7, 4.2, 17.0, False),  # closer on the measure, 14 dB further beside it: refused
        ]
        for at_met, at_beside, worst, summed, kept in cases:
            with self.subTest(met=at_met, beside=at_beside):
                candidate = dict(best, fidelity_cells={met: at_met, far: worst}, fidelity_guard_cells={beside: at_beside},
                                 fidelity=summed, fidelity_worst=worst, fidelity_audible=worst)
                self.assertEqual(finetune._better(candidate, best, 0.005, None), kept)

    def test_a_resumed_restart_keeps_the_file_unless_its_kept_weights_still_beat_it(self):
        """A restart kept weights closer to the device overall by a rule blind to the
        audible cells; resumed by the rule that sees them, they lie further from the
        device there than the file does, and the file's weights are kept. Resumed by the
        blind rule again, its own kept weights stay."""
        settings = Settings(quick=True)
        for hears, kept_gain in ((False, 1.05), (True, 1.0)):
            with self.subTest(hears_audible_cells=hears), tempfile.TemporaryDirectory() as folder:
                checkpoint = os.path.join(folder, "checkpoint.pt")
                for fidelity in (driven_fidelity(False), driven_fidelity(hears)):
                    net = Gain(1.05)
                    # The file's weights, as the trainer reads them from it.
                    finetune.finetune(net, GainSpurs(), Identity(), settings, STEPS, STILL_RATE, 7, checkpoint,
                                      lambda text: None, LIMIT, incumbent=np.array([1.0], dtype=np.float32),
                                      fidelity=fidelity)
                self.assertAlmostEqual(net.gain.item(), kept_gain, places=5)

    def test_a_resumed_run_scores_its_kept_weights_again(self):
        """The state holds the scores its kept weights had on the validation of the run
        that saved it. Blind to the file's narrow spur, that one found them meeting the
        aim, with the lowest spur term; resumed with a validation that sees the spur,
        they miss it, and the student's weights, which meet it, are kept."""
        settings = Settings(quick=True)
        with tempfile.TemporaryDirectory() as folder:
            checkpoint = os.path.join(folder, "checkpoint.pt")
            for sine_loss, stop_at in ((BlindSpurs(), 0.0), (PeakedSpurs(), None)):
                net = Gain(1.05)
                finetune.finetune(
                    net, sine_loss, Identity(), settings, STEPS, STILL_RATE, 7, checkpoint, lambda text: None,
                    LIMIT, stop_at=stop_at, incumbent=torch.tensor([1.0]), worst_aim=0.1)
                self.assertTrue(os.path.exists(checkpoint))
            self.assertAlmostEqual(net.gain.item(), 1.05, places=5)

    def test_frozen_weights_stay_as_they_start(self):
        """The gain falls towards 1, where the programme's error and the spurs are
        least, unless it is frozen."""
        settings = Settings(quick=True)
        for frozen in (False, True):
            with self.subTest(frozen=frozen), tempfile.TemporaryDirectory() as folder:
                net = Gain(1.05)
                finetune.finetune(net, GainSpurs(), Identity(), settings, STEPS, MOVING_RATE, 7,
                                  os.path.join(folder, "checkpoint.pt"), lambda text: None, LIMIT,
                                  frozen=[net.gain] if frozen else ())
                if frozen:
                    self.assertEqual(net.gain.item(), torch.tensor(1.05).item())
                else:
                    self.assertLess(net.gain.item(), 1.04)


if __name__ == "__main__":
    unittest.main()
