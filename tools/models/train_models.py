#!/usr/bin/python3
"""Trains the embedded model files of ZARVEK PRE (eight characters at 48 and 96 kHz)
and ZARVEK BUS (its transformer at 48 and 96 kHz) on the reference stages in
stages.py, and writes each file as soon as it is done.

Files that already exist are skipped, so an interrupted run continues where it
stopped. For every file it also writes a short test input with both submodels'
outputs (for the engine check in tests/resources) and records the held-out error,
loudness, gain and training time, from which it regenerates the report.

Run with the system Python, which has PyTorch:  tools/models/train_models.py
"""

import argparse
import datetime
import fcntl
import json
import math
import multiprocessing
import os
import sys
import tempfile
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import a2net  # noqa: E402
import aliasing  # noqa: E402
import antialias  # noqa: E402
import fidelity  # noqa: E402
import fidelity_loss  # noqa: E402
import finetune  # noqa: E402
import headfit  # noqa: E402
import kinks  # noqa: E402
import literal  # noqa: E402
import measure  # noqa: E402
import modelfile  # noqa: E402
import report  # noqa: E402
import signals  # noqa: E402
import training  # noqa: E402
from plans import ESR_AIMS, PRE_DEVICES, plans  # noqa: E402
from stages import STAGES  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(REPO, "resources")
REFERENCE_DIR = os.path.join(REPO, "tests", "resources", "data")

# Other work shares the machine.
TORCH_THREADS = 3

# Fine-tuning rounds: the first weighed the average aliasing, the second the worst
# spurs (and taught the BUS transformer its stage's quiet sines); every later one
# goes on with what is heard and still misses its aim, as last measured through the
# plug-ins: the PRE's played submodels whose preamp aliases above its aim, and the
# BUS's NORMAL and HIGH transformers while NORMAL's response strays from HIGH's.
# From the seventh, each sine's spurs count against the teacher's own; from the
# eighth the rate is halved (see Settings); from the thirteenth, sines against the
# teacher take any level of their range, not only the 2 dB grid; from the fourteenth,
# the programme's error is relative to the whole signal's energy, as the held-out
# error is; from the fifteenth, restarts run 8000 steps; from the sixteenth, what a
# round takes is measured cell by cell (tone, level, Input and host rate, see
# aliasing.worst_cell) at 44.1 and 48 kHz, and NORMAL aims a decibel below -40;
# the nineteenth takes what tones between that grid's found missing (`--force`), and
# from its measure on what a round takes follows every cell of the grid (every tone
# from 4 to 20 kHz, 44.1 to 96 kHz, HIGH in realtime too: measure_aliasing.py pre-dense).
# From the twentieth (VARIED_SINES_ROUND) the PRE's training sines take a period per
# step and its kept weights are chosen on the dense grid's tones as its model hears them;
# the twenty-first to twenty-third by the same rules. From the twenty-fourth
# (ALIVE_RAISE_ROUND) the kept weights are chosen also at every tenth of a decibel of
# Alive's raise above those levels, where the validation reads the worst spur close
# to the PRE's (summing the folds that beat beside a tone); so from then on weights
# whose worst spur there meets the quality's aim, with VALIDATION_MARGIN_DB to spare,
# come first. From the twenty-fifth (FIDELITY_ROUND) every played submodel learns to
# distort as its device does at every level (fidelity_loss.py), and its kept weights
# are chosen on that first: a round takes what misses the fidelity measure's goals.
# From the twenty-sixth (LIMITED_HIGHS_ROUND) by the same rules, the PRE's training
# programme adds sweeps and noise driven into its limit (Settings.limited_seconds).
FINETUNE_ROUND = 26
# The first round whose PRE submodels train on sines of varied periods and choose their
# kept weights on the dense grid's tones (antialias.pre_validation_points). A submodel
# runs by the rules of the round it started in (its start in FINETUNE_STATE holds it),
# so a run started earlier resumes as it began.
VARIED_SINES_ROUND = 20
ALIVE_RAISE_ROUND = 24
FIDELITY_ROUND = 25
# A random programme holds few loud highs in the limit: 4K's 48 kHz file erred 45 times
# as much a second on them as on its training programme, and one limited sweep in its
# held-out programme made most of its held-out error, which ruled its every later run.
LIMITED_HIGHS_ROUND = 26
# The validation reads a model's worst spur up to about this much quieter than the PRE
# plays it at the same tone (Alive's sag moves, the rate converters filter, a spur
# peaks between the validated levels): 4K's 96 kHz weights read -50.5 dBc there and
# -49.7 through the PRE, others 1.3 to 1.9 dB louder there than through the PRE.
VALIDATION_MARGIN_DB = 2.0

# What the BUS's NORMAL transformer aims at through the BUS: its response within this
# many dB of HIGH's from 20 Hz to 20 kHz, and THD at -24 dBFS at least this many dB
# below THD at -12 dBFS.
BUS_RESPONSE_AIM_DB = 1.0
BUS_THD_STEP_AIM_DB = 6.0

# The quality that plays a PRE file: the 48 kHz files at NORMAL, the 96 kHz ones at HIGH.
PRE_QUALITY_OF_RATE = {48000: "NORMAL", 96000: "HIGH"}

