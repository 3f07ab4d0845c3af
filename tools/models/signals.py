"""Training and held-out signals: sweeps, multitones, coloured noise, transient
bursts and note-like programme, each scaled to a random level across the range
the models are driven with, some with level ramps."""

import math

import numpy as np
from scipy import signal

SEGMENT_SECONDS = (0.4, 2.0)
EDGE_FADE_SECONDS = 0.004


def _log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def _sweep(rng, n, fs):
    top = min(20000.0, 0.42 * fs) if rng.random() < 0.8 else 0.42 * fs
    f0, f1 = _log_uniform(rng, 20.0, 200.0), _log_uniform(rng, 2000.0, top)
    if rng.random() < 0.5:
        f0, f1 = f1, f0
    t = np.arange(n) / fs
    duration = n / fs
    k = math.log(f1 / f0)
    phase = 2.0 * math.pi * f0 * duration / k * (np.exp(t / duration * k) - 1.0)
    return np.sin(phase + rng.uniform(0, 2 * math.pi))


def _multitone(rng, n, fs):
    t = np.arange(n) / fs
    out = np.zeros(n)
    for _ in range(rng.integers(1, 13)):
        f = _log_uniform(rng, 25.0, min(18000.0, 0.4 * fs))
        out += rng.uniform(0.2, 1.0) * np.sin(2 * math.pi * f * t + rng.uniform(0, 2 * math.pi))
    return out


def _noise(rng, n, fs):
    white = rng.standard_normal(n)
    colour = rng.integers(0, 3)
    if colour == 1:  # pink-ish: three first-order sections spread over the band
        for corner in (60.0, 600.0, 6000.0):
            white = signal.lfilter(*signal.butter(1, corner, fs=fs), white) + 0.3 * white
    elif colour == 2:  # brown-ish
        white = signal.lfilter(*signal.butter(1, 150.0, fs=fs), white)
    low = _log_uniform(rng, 20.0, 2000.0)
    high = min(_log_uniform(rng, low * 4.0, 40000.0), 0.45 * fs)
    if high > low * 1.5:
        white = signal.sosfilt(signal.butter(2, [low, high], "bandpass", fs=fs, output="sos"), white)
    if rng.random() < 0.5:  # amplitude modulation, like a dynamic part
        rate = _log_uniform(rng, 0.5, 12.0)
        depth = rng.uniform(0.3, 1.0)
        t = np.arange(n) / fs
        white *= 1.0 - depth * 0.5 * (1.0 + np.sin(2 * math.pi * rate * t))
    return white


def _burst_train(rng, n, fs):
    out = np.zeros(n)
    position = int(rng.uniform(0, 0.1) * fs)
    while position < n:
        kind = rng.integers(0, 3)
        length = min(n - position, int(rng.uniform(0.05, 0.4) * fs))
        t = np.arange(length) / fs
        decay = np.exp(-t / rng.uniform(0.01, 0.15))
        if kind == 0:  # kick-like: falling sine
            f_start, f_end = rng.uniform(90, 250), rng.uniform(35, 70)
            freq = f_end + (f_start - f_end) * np.exp(-t / 0.03)
            hit = np.sin(2 * math.pi * np.cumsum(freq) / fs)
        elif kind == 1:  # snare-like: tone plus noise
            hit = 0.6 * np.sin(2 * math.pi * rng.uniform(150, 300) * t) + rng.standard_normal(length)
        else:  # hat-like: high-passed noise, short
            hit = signal.sosfilt(signal.butter(2, min(6000.0, 0.4 * fs), "highpass", fs=fs, output="sos"),
                                 rng.standard_normal(length))
            decay = np.exp(-t / rng.uniform(0.005, 0.04))
        out[position:position + length] += rng.uniform(0.3, 1.0) * hit * decay
        position += int(rng.uniform(0.06, 0.5) * fs)
    return out


def _notes(rng, n, fs):
    """Harmonic notes and chords with envelopes over a bass line."""
    out = np.zeros(n)
    position = 0
    while position < n:
        length = min(n - position, int(rng.uniform(0.1, 0.8) * fs))
        t = np.arange(length) / fs
        envelope = (1 - np.exp(-t / rng.uniform(0.001, 0.05))) * np.exp(-t / rng.uniform(0.1, 1.5))
        for _ in range(rng.integers(1, 4)):
            f0 = 55.0 * 2 ** (rng.integers(0, 48) / 12.0)
            brightness = rng.uniform(0.3, 1.2)
            for harmonic in range(1, 30):
                if f0 * harmonic > 0.45 * fs:
                    break
                amplitude = harmonic ** -(1.0 / brightness + 0.5)
                out[position:position + length] += amplitude * envelope * np.sin(
                    2 * math.pi * f0 * harmonic * t + rng.uniform(0, 2 * math.pi))
        bass = 41.2 * 2 ** (rng.integers(0, 15) / 12.0)
        out[position:position + length] += 0.8 * envelope * np.tanh(2 * np.sin(2 * math.pi * bass * t))
        position += length
    return out


GENERATORS = (_sweep, _multitone, _noise, _burst_train, _notes)
# What carries loud highs through a whole segment.
WIDEBAND_GENERATORS = (_sweep, _noise)


def soft_limit(x):
    """The PRE's limiter in front of its model: linear up to 1, then at most 1.35."""
    over = np.abs(x) > 1.0
    return np.where(over, np.sign(x) * (1.0 + 0.35 * np.tanh((np.abs(x) - 1.0) / 0.35)), x)


def programme(seconds, fs, seed, drive, generators=GENERATORS, always_limited=False):
    """A reproducible mix of segments of `generators`, `seconds` long at rate fs, at
    the levels the device is driven with (see `Drive`), or every one of them driven
    into the PRE's soft limit."""
    rng = np.random.default_rng(seed)
    total = int(seconds * fs)
    out = np.zeros(total)
    position = 0
    fade = int(EDGE_FADE_SECONDS * fs)
    while position < total:
        n = min(total - position, int(rng.uniform(*SEGMENT_SECONDS) * fs))
        if n <= 2 * fade:
            break
        segment = generators[rng.integers(0, len(generators))](rng, n, fs)
        segment /= max(np.max(np.abs(segment)), 1e-12)
        if always_limited or rng.random() < drive.limited_fraction:
            segment = soft_limit(segment * 10.0 ** (rng.uniform(0.0, drive.limited_overdrive_db) / 20.0))
        else:
            level_db = rng.uniform(*drive.peak_range_db)
            if rng.random() < 0.3:
                ramp = rng.uniform(-15.0, 15.0)
                level_db = level_db + np.linspace(-ramp / 2, ramp / 2, n)
            segment *= 10.0 ** (np.asarray(level_db) / 20.0)
        window = np.ones(n)
        window[:fade] = np.linspace(0.0, 1.0, fade)
        window[-fade:] = np.linspace(1.0, 0.0, fade)
        out[position:position + n] = segment * window
        position += n
    return out


def test_vector(n, fs, seed):
    """A short, loud-enough input for the engine check: noise, a sweep and a burst,
    so that every layer's nonlinearity and every tap sees real signal."""
    rng = np.random.default_rng(seed)
    third = n // 3
    parts = [_noise(rng, third, fs), _sweep(rng, third, fs), _burst_train(rng, n - 2 * third, fs)]
    levels = (-12.0, -6.0, -3.0)
    out = np.concatenate([p / max(np.max(np.abs(p)), 1e-12) * 10 ** (l / 20) for p, l in zip(parts, levels)])
    return out
