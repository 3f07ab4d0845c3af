"""Fine-tuning of a trained submodel against aliasing.

Adam from the trained weights, its rate rising over a warm-up and then falling,
on the loss

    batch ESR against the reference stage
    + sine_weight x (harmonic error
                     + alias_weight x (spur term + distortion_weight x distortion term))

where the last three terms are the sine loss against aliasing-free targets
(antialias.SineLoss). The aim is the least aliasing whose held-out error stays
within a limit, so `alias_weight` (of the spur and distortion terms together) is
steered at every evaluation: lowered while the
held-out error is above the limit, raised while it is clearly below. Of the
evaluated weights, those within the limit with the lowest score on the validation
sines are kept (the starting weights count when they are within it): against the
teacher the spur term, against the reference stage the worst spur with the
harmonic and distortion terms. Given an aim for the worst spur, weights within the
limit that meet it come before those that do not, whatever their score: a spur term
summed over the sines can favour weights with one narrow spur above the aim.

A restarted run (`incumbent` given) starts from other weights than the file's,
such as the other rate's or the file's with kinks seeded (kinks.py), and must beat
the file's own: they are the first kept. Its
alias weight starts at the lightest, so that it rises only once the held-out error
has come within the limit: a new start lies far above it for its first hundreds of
steps, and a heavier weight there kept it from ever coming within it.

The whole state is saved at every evaluation, and when the run reaches its stopping
time, so a stopped run continues from there with the same result.
"""

import math
import os
import time

import numpy as np
import torch

import fidelity
import measure
import training

# Steering of alias_weight at each evaluation: the factor applied above the limit,
# and below LIMIT_HEADROOM of it.
WEIGHT_DOWN = 0.6
WEIGHT_UP = 1.25
LIMIT_HEADROOM = 0.95
LIGHTEST_ALIAS_WEIGHT = 0.005
# The fidelity term's weight is steered as gently, between its start and this share
# of it: it comes first, but kept weights must still lie within the limit.
FIDELITY_WEIGHT_DOWN = 0.8
LIGHTEST_FIDELITY_SHARE = 0.25
# Kept weights are chosen on their fidelity first (fidelity_loss.FidelityValidation's
# summed miss over the measure's cells, dB); closer than this counts as a tie, and the
# aliasing decides.
FIDELITY_TIE_DB = 1.0
# ... but never with their worst cell further than this beyond the kept weights' (dB,
# the measure's own tolerance): a summed gain bought with one cell far off is a file
# heard worse there (Discrete12's 96 kHz run took its summed miss from 202 to 110 dB
# and its worst cell from 36 to 75). The same holds among the cells where the device's
# distortion is audible: Transformer's 48 kHz restart took its worst cell from 85 to 22 dB
# by distorting at quiet levels, and its worst audible one from 12 to 22, up to 21 dB
# cleaner than its device when driven.
FIDELITY_WORST_GROWTH_DB = 3.0
# Nor may a cell the kept weights meet, or a guard cell beside the measure's
# (fidelity_loss.py), miss by more than this beyond its miss under the kept weights: the
# measure's widest tolerance (dB). The BUS's ECO width, seeded, took its worst audible
# cell from 94 to 20 dB (the file played -15 to -24 dBFS linearly) with 100 Hz at
# -3 dBFS, which the file met, 9 dB off, and 15 to 20 dB more distortion than its device
# from -18 to -6 dBFS. At 3 dB the bound refused Transformer's 96 kHz restart weights
# that took its worst cell from 9.4 to 4.9 dB and its summed miss from 92 to 17.5.
FIDELITY_CELL_GROWTH_DB = fidelity.NEAR_DB


def esr_limit(esr_before, margin):
    """The held-out error a kept checkpoint may have: `margin` more than before."""
    return esr_before * (1.0 + margin)


def _save(path, state):
    torch.save(state, path + ".tmp")
    os.replace(path + ".tmp", path)