# Where fine-tuning keeps its state; committed, so that another machine resumes it.
FINETUNE_STATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "finetune-state")

# The submodels of every file, in file order.
SUBMODEL_CHANNELS = (3, 8)

class Settings:
    def __init__(self, quick):
        self.quick = quick
        self.train_seconds = 3.0 if quick else 150.0
        self.heldout_seconds = 1.0 if quick else 30.0
        # Wide-band material in the PRE's limit, added to the training programme from
        # LIMITED_HIGHS_ROUND: a fifteenth of it, where 4K's 48 kHz file made three
        # quarters of its error on the whole.
        self.limited_seconds = 0.2 if quick else 10.0
        self.batch = 2 if quick else 8
        self.frames = 1024 if quick else 8192
        self.learning_rate = 3e-3
        self.refine_learning_rate = 1e-3
        self.final_learning_rate_ratio = 0.03
        self.eval_every = 2 if quick else 200
        self.eval_seconds = 1.0 if quick else 10.0
        # A submodel above its aim gets up to this many more runs of half the steps.
        self.refinements = 0 if quick else 2
        # Fine-tuning against aliasing (see finetune.py and antialias.py).
        # Adam's first steps move every weight by the full rate at once, which throws a
        # trained model far from where it was; the rate rises over the warm-up instead.
        # Half of the first rounds' 1e-3: models this far into their fine-tuning lost
        # more in the warm-up at the full rate than the rest of a round won back.
        self.finetune_learning_rate = 5e-4
        self.finetune_warmup_steps = 1 if quick else 100
        self.finetune_eval_every = 2 if quick else 100
        self.sine_batch = 2 if quick else 32
        self.sine_weight = 1.0
        # Where the steered weight of the spur and distortion terms starts. Against the
        # teacher the spur term starts near 1 (each sine's spurs against the teacher's
        # own), so a tenth keeps the programme's error in sight from the first steps;
        # against the reference stage the BUS transformer's worst faults are its
        # distortion of quiet sines and its top octave, not its aliasing.
        self.alias_weight = 0.1
        self.stage_alias_weight = 1.0
        # Against the teacher, spurs this far below the quality's aim count as met.
        self.spur_floor_below_aim_db = 10.0
        # The fidelity term (from FIDELITY_ROUND): its weight against the programme's
        # error, and its sines a step. A cell 10 dB off costs 1, a tenth of it some
        # 0.003: as much as the held-out error of a file within its aim.
        # A cell 10 dB off costs 1, so the fidelity term starts some ten times the held-out
        # error of a file within its aim; a run steers it down while that error is above its
        # limit.
        self.fidelity_weight = 2 if quick else 0.01
        self.fidelity_sines = 2 if quick else 16
        # Weight of the distortion term (against the reference stage) within the
        # steered terms: its log form is some 7 where a model distorts quiet sines
        # 30 dB above the stage's, so it weighs about as much as a -20 dBc spur term.
        self.distortion_weight = 0.1
        # Share of its held-out error a submodel may give up for less aliasing.
        self.esr_margin = 0.1

    def alias_weight_start(self, against_stage, restart=False):
        """A restarted run learns the programme first (see finetune.py)."""
        if restart:
            return finetune.LIGHTEST_ALIAS_WEIGHT
        return self.stage_alias_weight if against_stage else self.alias_weight

    def steps(self, warm):
        """Steps of the first run; the 96 kHz models start from the 48 kHz weights."""
        if self.quick:
            return 3
        return 1000 if warm else 2000

    def restart_steps(self):
        """Steps of a restarted run, from the other rate's weights: as many as the 48 kHz
        files' first run with both its refinements, twice over: at 2000, restarts of GR's
        96 kHz and 4K's 48 kHz files ended above their held-out limit with their error
        still falling, and at 4000 4K's still did."""
        return 3 if self.quick else 8000

    def finetune_steps(self, plan, channels):
        """Fine-tuning steps: the most for the BUS transformer, which also learns its
        stage's quiet sines and top octave, and for the 8-channel 48 kHz submodels
        (what both plug-ins play by default); the fewest for the submodels no
        quality plays."""
        if self.quick:
            return 3
        if plan.is_bus and is_played(plan, channels):
            return 1500 if (channels, plan.rate) == (8, 48000) else 1000
        if channels == 8:
            return 1000 if plan.rate == 48000 else 600
        return 400 if plan.rate == 48000 else 300

    def fidelity_learning_rate(self, rate):
        """The rate of a fidelity round. A 48 kHz model must move its kinks far, at three
        times the other rounds' rate: at theirs (and a fidelity weight of 0.003) PureOne's
        48 kHz file's summed miss fell from 720 dB to 433 in 800 steps, at this one to 34.
        The 96 kHz models, whose layers reach twice as far back, keep the other rounds'
        rate: at three times it, Discrete12's and ClassA73's left their held-out limit by
        two and three times within the warm-up, and their misses grew."""
        return self.finetune_learning_rate * (3.0 if rate == 48000 else 1.0)

    def fidelity_steps(self):
        """Steps of a fidelity round, for every played submodel alike."""
        return 3 if self.quick else 1500

    def test_frames(self, rate):
        return 2048 if self.quick else (8192 if rate == 48000 else 16384)


