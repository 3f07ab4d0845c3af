"""Seeded kinks: a network that played every quiet sine linearly keeps its output below
the seeded onsets and distorts from each onset up, where the distances put them."""

import unittest

import numpy as np
import torch

import a2net
import aliasing
import fidelity_loss
import kinks

FS = 48000
REFERENCE_HZ = 1000.0
REFERENCE_DB = -24.0


def linear_network(rest=50.0):
    """Two channels, every unit resting far from its kink (no sine up to full scale
    reaches one), on its rising side or (a negative `rest`) its falling one, with layer 1x1s that carry what each unit puts out at rest onwards;
    in double precision, where rounding lies far under any distortion read."""
    net = a2net.A2Net(2, a2net.dilations_for_rate(FS))
    net.initialise(torch.Generator().manual_seed(5))
    with torch.no_grad():
        for bias, weights in zip(net.conv_biases, net.layer1x1_weights):
            bias.fill_(rest)
            weights.mul_(0.01)
        net.head_bias.fill_(0.3)
    return net.double()


def output(net, level_db):
    period = fidelity_loss.PERIODS[FS]
    cycles = aliasing.cycles_for(REFERENCE_HZ, FS, period)
    x = torch.as_tensor(aliasing.sine(cycles, period, level_db), dtype=torch.float64).unsqueeze(0)
    with torch.no_grad():
        return net.forward_periodic(x)[0].numpy(), cycles


def thd_db(net, level_db):
    y, cycles = output(net, level_db)
    power = np.abs(np.fft.rfft(y - y.mean())) ** 2
    harmonics = sum(power[order * cycles] for order in range(2, 10))
    return 10.0 * np.log10(harmonics / power[cycles] + 1e-30)


class SeedTest(unittest.TestCase):
    def test_the_output_below_the_onsets_is_kept_and_each_onset_lies_where_its_distance_puts_it(self):
        cases = [
            # (level, distorts)
            (-40.0, False),
            (-29.0, False),  # just under the first onset
            (-27.5, True),  # just over it
            (-24.0, True),
        ]
        for side in ("rising", "falling"):
            with self.subTest(side=side):
                net = linear_network(50.0 if side == "rising" else -50.0)
                quiet_before, _ = output(net, -40.0)
                self.assertLess(thd_db(net, 0.0), -120.0, "linear up to full scale before seeding")

                # 0.6 swings of a -24 dBFS sine: the first onset at -24 + 20 log10(0.6) = -28.4 dBFS.
                units = kinks.seed(net, FS, REFERENCE_HZ, REFERENCE_DB, distances=(0.6, 1.5))
                self.assertEqual(len(units), 2)

                quiet_after, _ = output(net, -40.0)
                np.testing.assert_allclose(quiet_after, quiet_before, rtol=0.0, atol=1e-5)
                for level, distorts in cases:
                    with self.subTest(level=level):
                        if distorts:
                            self.assertGreater(thd_db(net, level), -100.0)
                        else:
                            self.assertLess(thd_db(net, level), -120.0)

    def test_what_holds_the_seeded_units_is_every_layer_up_to_the_last_seeded(self):
        net = linear_network()
        frozen = {id(p) for p in kinks.frozen_parameters(net, [(0, 1), (2, 0)])}
        expected = [net.rechannel] + [p for layer in range(3) for p in (
            net.conv_weights[layer], net.conv_biases[layer], net.mixins[layer])]
        expected += [p for layer in range(2) for p in (net.layer1x1_weights[layer], net.layer1x1_biases[layer])]
        self.assertEqual(frozen, {id(p) for p in expected})


class SeededStartTest(unittest.TestCase):
    def test_a_run_seeds_where_its_file_plays_linearly_and_holds_what_an_earlier_run_seeded(self):
        import train_models
        from plans import plans
        plan = [p for p in plans() if p.file_name == "V600TransformerNormal48.json"][0]
        net = a2net.A2Net(8, a2net.dilations_for_rate(plan.rate))
        net.initialise(torch.Generator().manual_seed(5))
        own = net.flat_weights()
        earlier = {"finetune": {"seeded_units": [[1, 7], [0, 6]]}}
        cases = [
            # (the file's record, the sine it plays linearly, units held, whether the weights move)
            ({}, None, 0, False),
            (earlier, None, 2, False),
            ({}, (1000.0, -24.0), 4, True),  # four units moved
            (earlier, (1000.0, -24.0), 6, True),
        ]
        for previous, linear, held, moved in cases:
            with self.subTest(previous=previous, linear=linear):
                start = train_models.seeded_start(plan, 8, own, previous, linear)
                self.assertEqual(len(start.get("seeded", [])), held)
                if held:
                    self.assertTrue(torch.equal(start["teacher"], own), "the file's weights are the ones to beat")
                    self.assertEqual(not torch.equal(start["weights"], own), moved)
                if previous:
                    self.assertEqual(start["seeded"][:2], [(1, 7), (0, 6)])

    def test_a_run_that_keeps_its_files_weights_records_only_the_seeds_the_file_had(self):
        import train_models
        own = torch.arange(4, dtype=torch.float32)
        moved = own + 1.0
        earlier, new = [(1, 7), (0, 6)], [(2, 1), (2, 5)]
        seeded_again = {"weights": moved, "seeded": earlier + new, "held": earlier, "teacher": own}
        cases = [
            # (the run's start, the weights it kept, the units its record names)
            (seeded_again, moved, earlier + new),
            (seeded_again, own.numpy(), earlier),  # the file's weights come as an array
            (dict(seeded_again, seeded=new, held=[]), own, []),
            ({"weights": moved, "teacher": own, "restart": "warm"}, moved, []),
            ({}, own, []),
        ]
        for start, kept, recorded in cases:
            with self.subTest(start=start, kept=kept):
                self.assertEqual(train_models.seeded_units_kept(start, kept), recorded)


if __name__ == "__main__":
    unittest.main()
