"""The head refit: from a network whose head is wrong, the least-squares head of a
programme that network's own head played (or any multiple of it) is that head."""

import unittest

import numpy as np
import torch

import a2net
import headfit
import measure

FS = 48000


def network(seed):
    net = a2net.A2Net(2, a2net.dilations_for_rate(FS))
    net.initialise(torch.Generator().manual_seed(seed))
    with torch.no_grad():
        net.head_bias.fill_(0.3)
    return net.double()


class RefitTest(unittest.TestCase):
    def test_recovers_the_head_that_played_the_target(self):
        x = 0.5 * np.random.default_rng(3).standard_normal(20000)
        played = network(1)
        # Scaling the target scales the head that fits it, and nothing else.
        for scale in (1.0, 0.5, -2.0):
            with self.subTest(scale=scale):
                net = network(1)
                with torch.no_grad():
                    net.head_weight.copy_(network(2).head_weight)
                    net.head_bias.fill_(-0.7)
                target = scale * measure.run_network(played, x)
                self.assertGreater(measure.esr(target, measure.run_network(net, x)), 0.1)
                headfit.refit_head(net, x, target)
                np.testing.assert_allclose(net.head_weight.detach().numpy(),
                                           scale * played.head_weight.detach().numpy(), rtol=1e-5, atol=1e-7)
                self.assertEqual(net.head_bias.item(), -0.7)
                self.assertLess(measure.esr(target, measure.run_network(net, x)), 1e-12)


if __name__ == "__main__":
    unittest.main()