class Data:
    """Training and held-out signals of one device at one rate, for a run of round
    `number` (0: the first training)."""

    def __init__(self, plan, settings, number=0):
        stage = STAGES[plan.stage]
        fs = plan.rate
        self.train_input = signals.programme(settings.train_seconds, fs, plan.seed("train"), stage.drive)
        if number >= LIMITED_HIGHS_ROUND and stage.drive.limited_fraction > 0.0:
            limited = signals.programme(settings.limited_seconds, fs, plan.seed("train limited"), stage.drive,
                                        signals.WIDEBAND_GENERATORS, always_limited=True)
            self.train_input = np.concatenate([self.train_input, limited])
        self.train_target = stage(self.train_input, fs)
        self.heldout_input = signals.programme(settings.heldout_seconds, fs, plan.seed("heldout"), stage.drive)
        self.heldout_target = stage(self.heldout_input, fs)


def train(net, data, settings, steps, learning_rate, seed, log):
    """Adam with an exponentially falling rate; keeps the weights that did best on part
    of the held-out signals. The loss is the error-to-signal ratio of each batch."""
    rng = np.random.default_rng(seed)
    optimiser = torch.optim.Adam(net.parameters(), lr=learning_rate)
    decay = settings.final_learning_rate_ratio ** (1.0 / max(1, steps))
    scheduler = torch.optim.lr_scheduler.ExponentialLR(optimiser, decay)
    batches = training.ProgrammeBatches(data, net, settings)
    eval_frames = int(settings.eval_seconds * (len(data.heldout_input) / settings.heldout_seconds))
    best = (math.inf, None)
    for step in range(1, steps + 1):
        x, y = batches.draw(rng)
        loss = training.batch_esr(net(x), y)
        training.take_step(net, loss, optimiser, scheduler)
        if step % settings.eval_every == 0 or step == steps:
            heldout = measure.esr(data.heldout_target[:eval_frames],
                                  measure.run_network(net, data.heldout_input[:eval_frames]))
            log("    step %d  loss %.5f  held-out ESR %.5f" % (step, loss.item(), heldout))
            if heldout < best[0]:
                best = (heldout, net.flat_weights().clone())
    net.load_flat_weights(best[1])


def check_against_literal(net, rate):
    """The network and the engine's reading of its weights must agree."""
    x = signals.test_vector(4096, rate, 7)
    with torch.no_grad():
        ours = net.double()(torch.from_numpy(x).unsqueeze(0), zero_history=True).squeeze(0).numpy()
    net.float()
    theirs = literal.run(net.flat_weights().numpy(), net.channels, net.dilations, x)
    error = math.sqrt(np.mean((ours - theirs) ** 2) / np.mean(theirs ** 2))
    if error > 1e-9:
        raise RuntimeError("network and weight order disagree (relative RMS %.3g)" % error)


def reference_outputs(nets, rate, frames, seed):
    """A test input and each submodel's output from silent histories, in double precision."""
    x = signals.test_vector(frames, rate, seed)
    outputs = []
    for net in nets:
        with torch.no_grad():
            outputs.append(net.double()(torch.from_numpy(x).unsqueeze(0), zero_history=True).squeeze(0).numpy())
        net.float()
    return x, outputs


def write_reference(path, x, outputs):
    """Raw little-endian float32: the input, then each submodel's output, all of one length."""
    data = np.concatenate([x] + outputs).astype("<f4")
    with open(path + ".tmp", "wb") as f:
        f.write(data.tobytes())
    os.replace(path + ".tmp", path)


def make_file(plan, settings, out_dir, reference_dir, data, log, records):
    fs = plan.rate
    dilations = a2net.dilations_for_rate(fs)
    warm_file = None
    if fs == 96000:
        sibling = [p for p in plans() if p.stage == plan.stage and p.rate == 48000][0]
        path = os.path.join(out_dir, sibling.folder, sibling.file_name)
        if os.path.exists(path):
            with open(path) as f:
                warm_file = json.load(f)
    nets, entries = [], []
    for index, channels in enumerate(SUBMODEL_CHANNELS):
        net = a2net.A2Net(channels, dilations)
        if warm_file is not None:
            weights, warm_channels = modelfile.submodel_weights(warm_file, index)
            assert warm_channels == channels
            net.load_flat_weights(weights)
        else:
            net.initialise(torch.Generator().manual_seed(plan.seed("init%d" % channels)))
        check_against_literal(net, fs)
        steps = settings.steps(warm_file is not None)
        log("%d channels, %d steps%s" % (channels, steps, " from the 48 kHz weights" if warm_file else ""))
        started = time.time()
        train(net, data, settings, steps, settings.learning_rate, plan.seed("train%d" % channels), log)
        heldout = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
        for refinement in range(1, settings.refinements + 1):
            if heldout < ESR_AIMS[channels]:
                break
            log("%d channels: held-out ESR %.5f is above %.2f, refining" % (channels, heldout, ESR_AIMS[channels]))
            before = net.flat_weights().clone()
            extra = settings.steps(warm_file is not None) // 2
            train(net, data, settings, extra, settings.refine_learning_rate,
                  plan.seed("refine%d/%d" % (channels, refinement)), log)
            steps += extra
            refined = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
            if refined < heldout:
                heldout = refined
            else:
                net.load_flat_weights(before)
        seconds = time.time() - started
        entry = {"channels": channels, "steps": steps, "seconds": round(seconds, 1),
                 "heldout_esr": heldout, "loudness": measure.loudness(net, fs), "gain": measure.gain(net, fs)}
        log("%d channels done in %.0f s, held-out ESR %.5f, loudness %.2f dB, gain %.2f dB"
            % (channels, seconds, heldout, entry["loudness"], entry["gain"]))
        nets.append(net)
        entries.append(entry)

    records[plan.file_name] = {"rate": fs, "submodels": entries}
    write_file(plan, nets, entries, settings, out_dir, reference_dir, log)


