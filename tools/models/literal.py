"""A plain, literal rendering of how the engine reads a flat A2 weight list and
runs it, used to check that the trained network and the written weight order
agree with it before anything is written."""

import numpy as np

from a2net import HEAD_TAPS, KERNEL_SIZES, NEGATIVE_SLOPE


def run(weights, channels, dilations, x):
    """Processes x from silent histories, frame by frame in blocks of the whole input."""
    c = channels
    w = np.asarray(weights, dtype=np.float64)
    cursor = 0

    def take(n):
        nonlocal cursor
        if cursor + n > len(w):
            raise ValueError("weight stream exhausted")
        values = w[cursor:cursor + n]
        cursor += n
        return values

    rechannel = take(c)
    layers = []
    for k, d in zip(KERNEL_SIZES, dilations):
        conv = take(c * c * k).reshape(c, c, k)  # output, input, tap
        layers.append((k, d, conv, take(c), take(c), take(c * c).reshape(c, c), take(c)))
    head = take(c * HEAD_TAPS).reshape(c, HEAD_TAPS)  # channel, tap
    head_bias = take(1)[0]
    head_scale = take(1)[0]
    if cursor != len(w):
        raise ValueError("%d trailing values" % (len(w) - cursor))

    n = len(x)
    u = np.asarray(x, dtype=np.float64)
    residual = np.outer(rechannel, u)  # channel, frame
    skip = np.zeros((c, n))
    for k, d, conv, conv_bias, mixin, mix_w, mix_b in layers:
        lookback = (k - 1) * d
        history = np.concatenate([np.zeros((c, lookback)), residual], axis=1)
        z = conv_bias[:, None] + mixin[:, None] * u[None, :]
        for tap in range(k):
            # Tap k reads the frame (k_size - 1 - k) x d back.
            back = (k - 1 - tap) * d
            z = z + conv[:, :, tap] @ history[:, lookback - back:lookback - back + n]
        a = np.where(z < 0, NEGATIVE_SLOPE * z, z)
        skip += a
        residual = residual + mix_w @ a + mix_b[:, None]
    padded = np.concatenate([np.zeros((c, HEAD_TAPS - 1)), skip], axis=1)
    y = np.full(n, head_bias)
    for t in range(HEAD_TAPS):
        # Tap t reads the frame 15 - t back.
        y += head[:, t] @ padded[:, t:t + n]
    return y * head_scale
