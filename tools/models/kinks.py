"""Kinks brought within a quiet sine's swing, for a network that plays it linearly.

A leaky-rectifier network plays a sine linearly where no unit's kink lies within what
the sine swings it over, and then no loss has a gradient that would bring one nearer:
the BUS's files rested their nearest kink 2.7 to 3.8 swings from a -24 dBFS sine, and
neither the fidelity term nor rounding the kinks over a swing moved one in. Seeding
moves the units nearest their kinks to rest a given number of swings from them, with
the network's output at rest kept (what each moved unit puts out at rest is taken back
from the layers it feeds and from the head), and the part of the network up to them
stays as seeded while the rest learns around it: left free, the fidelity term took the
seeded kinks out again within 25 steps.
"""

import numpy as np
import torch
import torch.nn.functional as F

import a2net
import aliasing
from fidelity_loss import PERIODS

# Where the seeded units rest, in swings of the reference sine: each starts to distort
# from 4.4 dB under its level (0.6) to 3.5 dB over it (1.5), a graded onset.
DISTANCES = (0.6, 0.9, 1.2, 1.5)


def unit_rests(net, fs, frequency, level_db):
    """[(layer, channel, rest, swing)] of every unit for a steady sine of `frequency`
    Hz at `level_db` dBFS: the middle of what the unit's input goes through and half
    its range, over one period of the fidelity term's."""
    period = PERIODS[fs]
    cycles = aliasing.cycles_for(frequency, fs, period)
    x = torch.as_tensor(aliasing.sine(cycles, period, level_db), dtype=net.rechannel.dtype).unsqueeze(0)
    cond = x.unsqueeze(1)
    residual = cond * net.rechannel.view(1, -1, 1)
    units = []
    with torch.no_grad():
        for layer, lookback in enumerate(net.lookbacks):
            around = torch.arange(-lookback, period) % period
            z = net._conv(residual[..., around], layer, period) + net.mixins[layer].view(1, -1, 1) * cond
            low, high = z.amin(-1)[0], z.amax(-1)[0]
            units += [(layer, c, float(high[c] + low[c]) / 2.0, float(high[c] - low[c]) / 2.0)
                      for c in range(net.channels)]
            a = F.leaky_relu(z, a2net.NEGATIVE_SLOPE)
            residual = residual + F.conv1d(a, net.layer1x1_weights[layer].unsqueeze(-1), net.layer1x1_biases[layer])
    return units


def seed(net, fs, frequency, level_db, distances=DISTANCES):
    """Moves the len(distances) units nearest their kinks (for a reference sine of
    `frequency` Hz at `level_db` dBFS) to rest those distances from them, each on the
    side it rested on. Returns the moved units, [(layer, channel)]."""
    rests = [u for u in unit_rests(net, fs, frequency, level_db) if u[3] > 0.0]
    nearest = sorted(rests, key=lambda u: abs(u[2]) / u[3])[:len(distances)]
    with torch.no_grad():
        for (layer, channel, rest, swing), distance in zip(nearest, distances):
            shift = float(np.sign(rest)) * distance * swing - rest
            # What the unit puts out at rest moves with the slope of its side.
            slope = 1.0 if rest > 0.0 else a2net.NEGATIVE_SLOPE
            net.conv_biases[layer][channel] += shift
            net.layer1x1_biases[layer] -= net.layer1x1_weights[layer][:, channel] * slope * shift
            net.head_bias -= net.head_weight[channel].sum() * slope * shift
    return [(layer, channel) for layer, channel, _, _ in nearest]


def frozen_parameters(net, units):
    """What keeps the seeded units where they were seeded: the input's rechannel and
    every layer up to the last seeded one (its convolution and condition mixin; the
    layer 1x1s before it, which feed it)."""
    last = max(layer for layer, _ in units)
    frozen = [net.rechannel]
    for layer in range(last + 1):
        frozen += [net.conv_weights[layer], net.conv_biases[layer], net.mixins[layer]]
        if layer < last:
            frozen += [net.layer1x1_weights[layer], net.layer1x1_biases[layer]]
    return frozen