def write_file(plan, nets, entries, settings, out_dir, reference_dir, log):
    """Writes the engine-check vectors, then the model file (which appears only when complete)."""
    fs = plan.rate
    dilations = a2net.dilations_for_rate(fs)
    small, full = [modelfile.submodel(net.channels, dilations, net.flat_weights().numpy(), fs,
                                      e["loudness"], e["gain"]) for net, e in zip(nets, entries)]
    text = modelfile.to_text(modelfile.container(small, full, fs), plan.exact_size)
    for index, net in enumerate(nets):
        written, _ = modelfile.submodel_weights(json.loads(text), index)
        if not np.array_equal(written.view(np.uint32), net.flat_weights().numpy().view(np.uint32)):
            raise RuntimeError("weights do not survive the text form")
    x, outputs = reference_outputs(nets, fs, settings.test_frames(fs), plan.seed("test"))
    os.makedirs(reference_dir, exist_ok=True)
    write_reference(os.path.join(reference_dir, plan.stem + ".f32"), x, outputs)
    target = os.path.join(out_dir, plan.folder, plan.file_name)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target + ".tmp", "w") as f:
        f.write(text)
    os.replace(target + ".tmp", target)
    log("wrote %s (%d bytes)" % (target, len(text)))


def finetune_round(entry):
    """The last round of fine-tuning a submodel has had (0: none)."""
    return entry["finetune"].get("round", 1) if "finetune" in entry else 0


def preamp_of(plan):
    """The PRE's choice label of a PRE file's preamp."""
    return aliasing.PRE_PREAMPS[list(PRE_DEVICES).index(plan.stage)]


def misses_pre_aim(plan, pre_measured):
    """Whether the file's preamp aliases above its quality's aim through the PRE in a
    cell where the rest of the PRE does not, as last measured cell by cell (a preamp
    not measured yet at that quality counts as missing it; one whose every cell the
    rest of the PRE puts over the aim, as meeting what it can)."""
    quality = PRE_QUALITY_OF_RATE[plan.rate]
    aim = aliasing.PRE_AIMS[quality]
    entry = pre_measured.get(preamp_of(plan))
    if not aliasing.counted_cells(entry, quality):
        return True
    worst = aliasing.worst_cell(entry, quality, aim)
    return worst is not None and worst[0] > aim


def misses_bus_aim(bus_measured):
    """Whether the BUS's NORMAL transformer, as last measured through the BUS, lies
    more than BUS_RESPONSE_AIM_DB from HIGH's response anywhere or distorts a quiet
    sine less than BUS_THD_STEP_AIM_DB below a louder one (not measured yet counts as
    missing it)."""
    normal, high = (bus_measured.get(q, {}).get("Iron 100 %") for q in ("NORMAL", "HIGH"))
    if not normal or not high:
        return True
    differences = [abs(gain - high["response_db"][f]) for f, gain in normal["response_db"].items()
                   if f in high["response_db"]]
    thd = normal["thd_db"]
    quiet, loud = (thd.get(aliasing.level_label(level)) for level in (-24.0, -12.0))
    return (not differences or max(differences) > BUS_RESPONSE_AIM_DB or quiet is None or loud is None
            or quiet > loud - BUS_THD_STEP_AIM_DB)


def misses_fidelity(plan, channels, fidelity_measured):
    """Whether a submodel misses a goal of the fidelity measure against its device, as
    last measured (not measured yet counts as missing it)."""
    cells = fidelity_measured.get(plan.file_name, {}).get(str(channels))
    device = fidelity_measured.get("device", {}).get("%s %d" % (plan.stage, plan.rate))
    if not cells or not device:
        return True
    return any(fidelity.cell_miss(cells[cell], device[cell], small=channels == 3) > 0.0 for cell in cells)


# A model reads at least this quiet where it plays a sine linearly: the engine's float
# rounding alone reads -112 to -130 dBc at 100 Hz.
LINEAR_DB = -110.0


def quietest_linear_cell(plan, channels, fidelity_measured):
    """(frequency, level) of the quietest cell of the fidelity measure that a submodel
    plays linearly where its device distorts audibly, as last measured (of several at
    that level, the lowest), or None: its run then starts with kinks seeded within that
    sine's swing (kinks.py)."""
    cells = fidelity_measured.get(plan.file_name, {}).get(str(channels), {})
    device = fidelity_measured.get("device", {}).get("%s %d" % (plan.stage, plan.rate), {})
    linear = [(float(cell.split()[2]), float(cell.split()[0])) for cell in cells
              if cell in device and cells[cell][0] <= LINEAR_DB and device[cell][0] > fidelity.FAINT_DB]
    if not linear:
        return None
    level, frequency = min(linear)
    return frequency, level


