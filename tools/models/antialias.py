"""Aliasing-free sine targets for fine-tuning, and the sine loss.

Each training sine has a period of a prime number of samples, so one period of a
steady response holds every harmonic on a bin of its own and every alias on a bin
that is no harmonic (see aliasing.py). A target is one period of an aliasing-free
steady response, from one of two sources:

- the teacher, a frozen copy of the trained submodel: its response with every
  non-harmonic bin removed. The student keeps the teacher's harmonics and loses
  its aliases.
- the reference stage itself, run oversampled, so its response is band-limited.
  The student learns the stage's gain, harmonics and DC at every level and
  frequency, down to quiet sines whose error the programme's error hides.
"""

import math

import numpy as np
import torch

import aliasing

# Training periods: primes giving about 48 Hz of resolution, short so that a step
# can afford many sines (one period per sine is a whole steady response).
TRAIN_PERIODS = {48000: 1009, 96000: 2053}
# Varied periods (from round twenty): every prime within these shares of the rate's
# training period. One period puts every tone on one grid of about 48 Hz, while a
# model's spurs change within a few hertz of their tone; some 70 primes at 48 kHz and
# 120 at 96 kHz, each with a grid of its own, hold a tone within half a hertz of any
# frequency, at about the cost of the one period.
PERIOD_SPREAD = (0.8, 1.25)
# A validation sine stands for a tone of the measure within this (Hz): its spurs swing
# by a decibel or two within a few hertz of the tone.
VALIDATION_TOLERANCE_HZ = 1.0
# Alive's raise above each level is validated in steps this fine: a model's spur at a
# high tone can peak and fall back within a few tenths of a decibel of its input.
ALIVE_RAISE_STEP_DB = 0.1
# Sines run up to 0.44 of a 48 kHz rate at either model rate: their aliases are heard
# even where they are not. That is the band a 44.1 or 48 kHz host sends the 96 kHz
# models (HIGH quality), and the band music has its energy in at any rate, so the
# 96 kHz models spend no effort on sines above it.
TOP_FREQUENCY_HZ = 0.44 * 48000.0
BOTTOM_FREQUENCY_HZ = 100.0
QUIETEST_DB = -24.0
# Against the stage, training also covers quiet sines, and validation measures
# distortion at these levels too.
STAGE_QUIETEST_DB = -40.0
STAGE_QUIET_LEVELS = (-36.0, -24.0)
# The low end (against the stage): a few sines per step from 20 Hz to where the
# training sines begin, at a period that holds 20 Hz (about 10 Hz of resolution).
LOW_PERIODS = {48000: 4801, 96000: 9601}
LOW_BAND_HZ = (20.0, BOTTOM_FREQUENCY_HZ)
LOW_SINES = 4
LOW_VALIDATION_HZ = [20.0, 40.0, 70.0]
# Against the reference stage, training levels fall on this grid (dB), so the stage's
# responses can be kept. Against the teacher they are drawn from the whole range: a
# model's spurs can peak within a dB of level, between two steps of the grid.
LEVEL_STEP_DB = 2.0
# Order of the power means over a sine's audible aliases and over the sines: a spur
# 10 dB louder than another weighs 10^4 times as much, so the loss follows the worst
# points rather than the average.
SPUR_ORDER = 4.0
# Keeps the power mean's gradient finite where every spur underflows to 0.
SPUR_FLOOR = 1e-60
# Distortion below this (relative to the fundamental's energy, -70 dBc) is not
# worth any error elsewhere.
DISTORTION_FLOOR = 1e-7
# The reference stage's memory (its lowest corners are near 12 Hz) has died away
# after this, so the next period is its steady response.
STAGE_SETTLE_SECONDS = 0.3


def varied_periods(fs):
    """The primes within PERIOD_SPREAD of the rate's training period, ascending."""
    low, high = (int(round(share * TRAIN_PERIODS[fs])) for share in PERIOD_SPREAD)
    return [n for n in range(low, high + 1) if aliasing.is_prime(n)]


