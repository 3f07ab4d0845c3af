"""The head refit by least squares. The head is linear in the layers' summed
activations, so the head that fits a programme best, the rest of the network as it
stands, has a closed form. Fine-tuning leaves the head where the aliasing and
fidelity terms pulled it; refit on the training programme it gives back held-out
error that a fine-tuning run may spend again (Console4K's 48 kHz file: 0.038 to
0.030, its limit 0.0384)."""

import numpy as np
import torch

import a2net
import measure

# Keeps the normal equations solvable where two features move together; far below
# any weight the fit finds.
RIDGE = 1e-9


def _features(skip):
    """One row per output frame: every channel's HEAD_TAPS taps, in the order of the
    head's weights (channel, tap)."""
    taps = skip.unfold(-1, a2net.HEAD_TAPS, 1)  # channel, frame, tap
    return taps.permute(1, 0, 2).reshape(taps.shape[1], -1).double().numpy()


def refit_head(net, x, target):
    """Sets `net`'s head weights to the least-squares fit of `target` from `x`, the
    network heard from silence and its output at rest taken off, as the engine and
    measure.run_network play it (so the bias, taken off with the rest, stays)."""
    dtype = net.head_weight.dtype
    target = np.asarray(target, dtype=np.float64)
    count = net.channels * a2net.HEAD_TAPS
    gram, moments = np.zeros((count, count)), np.zeros(count)
    with torch.no_grad():
        rest = net.skip(torch.zeros(1, net.prewarm_count + 1, dtype=dtype))[0, :, -1:]
        for start, end, window in measure.windows(net, x, dtype):
            rows = _features(net.skip(window)[0] - rest)
            gram += rows.T @ rows
            moments += rows.T @ target[start:end]
    solved = np.linalg.solve(gram + RIDGE * np.trace(gram) / count * np.eye(count), moments)
    with torch.no_grad():
        net.head_weight.copy_(torch.from_numpy(solved.reshape(net.channels, a2net.HEAD_TAPS) / float(net.head_scale)))
    return net