def fidelity_records(out_dir):
    return report.latest_fidelity(report.load_json(os.path.join(out_dir, report.FIDELITY_NAME)))


def in_round(number, plan, channels, measured):
    """Whether a round fine-tunes the submodel: the first two every one, the later
    ones only what is heard and still misses its aim. `measured`: the latest
    measures through the PRE and the BUS, and of each file against its device."""
    if number <= 2:
        return True
    if number >= FIDELITY_ROUND:
        return is_played(plan, channels) and misses_fidelity(plan, channels, measured["fidelity"])
    if channels != 8:
        return False
    if plan.is_bus:
        # NORMAL is measured against HIGH: both learn the stage's response.
        return misses_bus_aim(measured["bus"])
    return misses_pre_aim(plan, measured["pre"])


def round_to_run(entry, plan, channels, measured):
    """The round a submodel is fine-tuned in next (the latest one that takes it), or
    None when every round that takes it is done."""
    rounds = [n for n in range(finetune_round(entry) + 1, FINETUNE_ROUND + 1)
              if in_round(n, plan, channels, measured)]
    return rounds[-1] if rounds else None


def is_played(plan, channels):
    """Whether a quality plays the submodel: the 8-channel ones at NORMAL and HIGH,
    and the BUS's 3-channel 48 kHz one at ECO (the PRE has no ECO model)."""
    return channels == 8 or (plan.is_bus and plan.rate == 48000)


def sine_loss_for(plan, number, targets):
    """The sine loss of a submodel's run in round `number`: from VARIED_SINES_ROUND the
    PRE's sines take a period per step and its validation is the dense grid's tones at
    the levels its model hears them (from ALIVE_RAISE_ROUND with Alive's raise); the
    BUS keeps one period, its targets being its
    stage's responses, kept per sine, and learns its stage's low end too."""
    fs = plan.rate
    if plan.is_bus:
        return antialias.WithLowEnd(antialias.SineLoss(targets, fs, aliasing.BUS_LEVELS), targets)
    if number < VARIED_SINES_ROUND:
        return antialias.SineLoss(targets, fs, aliasing.PRE_LEVELS)
    validation = antialias.pre_validation_points(preamp_of(plan), fs, alive_raise=number >= ALIVE_RAISE_ROUND)
    return antialias.SineLoss(targets, fs, aliasing.PRE_LEVELS, periods=antialias.varied_periods(fs),
                              validation_points=validation)


def finetune_submodel(plan, channels, start, data, settings, checkpoint, log, stop_at):
    """Fine-tunes one submodel from its weights at the start of the round, `start`
    (its weights, record entry and round); returns the network with the kept weights,
    its new entry and whether the run is finished."""
    fs = plan.rate
    dilations = a2net.dilations_for_rate(fs)
    # A restarted, refit or seeded run starts from other weights than the file's, which
    # stay its teacher and the weights it must beat.
    restart = start.get("restart")
    refit = start.get("refit")
    seeded = start.get("seeded")
    incumbent = start.get("teacher")
    own = start["weights"] if incumbent is None else incumbent
    net = a2net.A2Net(channels, dilations)
    net.load_flat_weights(own)
    before = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
    net.load_flat_weights(start["weights"])
    check_against_literal(net, fs)
    number = start.get("round", 2)
    worst_aim = None
    fidelity_terms = None
    if number >= FIDELITY_ROUND:
        stage, small = STAGES[plan.stage], channels == 3
        fidelity_terms = (fidelity_loss.FidelityLoss(stage, fs, small),
                          fidelity_loss.FidelityValidation(stage, fs, small))
    if plan.is_bus:
        # The BUS model's own harmonics are what needs mending: it learns the stage's.
        targets = antialias.StageTargets(STAGES[plan.stage], fs)
    else:
        teacher = a2net.A2Net(channels, dilations)
        teacher.load_flat_weights(own)
        teacher.requires_grad_(False)
        aim = aliasing.PRE_AIMS[PRE_QUALITY_OF_RATE[fs]]
        targets = antialias.TeacherTargets(teacher, 10.0 ** ((aim - settings.spur_floor_below_aim_db) / 10.0))
        if number >= ALIVE_RAISE_ROUND:
            worst_aim = 10.0 ** ((aim - VALIDATION_MARGIN_DB) / 10.0)
    previous = start["entry"]
    if restart:
        steps = settings.restart_steps()
        learning_rate = settings.learning_rate
    elif number >= FIDELITY_ROUND:
        steps = settings.fidelity_steps()
        learning_rate = settings.fidelity_learning_rate(fs)
    else:
        steps = settings.finetune_steps(plan, channels)
        learning_rate = settings.finetune_learning_rate
    earlier = previous.get("finetune", {"heldout_esr_before": before, "steps": 0, "seconds": 0.0, "passes": 0})
    passes = earlier.get("passes", 1) + 1
    sine_loss = sine_loss_for(plan, number, targets)
    how = (", restarted %s" % restart if restart else ", its %s refit" % refit if refit
           else ", %d seeded kinks held" % len(seeded) if seeded else "")
    log("%d channels: held-out ESR %.5f, fine-tuning pass %d (round %d%s), %d steps"
        % (channels, before, passes, number, how, steps))
    # Every round keeps the held-out error within its margin of the error before any
    # fine-tuning, so rounds do not add up.
    limit = finetune.esr_limit(earlier["heldout_esr_before"], settings.esr_margin)
    alias_weight, seconds, done, finished = finetune.finetune(
        net, sine_loss, data, settings, steps, learning_rate, plan.seed("finetune%d/%d" % (channels, passes)),
        checkpoint, log, limit, stop_at, incumbent, worst_aim, fidelity_terms,
        kinks.frozen_parameters(net, seeded) if seeded else ())
    heldout = measure.esr(data.heldout_target, measure.run_network(net, data.heldout_input))
    entry = dict(previous, heldout_esr=heldout, loudness=measure.loudness(net, fs), gain=measure.gain(net, fs))
    entry["finetune"] = {
        "heldout_esr_before": earlier["heldout_esr_before"], "heldout_esr_round_start": before,
        "round": number, "passes": passes, "finished": finished,
        "steps": earlier["steps"] + done, "seconds": round(earlier["seconds"] + seconds, 1),
        "learning_rate": learning_rate, "sine_weight": settings.sine_weight,
        "alias_weight_start": settings.alias_weight_start(plan.is_bus, restart=incumbent is not None),
        "alias_weight_end": alias_weight,
        "targets": "stage" if plan.is_bus else "teacher"}
    if restart:
        entry["finetune"]["restart"] = restart
    if refit:
        entry["finetune"]["refit"] = refit
    carried = seeded_units_kept(start, net.flat_weights())
    if carried:
        entry["finetune"]["seeded_units"] = [list(unit) for unit in carried]
    log("%d channels %s after %d steps in %.0f CPU s, held-out ESR %.5f (was %.5f)"
        % (channels, "fine-tuned" if finished else "stopped", done, seconds, heldout, before))
    return net, entry, finished