def nearest_sine(frequency, fs, periods):
    """(cycles, period) of the sine nearest `frequency` over the periods, the first
    period where two come as near."""
    candidates = []
    for period in periods:
        cycles = int(round(frequency * period / fs))
        if 1 <= cycles < period / 2:
            candidates.append((abs(cycles * fs / period - frequency), cycles, period))
    if not candidates:
        raise ValueError("%g Hz has no sine of the periods at %d Hz" % (frequency, fs))
    _, cycles, period = min(candidates, key=lambda c: c[0])
    return cycles, period


def validation_sine(frequency, fs):
    """(cycles, period) of a validation sine at `frequency`: the nearest of the varied
    periods' or, where that lies more than VALIDATION_TOLERANCE_HZ off, of the
    shortest longer prime period that comes within it, up to the measure's (about
    10 Hz of resolution); failing that, the nearest of all of them. Near a small
    fraction of the rate no prime period comes close (16 kHz at 48 kHz: none of about
    a thousand samples nearer than 13 Hz, none up to the measure's nearer than 3)."""
    periods = varied_periods(fs)
    cycles, period = nearest_sine(frequency, fs, periods)
    if abs(cycles * fs / period - frequency) <= VALIDATION_TOLERANCE_HZ:
        return cycles, period
    longer = [n for n in range(periods[-1] + 1, aliasing.MEASURE_PERIODS[fs] + 1) if aliasing.is_prime(n)]
    for period in longer:
        cycles = int(round(frequency * period / fs))
        if abs(cycles * fs / period - frequency) <= VALIDATION_TOLERANCE_HZ:
            return cycles, period
    return nearest_sine(frequency, fs, periods + longer)


def model_levels_with_alive(preamp):
    """The levels at which a preamp's model hears the grid's tones with Alive on: each
    level its drive gives, and every step of Alive's raise above it up to the whole."""
    steps = int(aliasing.PRE_ALIVE_RAISE_DB / ALIVE_RAISE_STEP_DB)
    raises = [round(k * ALIVE_RAISE_STEP_DB, 6) for k in range(steps + 1)] + [aliasing.PRE_ALIVE_RAISE_DB]
    return sorted({level + raise_db for level in aliasing.pre_model_levels(preamp) for raise_db in raises})


def pre_validation_points(preamp, fs, alive_raise=False):
    """(cycles, peak dBFS at the model, period, the tone it stands for) of the PRE's
    validation sines from round twenty: the measurement grid (1 to 17 kHz at its
    levels) and, at every level the PRE's drive plays a cell's tone into the model
    (with `alive_raise`, from round twenty-four, also every step of Alive's raise above
    it), the dense grid's tones through the PRE (each cell's two) and one halfway
    between each two cells, where no measure plays. At a 44.1, 48 or 96 kHz host either
    model hears the host's tone itself."""
    grid = [(f, level) for f in aliasing.MEASURE_FREQUENCIES[48000] for level in aliasing.PRE_LEVELS]
    tones = [tone for khz in aliasing.PRE_TONES_KHZ for tone in aliasing.cell_tones(khz)]
    tones += [1000.0 * (khz + 0.5) for khz in aliasing.PRE_TONES_KHZ[:-1]]
    levels = model_levels_with_alive(preamp) if alive_raise else aliasing.pre_model_levels(preamp)
    dense = [(float(f), level) for f in sorted(tones) for level in levels]
    sines = {}
    points = []
    for frequency, level in grid + dense:
        if frequency not in sines:
            sines[frequency] = validation_sine(frequency, fs)
        cycles, period = sines[frequency]
        points.append((cycles, level, period, frequency))
    return points


def steady_responses(net, inputs):
    """One period of the network's steady responses, less its output at rest: the
    engine centres every model's idle output, so an offset at rest is never heard."""
    rest = net.forward_periodic(torch.zeros_like(inputs[:1])).double().mean()
    return net.forward_periodic(inputs).double() - rest


