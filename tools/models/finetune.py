"""Fine-tuning of a trained submodel against aliasing: Adam from the trained weights on
the batch error to the reference stage plus `sine_weight` times the distance to the
teacher's aliasing-free sine responses (antialias.SineLoss). It saves its whole state
at every evaluation, so a stopped run continues from there with the same result."""

import os
import time

import numpy as np
import torch

import measure


def esr_limit(esr_before, aim, margin):
    """The held-out error a kept checkpoint may have: above its aim a submodel may not
    get worse; below, it may give up `margin` of its error."""
    return esr_before if esr_before > aim else esr_before * (1.0 + margin)


def _save(path, state):
    torch.save(state, path + ".tmp")
    os.replace(path + ".tmp", path)


def finetune(net, sine_loss, data, settings, steps, seed, aim, checkpoint, log):
    """Leaves in `net` the evaluated weights with the lowest held-out ESR + sine_weight x
    validation sine loss among those within the limit of `esr_limit` (the starting
    weights count). Returns the seconds spent, over all resumes."""
    x_all = torch.from_numpy(data.train_input.astype(np.float32))
    y_all = torch.from_numpy(data.train_target.astype(np.float32))
    window = net.prewarm_count + settings.frames
    validation = sine_loss.batch(sine_loss.validation_points())

    def evaluate():
        esr = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
        with torch.no_grad():
            sines = sine_loss(net, validation).item()
        return esr, sines

    optimiser = torch.optim.Adam(net.parameters(), lr=settings.finetune_learning_rate)
    decay = settings.final_learning_rate_ratio ** (1.0 / max(1, steps))
    scheduler = torch.optim.lr_scheduler.ExponentialLR(optimiser, decay)
    rng = np.random.default_rng(seed)
    if os.path.exists(checkpoint):
        state = torch.load(checkpoint)
        net.load_flat_weights(state["weights"])
        optimiser.load_state_dict(state["optimiser"])
        scheduler.load_state_dict(state["scheduler"])
        rng.bit_generator.state = state["rng"]
        first, seconds, best, limit = state["step"] + 1, state["seconds"], state["best"], state["limit"]
        log("    resumed at step %d" % first)
    else:
        esr, sines = evaluate()
        limit = esr_limit(esr, aim, settings.esr_margin)
        best = {"score": esr + settings.sine_weight * sines, "weights": net.flat_weights().clone()}
        log("    start  held-out ESR %.5f (limit %.5f)  sine loss %.5f" % (esr, limit, sines))
        first, seconds = 1, 0.0
    started = time.time() - seconds
    for step in range(first, steps + 1):
        starts = rng.integers(0, len(x_all) - window, settings.batch)
        x = torch.stack([x_all[s:s + window] for s in starts])
        y = torch.stack([y_all[s + net.prewarm_count:s + window] for s in starts])
        sines = sine_loss.batch(sine_loss.random_points(rng, settings.sine_batch))
        prediction = net(x)
        programme = torch.sum((prediction - y) ** 2) / torch.sum(y ** 2)
        loss = programme + settings.sine_weight * sine_loss(net, sines)
        optimiser.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
        optimiser.step()
        scheduler.step()
        if step % settings.eval_every == 0 or step == steps:
            esr, sines = evaluate()
            score = esr + settings.sine_weight * sines
            kept = esr <= limit and score < best["score"]
            if kept:
                best = {"score": score, "weights": net.flat_weights().clone()}
            log("    step %d  loss %.5f  held-out ESR %.5f  sine loss %.5f%s"
                % (step, loss.item(), esr, sines, "  kept" if kept else ""))
            _save(checkpoint, {"step": step, "weights": net.flat_weights().clone(),
                               "optimiser": optimiser.state_dict(), "scheduler": scheduler.state_dict(),
                               "rng": rng.bit_generator.state, "seconds": time.time() - started, "best": best,
                               "limit": limit})
    net.load_flat_weights(best["weights"])
    return time.time() - started