def state_paths(work_dir, plan, channels):
    """The checkpoint of a submodel's run and its start: weights and record entry at
    the start of the round, which the file and the record no longer hold once a
    stopped run has written its kept weights."""
    stem = os.path.join(work_dir, "%s-%d" % (plan.stem, channels))
    return stem + ".pt", stem + ".start.pt"


def finetune_job(job):
    """Fine-tunes one submodel of a committed file against aliasing and rewrites the
    file, its engine-check vectors and its record with it (the other submodel as the
    file holds it). Past `stop_at` a job saves its state in `work_dir`, writes the
    weights it has kept so far and ends; the next run resumes it there."""
    plan, channels, number, start_kind, settings, out_dir, reference_dir, work_dir, stop_at = job

    def log(text, prefix="%s/%d" % (plan.stem, channels)):
        print("[%s] %s" % (prefix, text.strip()), flush=True)

    def current_file():
        with open(os.path.join(out_dir, plan.folder, plan.file_name)) as f:
            return json.load(f)

    index = SUBMODEL_CHANNELS.index(channels)
    checkpoint, start_path = state_paths(work_dir, plan, channels)
    data = None
    past_stop = stop_at is not None and time.time() >= stop_at
    if os.path.exists(start_path):
        if past_stop:
            # Its state is saved already; a resume would only build its signals and
            # take one step past the stopping time.
            log("not resumed: past the stopping time")
            return
        start = torch.load(start_path)
    else:
        previous = load_records(out_dir)[plan.file_name]["submodels"][index]
        if number is None:
            log("fine-tuned in every round that takes it, held-out ESR %.5f: skipped" % previous["heldout_esr"])
            return
        if past_stop:
            log("not started: past the stopping time")
            return
        own = modelfile.submodel_weights(current_file(), index)[0]
        start = {"weights": own, "entry": previous, "round": number}
        linear = quietest_linear_cell(plan, channels, fidelity_records(out_dir)) if number >= FIDELITY_ROUND else None
        if start_kind == "warm":
            start.update(weights=restart_weights(plan, channels, out_dir), teacher=own, restart="warm")
        elif start_kind == "head":
            data = Data(plan, settings, number)
            start.update(weights=head_refit_weights(plan, channels, own, data), teacher=own, refit="head")
        else:
            start.update(seeded_start(plan, channels, own, previous, linear))
        os.makedirs(work_dir, exist_ok=True)
        torch.save(start, start_path + ".tmp")
        os.replace(start_path + ".tmp", start_path)
    torch.manual_seed(plan.seed("torch"))
    if data is None:
        data = Data(plan, settings, start.get("round", 2))
    net, entry, finished = finetune_submodel(plan, channels, start, data, settings, checkpoint, log, stop_at)
    folder = os.open(work_dir, os.O_RDONLY)
    try:
        fcntl.flock(folder, fcntl.LOCK_EX)  # one writer per file
        current, records = current_file(), load_records(out_dir)[plan.file_name]
        nets, entries = [], []
        for i, c in enumerate(SUBMODEL_CHANNELS):
            if i == index:
                nets.append(net)
                entries.append(dict(entry, steps=records["submodels"][i]["steps"],
                                    seconds=records["submodels"][i]["seconds"]))
                continue
            other = a2net.A2Net(c, a2net.dilations_for_rate(plan.rate))
            other.load_flat_weights(modelfile.submodel_weights(current, i)[0])
            nets.append(other)
            entries.append(records["submodels"][i])
        write_file(plan, nets, entries, settings, out_dir, reference_dir, log)
        add_record(out_dir, plan.file_name, {"rate": plan.rate, "submodels": entries})
        if finished:
            os.remove(checkpoint)
            os.remove(start_path)
    finally:
        os.close(folder)