def _better(candidate, best, limit, worst_aim):
    """Within the limit, the closest to the device first (where the fidelity is
    measured: its summed miss, FIDELITY_TIE_DB apart, its worst cell and its worst
    audible one no more than FIDELITY_WORST_GROWTH_DB beyond the best's, and neither a
    cell the best meets nor a guard cell missed by more than FIDELITY_CELL_GROWTH_DB
    beyond the best's miss there), then meeting `worst_aim` (None: no aim),
    then the lowest score; until something is within it, the least held-out error."""
    if candidate["esr"] <= limit:
        if best["esr"] > limit:
            return True
        summed = candidate.get("fidelity"), best.get("fidelity")
        if None not in summed:
            for worst in ("fidelity_worst", "fidelity_audible"):
                if candidate[worst] > best[worst] + FIDELITY_WORST_GROWTH_DB:
                    return False
            held = {cell: 0.0 for cell, miss in best["fidelity_cells"].items() if miss == 0.0}
            held.update(best["fidelity_guard_cells"])
            misses = dict(candidate["fidelity_cells"], **candidate["fidelity_guard_cells"])
            if any(misses[cell] > miss + FIDELITY_CELL_GROWTH_DB for cell, miss in held.items()):
                return False
            if abs(summed[0] - summed[1]) > FIDELITY_TIE_DB:
                return summed[0] < summed[1]
        if worst_aim is not None and (candidate["worst"] <= worst_aim) != (best["worst"] <= worst_aim):
            return candidate["worst"] <= worst_aim
        return candidate["score"] < best["score"]
    return best["esr"] > limit and candidate["esr"] < best["esr"]


