"""What the first training and the fine-tuning share: batches of the training
programme and one optimiser step."""

import numpy as np
import torch


class ProgrammeBatches:
    """Random windows of the training signals: the input with the network's whole
    receptive field before each output frame, and the matching target frames."""

    def __init__(self, data, net, settings):
        self.x_all = torch.from_numpy(data.train_input.astype(np.float32))
        self.y_all = torch.from_numpy(data.train_target.astype(np.float32))
        self.prewarm = net.prewarm_count
        self.window = net.prewarm_count + settings.frames
        self.batch = settings.batch
        self.frame_energy = float(torch.mean(self.y_all.double() ** 2))

    def draw(self, rng):
        starts = rng.integers(0, len(self.x_all) - self.window, self.batch)
        x = torch.stack([self.x_all[s:s + self.window] for s in starts])
        y = torch.stack([self.y_all[s + self.prewarm:s + self.window] for s in starts])
        return x, y

    def signal_error(self, prediction, target):
        """The batch's squared error relative to the whole target's energy over as many
        frames: over the batches, the error-to-signal ratio of the whole signal. The
        held-out error is that ratio, which loud passages dominate; a batch's own ratio
        would weigh a quiet batch as much as a loud one."""
        return torch.sum((prediction - target) ** 2) / (self.frame_energy * target.numel())


def batch_esr(prediction, target):
    """Error-to-signal ratio of a whole batch."""
    return torch.sum((prediction - target) ** 2) / torch.sum(target ** 2)


def take_step(net, loss, optimiser, scheduler):
    optimiser.zero_grad()
    loss.backward()
    torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
    optimiser.step()
    scheduler.step()