def seeded_start(plan, channels, own, previous, linear):
    """What a run from the file's weights `own` takes from seeding: kinks seeded within
    the swing of the sine `linear` ((frequency, level) or None), and the units its record
    `previous` names as seeded by an earlier run, held again (left free, a later run
    took those kinks out again within 500 steps). Its weights, the units held (the
    earlier run's first), those the file's weights carry already and the file's weights
    to beat; nothing when there are none."""
    held = [tuple(unit) for unit in previous.get("finetune", {}).get("seeded_units", [])]
    weights, seeded = own, []
    if linear is not None:
        net = a2net.A2Net(channels, a2net.dilations_for_rate(plan.rate))
        net.load_flat_weights(own)
        seeded = kinks.seed(net, plan.rate, *linear)
        weights = net.flat_weights()
    if not held and not seeded:
        return {}
    return {"weights": weights, "seeded": held + seeded, "held": held, "teacher": own}


def seeded_units_kept(start, kept):
    """The seeded units the kept weights carry: a run that keeps its file's own weights
    carries only those the file had (a later run would hold layers for kinks the file
    never took: Console4K's 48 kHz record named four after its seeded run kept its file)."""
    seeded = start.get("seeded") or []
    teacher = start.get("teacher")
    if teacher is not None and torch.equal(torch.as_tensor(kept, dtype=torch.float32),
                                           torch.as_tensor(teacher, dtype=torch.float32)):
        return start.get("held", [])
    return seeded


def restart_weights(plan, channels, out_dir):
    """Where a restarted submodel starts: from its file's sibling at the other rate
    (as the 96 kHz files' first training started from the 48 kHz ones), both rates'
    networks having the same weights; a fresh 48 kHz start did not come within its
    error limit in 4000 steps."""
    index = SUBMODEL_CHANNELS.index(channels)
    sibling = [p for p in plans() if p.stage == plan.stage and p.rate != plan.rate][0]
    with open(os.path.join(out_dir, sibling.folder, sibling.file_name)) as f:
        return modelfile.submodel_weights(json.load(f), index)[0]


def head_refit_weights(plan, channels, own, data):
    """The file's weights `own` with the head refit to the training programme."""
    net = a2net.A2Net(channels, a2net.dilations_for_rate(plan.rate))
    net.load_flat_weights(own)
    return headfit.refit_head(net, data.train_input, data.train_target).flat_weights()


def load_records(out_dir):
    return report.load_json(os.path.join(out_dir, report.LOG_NAME))


def add_record(out_dir, file_name, record):
    """Adds one file's record to the training log and rewrites the report."""
    report.update(out_dir, report.LOG_NAME, lambda records: records.update({file_name: record}))


def make_device(job):
    """Makes the missing files of one device, 48 kHz before 96 kHz."""
    device_plans, settings, out_dir, reference_dir = job
    for plan in device_plans:
        def log(text, prefix=plan.stem):
            print("[%s] %s" % (prefix, text.strip()), flush=True)

        if os.path.exists(os.path.join(out_dir, plan.folder, plan.file_name)):
            log("exists, skipped")
            continue
        log("%s at %d Hz" % (plan.stage, plan.rate))
        torch.manual_seed(plan.seed("torch"))
        data = Data(plan, settings)
        records = {}
        make_file(plan, settings, out_dir, reference_dir, data, log, records)
        add_record(out_dir, plan.file_name, records[plan.file_name])


def finetune_priority(plan, channels, measured, pre_measured):
    """Sort key of a submodel's fine-tuning, in order of what is heard: the PRE's
    96 kHz ones (HIGH, the quality of a final mix), its 48 kHz ones (NORMAL), the BUS
    transformer's played submodels, then those no quality plays; within each, the
    furthest from its aim first: the PRE's by its worst cell through the PRE (`pre_measured`,
    cell by cell), the others (and a preamp not measured so) by their worst spur
    through the engine (`measured`)."""
    if not is_played(plan, channels):
        group = 3
    else:
        group = 2 if plan.is_bus else 0 if plan.rate == 96000 else 1
    spur = measured.get(plan.file_name, {}).get(str(channels), {}).get("worst_spur_db", 0.0)
    if group < 2:
        quality = PRE_QUALITY_OF_RATE[plan.rate]
        worst = aliasing.worst_cell(pre_measured.get(preamp_of(plan)), quality, aliasing.PRE_AIMS[quality])
        if worst is not None:
            spur = worst[0]
    return group, -spur


def stopping_time(text):
    """Seconds since the epoch of the next HH:MM, UTC."""
    now = datetime.datetime.now(datetime.timezone.utc)
    hours, minutes = (int(part) for part in text.split(":"))
    at = now.replace(hour=hours, minute=minutes, second=0, microsecond=0)
    if at <= now:
        at += datetime.timedelta(days=1)
    return at.timestamp()