class TeacherTargets:
    """The teacher's steady responses with their aliases removed, and the scale of
    each sine's spurs: the teacher's own loudest audible spur, relative to its
    fundamental, but no less than `spur_floor`. Spurs measured against it weigh
    every sine by how far it has come from the teacher, so the quiet sines, whose
    spurs lie 20 dB under the loud ones' and decide as much of what is heard, are
    not lost in the loss's soft maximum."""

    def __init__(self, teacher, spur_floor):
        self.teacher = teacher
        self.spur_floor = spur_floor

    def __call__(self, points, period, fs):
        x = np.stack([aliasing.sine(k, period, level) for k, level in points])
        with torch.no_grad():
            responses = steady_responses(self.teacher, torch.from_numpy(x.astype(np.float32))).numpy()
        targets = np.stack([aliasing.without_aliases(r, k) for r, (k, _) in zip(responses, points)])
        scales = [max(self.spur_floor, 10.0 ** (aliasing.Analysis(r, k, fs).worst_spur_db / 10.0))
                  for r, (k, _) in zip(responses, points)]
        return targets, np.array(scales)


class StageTargets:
    """The reference stage's steady responses, kept once computed (training draws
    its points from a finite grid)."""

    def __init__(self, stage, fs):
        self.stage = stage
        self.fs = fs
        self.kept = {}

    def __call__(self, points, period, fs):
        """The responses, and spur scales of 1: the stage has no spurs to start from."""
        return np.stack([self._response(k, level, period) for k, level in points]), np.ones(len(points))

    def _response(self, cycles, level, period):
        key = (cycles, level, period)
        if key not in self.kept:
            settle = int(math.ceil(STAGE_SETTLE_SECONDS * self.fs / period)) * period
            # A second period after the analysed one keeps the resampler's edge away from it.
            y = self.stage(aliasing.sine(cycles, period, level, frames=settle + 2 * period), self.fs)
            self.kept[key] = aliasing.without_aliases(y[settle:settle + period], cycles)
        return self.kept[key]