def finetune(net, sine_loss, data, settings, steps, learning_rate, seed, checkpoint, log, limit, stop_at=None,
             incumbent=None, worst_aim=None, fidelity=None, frozen=()):
    """Leaves the kept weights in `net`; returns (final alias weight, CPU seconds spent
    over all resumes, steps done, whether the run is finished). `limit` is the
    held-out error a kept checkpoint may have. Once the clock passes `stop_at`
    (seconds since the epoch) it saves its state and stops early. `incumbent`: the
    weights a restarted run must beat. `worst_aim`: the power ratio the worst spur
    on the validation sines should stay under, or None. `frozen`: parameters of `net`
    that stay as they start (kinks.frozen_parameters), taken out of its gradient."""
    batches = training.ProgrammeBatches(data, net, settings)
    validation = sine_loss.batch(sine_loss.validation_points())
    if incumbent is not None:
        # A file's weights come as an array; compared with kept ones, they must be a tensor.
        incumbent = torch.as_tensor(incumbent, dtype=torch.float32)

    def evaluate():
        esr = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
        with torch.no_grad():
            harmonic, spurs, distortion = (term.item() for term in sine_loss(net, validation))
        worst = sine_loss.worst_spur(net, validation)
        if sine_loss.against_stage:
            score = worst + harmonic + settings.distortion_weight * distortion
        else:
            # The spurs against the teacher's own: the loudest spur alone would keep
            # the weights best at the loudest sines, whatever the quiet ones do.
            score = spurs
        result = {"esr": esr, "harmonic": harmonic, "spurs": spurs, "distortion": distortion, "worst": worst,
                  "score": score}
        if fidelity is not None:
            result.update(fidelity[1](net))
        return result

    def scored(weights):
        """The evaluation of `weights`, with them, leaving the network's own in place."""
        own = net.flat_weights().clone()
        net.load_flat_weights(weights)
        result = dict(evaluate(), weights=net.flat_weights().clone())
        net.load_flat_weights(own)
        return result

    def describe(result):
        text = "held-out ESR %.5f  sine harmonic error %.5f  spur term %.4g  worst spur %.1f dBc  distortion %.3f" % (
            result["esr"], result["harmonic"], result["spurs"], 10.0 * math.log10(max(result["worst"], 1e-30)),
            result["distortion"])
        if "fidelity" in result:
            text += "  fidelity miss %.1f dB (summed %.1f, audible %.1f, guard %.1f)" % (
                result["fidelity_worst"], result["fidelity"], result["fidelity_audible"], result["fidelity_guard"])
        return text

    for parameter in frozen:
        parameter.requires_grad_(False)
    optimiser = torch.optim.Adam([p for p in net.parameters() if p.requires_grad], lr=learning_rate)
    decay = settings.final_learning_rate_ratio ** (1.0 / max(1, steps))
    warmup = max(1, settings.finetune_warmup_steps)
    scheduler = torch.optim.lr_scheduler.LambdaLR(
        optimiser, lambda step: min(1.0, (step + 1) / warmup) * decay ** step)
    rng = np.random.default_rng(seed)
    if os.path.exists(checkpoint):
        state = torch.load(checkpoint)
        net.load_flat_weights(state["weights"])
        optimiser.load_state_dict(state["optimiser"])
        scheduler.load_state_dict(state["scheduler"])
        rng.bit_generator.state = state["rng"]
        first, seconds, limit = state["step"] + 1, state["seconds"], state["limit"]
        alias_weight = state["alias_weight"]
        fidelity_weight = state.get("fidelity_weight", settings.fidelity_weight)
        # The kept weights are scored again: the validation or the rule may have changed
        # since, and a restart's must still beat the weights it would replace.
        best = scored(state["best"]["weights"])
        if incumbent is not None and not torch.equal(best["weights"], incumbent):
            own = scored(incumbent)
            if not _better(best, own, limit, worst_aim):
                best = own
        log("    resumed at step %d  kept: %s" % (first, describe(best)))
    else:
        best = scored(net.flat_weights() if incumbent is None else incumbent)
        alias_weight = settings.alias_weight_start(sine_loss.against_stage, restart=incumbent is not None)
        fidelity_weight = settings.fidelity_weight
        log("    start  %s  (held-out limit %.5f)" % (describe(best), limit))
        first, seconds = 1, 0.0
    started = time.process_time() - seconds  # CPU time: the machine is shared

    def save(step):
        _save(checkpoint, {"step": step, "weights": net.flat_weights().clone(),
                           "optimiser": optimiser.state_dict(), "scheduler": scheduler.state_dict(),
                           "rng": rng.bit_generator.state, "seconds": time.process_time() - started, "best": best,
                           "limit": limit, "alias_weight": alias_weight, "fidelity_weight": fidelity_weight})

    for step in range(first, steps + 1):
        x, y = batches.draw(rng)
        sines = sine_loss.batch(sine_loss.random_points(rng, settings.sine_batch))
        harmonic, spurs, distortion = sine_loss(net, sines)
        loss = batches.signal_error(net(x), y) + settings.sine_weight * (
            harmonic + alias_weight * (spurs + settings.distortion_weight * distortion))
        if fidelity is not None:
            points = fidelity[0].random_points(rng, settings.fidelity_sines)
            loss = loss + fidelity_weight * fidelity[0](net, fidelity[0].batch(points))
        training.take_step(net, loss, optimiser, scheduler)
        out_of_time = stop_at is not None and time.time() >= stop_at and step < steps
        if step % settings.finetune_eval_every == 0 or step == steps:
            result = evaluate()
            kept = _better(result, best, limit, worst_aim)
            if kept:
                best = dict(result, weights=net.flat_weights().clone())
            log("    step %d  loss %.5f  %s  alias weight %.3g%s%s"
                % (step, loss.item(), describe(result), alias_weight,
                   "  fidelity weight %.3g" % fidelity_weight if fidelity is not None else "", "  kept" if kept else ""))
            if result["esr"] > limit:
                alias_weight = max(LIGHTEST_ALIAS_WEIGHT, alias_weight * WEIGHT_DOWN)
                fidelity_weight = max(LIGHTEST_FIDELITY_SHARE * settings.fidelity_weight,
                                      fidelity_weight * FIDELITY_WEIGHT_DOWN)
            elif result["esr"] < LIMIT_HEADROOM * limit:
                alias_weight *= WEIGHT_UP
                fidelity_weight = min(settings.fidelity_weight, fidelity_weight * WEIGHT_UP)
            save(step)
        elif out_of_time:
            save(step)
        if out_of_time:
            log("    stopped at step %d of %d; a new run resumes there" % (step, steps))
            break
    else:
        step = max(first - 1, steps)
    net.load_flat_weights(best["weights"])
    log("    kept: %s" % describe(best))
    return alias_weight, time.process_time() - started, step, step >= steps