def worker_setup(threads):
    torch.set_num_threads(threads)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="tiny training, to check the tool itself")
    parser.add_argument("--out", help="resources folder (default: the repository's, or a temporary one with --quick)")
    parser.add_argument("--references", help="folder of the engine-check vectors")
    parser.add_argument("--only", nargs="*", default=[], help="file names to make (default: all)")
    parser.add_argument("--finetune", action="store_true",
                        help="fine-tune the existing files against aliasing, each once per round")
    parser.add_argument("--work", help="folder of the fine-tuning checkpoints (default: tools/models/finetune-state, "
                                       "or inside the output folder with --quick)")
    parser.add_argument("--jobs", type=int, default=TORCH_THREADS,
                        help="devices trained side by side, one thread each (default %(default)s)")
    parser.add_argument("--threads", type=int, default=TORCH_THREADS,
                        help="threads in all (default %(default)s); a single job uses them all")
    parser.add_argument("--stop-at", metavar="HH:MM",
                        help="with --finetune: save the state and end at this UTC time (today, or tomorrow "
                             "when it has passed); a new run resumes there")
    parser.add_argument("--restart", action="store_true",
                        help="with --finetune: train the chosen files' 8-channel submodels anew in this round, from "
                             "their file's at the other rate, with the file's own weights as the teacher and as the "
                             "weights to beat")
    parser.add_argument("--refit-head", action="store_true",
                        help="with --finetune: fine-tune the chosen files' 8-channel submodels in this round from "
                             "their file's weights with the head refit to the training programme by least squares, "
                             "the file's own weights as the teacher and as the weights to beat")
    parser.add_argument("--force", action="store_true",
                        help="with --finetune: fine-tune the chosen files' 8-channel submodels in this round even "
                             "where the last recorded measure finds them within their aims (a miss found by a "
                             "measure the records do not hold yet)")
    args = parser.parse_args()
    if args.restart and args.refit_head:
        parser.error("--restart and --refit-head start a run from different weights: choose one")

    settings = Settings(args.quick)
    default_out = os.path.join(tempfile.gettempdir(), "zarvek-models-quick") if args.quick else RESOURCES
    out_dir = args.out or default_out
    reference_dir = args.references or (os.path.join(out_dir, "references") if args.quick else REFERENCE_DIR)

    work_dir = None
    if args.finetune:
        default_work = os.path.join(out_dir, "finetune-work") if args.quick else FINETUNE_STATE
        work_dir = args.work or default_work

    chosen = [plan for plan in plans() if not args.only or plan.file_name in args.only]
    if args.finetune:
        # Submodels do not depend on each other here: each is a job, in order of need.
        aliasing_records = report.load_json(os.path.join(out_dir, report.ALIASING_NAME))
        measured = aliasing_records.get("models", {})
        latest = dict(measured.get(report.BEFORE, {}), **measured.get(report.AFTER, {}))
        through = {"pre": report.latest_dense(aliasing_records.get(report.DENSE_SECTION, {})),
                   "bus": report.load_json(os.path.join(out_dir, report.BUS_NAME)).get(report.AFTER, {}),
                   "fidelity": fidelity_records(out_dir)}
        records = load_records(out_dir)
        submodels = sorted(((plan, c) for plan in chosen for c in SUBMODEL_CHANNELS),
                           key=lambda job: finetune_priority(job[0], job[1], latest, through["pre"]))
        stop_at = stopping_time(args.stop_at) if args.stop_at else None
        # Where a new run of the chosen files starts other than from their own weights.
        start_kind = "warm" if args.restart else "head" if args.refit_head else None

        def number(plan, channels):
            if start_kind or args.force:
                return FINETUNE_ROUND if channels == 8 or in_round(FINETUNE_ROUND, plan, channels, through) else None
            entry = records[plan.file_name]["submodels"][SUBMODEL_CHANNELS.index(channels)]
            return round_to_run(entry, plan, channels, through)

        work, jobs = finetune_job, [
            (plan, c, number(plan, c), start_kind, settings, out_dir, reference_dir, work_dir, stop_at)
            for plan, c in submodels]
        # A skipped submodel takes no thread: one file's played submodel gets them all.
        busy = sum(1 for plan, c, n, *_ in jobs
                   if n is not None or os.path.exists(state_paths(work_dir, plan, c)[1]))
    else:
        devices = {}
        for plan in chosen:
            devices.setdefault(plan.stage, []).append(plan)
        work, jobs = make_device, [(group, settings, out_dir, reference_dir) for group in devices.values()]
        busy = len(jobs)
    # Small convolutions gain little from threads; jobs in parallel use the allowed
    # threads far better.
    threads = max(1, args.threads)
    processes = max(1, min(args.jobs, threads, busy))
    if processes == 1:
        worker_setup(threads)
        for job in jobs:
            work(job)
    else:
        with multiprocessing.get_context("fork").Pool(processes, worker_setup, (1,)) as pool:
            for _ in pool.imap_unordered(work, jobs):
                pass
    if os.path.isdir(out_dir):
        report.write(out_dir)


if __name__ == "__main__":
    main()
