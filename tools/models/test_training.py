"""Tests of the programme error the fine-tuning minimises, worked out by hand, and of
what a round of fine-tuning takes.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import types
import unittest

import numpy as np
import torch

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
                dense = {label: {"P1": {"%s %s" % (quality, cell): [spur, 1000, 17000] for quality, spur in spurs.items()}}
                         for label, spurs in ((report.BEFORE, before), (report.AFTER, after))}
                latest = report.latest_dense(dense)
                self.assertEqual(train_models.misses_pre_aim(normal_file, latest), normal_misses)
                self.assertEqual(train_models.misses_pre_aim(high_file, latest), high_misses)


if __name__ == "__main__":
    unittest.main()