def audible_alias_bins(cycles, period, fs):
    """Mask over the bins 0 .. period // 2: True on the aliases between 20 Hz and 20 kHz."""
    frequencies = np.arange(period // 2 + 1) * fs / period
    audible = (frequencies >= aliasing.AUDIBLE_BAND[0]) & (frequencies <= aliasing.AUDIBLE_BAND[1])
    return audible & ~aliasing.harmonic_bins(cycles, period)


def power_mean(per_sine_sums):
    """Power mean over the sines of each sine's sum of powers of SPUR_ORDER: close
    to the largest value, with a gradient on every large one."""
    return (torch.mean(per_sine_sums) + SPUR_FLOOR) ** (1.0 / SPUR_ORDER)


def soft_maximum(spurs):
    """Power mean over the sines of each sine's power sum over its bins: close to
    the loudest spur, with a gradient on every loud one."""
    return power_mean(torch.sum(spurs ** SPUR_ORDER, dim=-1))


def reduce_terms(terms, against_stage):
    """(harmonic error, spur term, distortion term) from the per-sine terms of one or
    more batches (see SineLoss.per_sine). Against the stage the harmonic error also
    holds a soft maximum of the fundamental's error, so that no band's gain drifts
    where the mean over the sines would hide it."""
    per_sine = {key: torch.cat([t[key] for t in terms]) for key in terms[0]}
    harmonic = torch.mean(per_sine["harmonic"])
    spur_term = power_mean(per_sine["spurs"])
    if not against_stage:
        return harmonic, spur_term, torch.zeros((), dtype=spur_term.dtype)
    harmonic = harmonic + power_mean(per_sine["fundamental"] ** SPUR_ORDER)
    return harmonic, spur_term, torch.mean(per_sine["distortion"])


class SineLoss:
    """Distance of the student's steady sine responses to aliasing-free targets:
    the error on the harmonic bins relative to the target's energy, a soft maximum
    of the audible spurs relative to the fundamental and, against the reference
    stage, the error of the distortion products relative to the stage's own."""

    def __init__(self, targets, fs, levels, period=None, band_hz=None, validation_hz=None, periods=None,
                 validation_points=None):
        """targets: TeacherTargets or StageTargets; levels: the measurement levels
        of the device (peak dBFS). Training sines range from QUIETEST_DB (against
        the stage STAGE_QUIETEST_DB) up to the loudest of them, over `band_hz` (by
        default BOTTOM_FREQUENCY_HZ to TOP_FREQUENCY_HZ) at `period` samples (by
        default the rate's training period), or at one of `periods` drawn per step;
        validation is at `validation_hz` (by default the measurement grid of a 48 kHz
        model) at those levels, or the (cycles, peak dB, period) of
        `validation_points`."""
        self.targets = targets
        self.fs = fs
        self.period = period or TRAIN_PERIODS[fs]
        self.periods = periods or [self.period]
        self.band_hz = band_hz or (BOTTOM_FREQUENCY_HZ, TOP_FREQUENCY_HZ)
        self.validation_hz = validation_hz or aliasing.MEASURE_FREQUENCIES[48000]
        self.validation = validation_points
        self.levels = levels
        self.against_stage = isinstance(targets, StageTargets)
        self.quietest_db = STAGE_QUIETEST_DB if self.against_stage else QUIETEST_DB

    def random_points(self, rng, count):
        """(cycles, peak dB, period) of `count` random sines over the band and the level
        range, at one period drawn for them all (no draw where there is one)."""
        period = self.periods[int(rng.integers(0, len(self.periods)))] if len(self.periods) > 1 else self.period
        lowest = max(1, int(math.ceil(self.band_hz[0] * period / self.fs)))
        highest = int(self.band_hz[1] * period / self.fs)
        loudest = max(self.levels)
        steps = int(math.ceil((loudest - self.quietest_db) / LEVEL_STEP_DB))

        def level():
            if not self.against_stage:
                return float(rng.uniform(self.quietest_db, loudest))
            return min(loudest, self.quietest_db + LEVEL_STEP_DB * int(rng.integers(0, steps + 1)))

        return [(int(rng.integers(lowest, highest + 1)), level(), period) for _ in range(count)]

    def batch(self, points):
        """The batches of the points, one per period: (cycles, peak dB) at the
        training period, (cycles, peak dB, period) or (cycles, peak dB, period, the
        whole-hertz tone the sine stands for)."""
        by_period = {}
        for point in points:
            by_period.setdefault(point[2] if len(point) > 2 else self.period, []).append(point)
        return [self._batch([point[:2] for point in group], period,
                            [point[3] if len(point) > 3 else None for point in group])
                for period, group in by_period.items()]

    def _batch(self, points, period, tones):
        """Inputs, target spectra, harmonic and audible-alias masks, the cycle counts,
        the spur scales and the tones (or None) of sines of one period."""
        x = np.stack([aliasing.sine(k, period, level) for k, level in points])
        targets, scales = self.targets(points, period, self.fs)
        harmonic = np.stack([aliasing.harmonic_bins(k, period) for k, _ in points])
        audible = np.stack([audible_alias_bins(k, period, self.fs) for k, _ in points])
        cycles = torch.tensor([k for k, _ in points])
        return (torch.from_numpy(x.astype(np.float32)), torch.from_numpy(np.fft.rfft(targets)),
                torch.from_numpy(harmonic), torch.from_numpy(audible), cycles, torch.from_numpy(scales), tones)

    def per_sine(self, student, batch):
        """Per sine: the harmonic error relative to the target's energy, the sum over
        the audible spurs (relative to the fundamental and to the sine's spur scale)
        of their powers of SPUR_ORDER and, against the stage, the fundamental's error
        relative to its energy and log(1 + distortion error over the stage's
        distortion)."""
        inputs, target_spectra, harmonic, audible, cycles, scales, _ = batch
        spectra = torch.fft.rfft(steady_responses(student, inputs))
        difference = (spectra - target_spectra).abs() ** 2
        energy = (target_spectra.abs() ** 2).sum(-1)
        zero = torch.zeros_like(difference)
        fundamental = (target_spectra.abs() ** 2).gather(-1, cycles.unsqueeze(-1))
        spurs = torch.where(audible, spectra.abs() ** 2, zero) / (fundamental * scales.unsqueeze(-1))
        terms = {"harmonic": torch.where(harmonic, difference, zero).sum(-1) / energy,
                 "spurs": torch.sum(spurs ** SPUR_ORDER, dim=-1)}
        if not self.against_stage:
            return terms
        fundamental = fundamental.squeeze(-1)
        overtones = harmonic.clone()
        overtones.scatter_(-1, cycles.unsqueeze(-1), False)
        distortion_error = torch.where(overtones, difference, zero).sum(-1) / fundamental
        stage_distortion = torch.where(overtones, target_spectra.abs() ** 2, zero).sum(-1) / fundamental
        relative = distortion_error / torch.clamp(stage_distortion, min=DISTORTION_FLOOR)
        terms["fundamental"] = difference.gather(-1, cycles.unsqueeze(-1)).squeeze(-1) / fundamental
        terms["distortion"] = torch.log1p(relative)
        return terms

    def terms(self, student, batches):
        """The per-sine terms of each batch."""
        return [self.per_sine(student, batch) for batch in batches]

    def __call__(self, student, batches):
        """(harmonic error, spur term, distortion term): the mean over the sines of the
        harmonic error relative to the target's energy (against the stage with a soft
        maximum of the fundamental's error added); the power mean of every audible
        spur relative to the fundamental (soft_maximum); and, against the stage, the
        mean of log(1 + distortion error over the stage's distortion), 0 against the
        teacher."""
        return reduce_terms(self.terms(student, batches), self.against_stage)

    def worst_spur(self, student, batches):
        """The loudest audible spur over the points, relative to its fundamental: on
        the sine's own bins and, where a point stands for a whole-hertz tone, where
        that tone lands its spurs (aliasing.beating_spur)."""
        worst = 0.0
        for inputs, _, _, audible, cycles, _, tones in batches:
            with torch.no_grad():
                power = torch.fft.rfft(steady_responses(student, inputs)).abs() ** 2
            spurs = torch.where(audible, power, torch.zeros_like(power)) / power.gather(-1, cycles.unsqueeze(-1))
            worst = max(worst, spurs.max().item())
            period = inputs.shape[-1]
            for amplitude, k, tone in zip(power.sqrt().numpy(), cycles.tolist(), tones):
                if tone is not None:
                    worst = max(worst, aliasing.beating_spur(amplitude, k, period, self.fs, tone) ** 2)
        return worst

    def validation_points(self):
        """The validation sines: the points given, or the validation frequencies at
        the training period, with quiet sines when the targets come from the stage."""
        if self.validation is not None:
            return self.validation
        levels = list(self.levels)
        if self.against_stage:
            levels = list(STAGE_QUIET_LEVELS) + levels
        return aliasing.test_points(self.fs, self.period, levels, self.validation_hz)


class WithLowEnd:
    """A sine loss and a few sines of the low end at a longer period, as one loss:
    the stage's lowest octaves, which the programme's error weighs least and the
    training period cannot hold, keep their gain."""

    def __init__(self, main, targets):
        self.main = main
        self.low = SineLoss(targets, main.fs, main.levels, LOW_PERIODS[main.fs], LOW_BAND_HZ, LOW_VALIDATION_HZ)
        self.against_stage = main.against_stage

    def random_points(self, rng, count):
        return self.main.random_points(rng, count), self.low.random_points(rng, LOW_SINES)

    def batch(self, points):
        return self.main.batch(points[0]), self.low.batch(points[1])

    def __call__(self, student, batches):
        return reduce_terms(self.main.terms(student, batches[0]) + self.low.terms(student, batches[1]),
                            self.against_stage)

    def worst_spur(self, student, batches):
        return max(self.main.worst_spur(student, batches[0]), self.low.worst_spur(student, batches[1]))

    def validation_points(self):
        return self.main.validation_points(), self.low.validation_points()
