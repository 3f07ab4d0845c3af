"""Tests of the programme error the fine-tuning minimises, worked out by hand.

    /usr/bin/python3 -m unittest discover -s tools/models -p 'test_*.py'
"""

import types
import unittest

import numpy as np
import torch

import training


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


if __name__ == "__main__":
    unittest.main()
