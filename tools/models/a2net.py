"""The A2 network exactly as the engine runs it from a model file: one input 1x1
without bias, 23 dilated non-gated layers (LeakyReLU 0.01) each with its own
condition mixin and layer 1x1, the sum of the layers' activations into a 16-tap
head with bias, times the head scale."""

import torch
import torch.nn.functional as F

KERNEL_SIZES = [6] * 14 + [15, 15] + [6] * 7
DILATIONS_BASE = [1, 3, 7, 17, 41, 101, 239, 1, 3, 7, 17, 41, 101, 239, 1, 13, 1, 3, 7, 17, 41, 101, 239]
DILATIONS_DOUBLED = [d if d == 1 else 2 * d for d in DILATIONS_BASE]
HEAD_TAPS = 16
NEGATIVE_SLOPE = 0.01
# Fixed, not trained: it keeps the untrained output small; the head weights learn the level.
HEAD_SCALE = 0.02


def dilations_for_rate(sample_rate):
    return DILATIONS_BASE if sample_rate == 48000 else DILATIONS_DOUBLED


def weight_count(channels):
    c = channels
    return c + sum(k * c * c + 3 * c + c * c for k in KERNEL_SIZES) + HEAD_TAPS * c + 2


class A2Net(torch.nn.Module):
    def __init__(self, channels, dilations):
        super().__init__()
        c = channels
        self.channels = c
        self.dilations = list(dilations)
        self.lookbacks = [(k - 1) * d for k, d in zip(KERNEL_SIZES, self.dilations)]
        self.rechannel = torch.nn.Parameter(torch.empty(c))
        self.conv_weights = torch.nn.ParameterList(
            [torch.nn.Parameter(torch.empty(c, c, k)) for k in KERNEL_SIZES])
        self.conv_biases = torch.nn.ParameterList([torch.nn.Parameter(torch.zeros(c)) for _ in KERNEL_SIZES])
        self.mixins = torch.nn.ParameterList([torch.nn.Parameter(torch.empty(c)) for _ in KERNEL_SIZES])
        self.layer1x1_weights = torch.nn.ParameterList(
            [torch.nn.Parameter(torch.empty(c, c)) for _ in KERNEL_SIZES])
        self.layer1x1_biases = torch.nn.ParameterList([torch.nn.Parameter(torch.zeros(c)) for _ in KERNEL_SIZES])
        self.head_weight = torch.nn.Parameter(torch.empty(c, HEAD_TAPS))
        self.head_bias = torch.nn.Parameter(torch.zeros(()))
        self.register_buffer("head_scale", torch.tensor(HEAD_SCALE))

    def initialise(self, generator):
        c = self.channels
        with torch.no_grad():
            self.rechannel.normal_(0.0, 1.0, generator=generator)
            for k, w, m, l in zip(KERNEL_SIZES, self.conv_weights, self.mixins, self.layer1x1_weights):
                w.normal_(0.0, (1.0 / (c * k)) ** 0.5, generator=generator)
                m.normal_(0.0, 1.0, generator=generator)
                l.normal_(0.0, (0.5 / c) ** 0.5, generator=generator)
            self.head_weight.normal_(0.0, (1.0 / (c * HEAD_TAPS)) ** 0.5, generator=generator)

    @property
    def prewarm_count(self):
        """Input frames before the first output that depends on a whole history."""
        return sum(self.lookbacks) + HEAD_TAPS - 1

    def _conv(self, x, layer, frames):
        """Dilated convolution of x, giving its last `frames` frames."""
        k, d = KERNEL_SIZES[layer], self.dilations[layer]
        w = self.conv_weights[layer]
        start = x.shape[-1] - frames - (k - 1) * d
        if self.channels <= 4:
            # For very few channels one matrix product over stacked taps is faster.
            taps = torch.cat([x[..., start + i * d:start + i * d + frames] for i in range(k)], 1)
            return F.conv1d(taps, w.permute(0, 2, 1).reshape(self.channels, -1, 1), self.conv_biases[layer])
        return F.conv1d(x[..., start:], w, self.conv_biases[layer], dilation=d)

    def forward(self, x, zero_history=False):
        """x: (batch, frames). Without `zero_history`, only outputs with a complete
        receptive field are returned (frames - prewarm_count of them). With it,
        every layer's history starts at zero as in a freshly sized engine model,
        and there is one output per input frame."""
        skip = self.skip(x, zero_history)
        y = F.conv1d(skip, self.head_weight.unsqueeze(0), self.head_bias.view(1))
        return (y * self.head_scale).squeeze(1)

    def skip(self, x, zero_history=False):
        """The layers' summed activations, (batch, channels, frames), that the head
        reads: HEAD_TAPS - 1 frames more than forward's outputs."""
        cond = x.unsqueeze(1)
        residual = cond * self.rechannel.view(1, -1, 1)
        frames = x.shape[-1]
        skip = None
        for layer, lookback in enumerate(self.lookbacks):
            if zero_history:
                source = F.pad(residual, (lookback, 0))
            else:
                source = residual
                frames -= lookback
                cond = cond[..., lookback:]
                residual = residual[..., lookback:]
                if skip is not None:
                    skip = skip[..., lookback:]
            z = self._conv(source, layer, frames) + self.mixins[layer].view(1, -1, 1) * cond
            a = F.leaky_relu(z, NEGATIVE_SLOPE)
            skip = a if skip is None else skip + a
            residual = residual + F.conv1d(a, self.layer1x1_weights[layer].unsqueeze(-1),
                                           self.layer1x1_biases[layer])
        if zero_history:
            skip = F.pad(skip, (HEAD_TAPS - 1, 0))
        return skip

    def forward_periodic(self, x):
        """x: (batch, N), one period of an input that repeats every N frames. Returns
        one period of the steady output the network gives once its whole receptive
        field has heard that input: each layer reads its history around the period."""
        cond = x.unsqueeze(1)
        residual = cond * self.rechannel.view(1, -1, 1)
        frames = x.shape[-1]
        skip = 0.0
        for layer, lookback in enumerate(self.lookbacks):
            around = torch.arange(-lookback, frames, device=x.device) % frames
            z = self._conv(residual[..., around], layer, frames) + self.mixins[layer].view(1, -1, 1) * cond
            a = F.leaky_relu(z, NEGATIVE_SLOPE)
            skip = skip + a
            residual = residual + F.conv1d(a, self.layer1x1_weights[layer].unsqueeze(-1),
                                           self.layer1x1_biases[layer])
        around = torch.arange(-(HEAD_TAPS - 1), frames, device=x.device) % frames
        y = F.conv1d(skip[..., around], self.head_weight.unsqueeze(0), self.head_bias.view(1))
        return (y * self.head_scale).squeeze(1)

    def flat_weights(self):
        """All weights in the order the engine reads them."""
        parts = [self.rechannel.detach().reshape(-1)]
        for layer in range(len(KERNEL_SIZES)):
            parts += [self.conv_weights[layer].detach().reshape(-1),  # output, input, tap
                      self.conv_biases[layer].detach().reshape(-1),
                      self.mixins[layer].detach().reshape(-1),
                      self.layer1x1_weights[layer].detach().reshape(-1),  # output, input
                      self.layer1x1_biases[layer].detach().reshape(-1)]
        parts += [self.head_weight.detach().reshape(-1),  # channel, tap
                  self.head_bias.detach().reshape(-1),
                  self.head_scale.detach().reshape(-1)]
        flat = torch.cat([p.to(torch.float32) for p in parts])
        assert flat.numel() == weight_count(self.channels)
        return flat

    def load_flat_weights(self, flat):
        flat = torch.as_tensor(flat, dtype=torch.float32)
        assert flat.numel() == weight_count(self.channels)
        position = 0

        def take(target):
            nonlocal position
            n = target.numel()
            with torch.no_grad():
                target.copy_(flat[position:position + n].reshape(target.shape))
            position += n

        take(self.rechannel)
        for layer in range(len(KERNEL_SIZES)):
            for target in (self.conv_weights[layer], self.conv_biases[layer], self.mixins[layer],
                           self.layer1x1_weights[layer], self.layer1x1_biases[layer]):
                take(target)
        take(self.head_weight)
        take(self.head_bias)
        take(self.head_scale)
