"""Measurements of a trained network: held-out error, loudness and gain."""

import math

import numpy as np
import torch
from scipy import signal

EVAL_CHUNK = 1 << 16
LOUDNESS_REFERENCE_DBFS = -18.0
GAIN_REFERENCE_DBFS = -40.0
GAIN_REFERENCE_HZ = 1000.0


def windows(net, x, dtype=torch.float32):
    """x in chunks as a model that has heard silence before x hears it: (start, end,
    window), the window holding every input frame that outputs start..end read."""
    pre = net.prewarm_count
    padded = np.concatenate([np.zeros(pre), np.asarray(x, dtype=np.float64)])
    for start in range(0, len(x), EVAL_CHUNK):
        end = min(len(x), start + EVAL_CHUNK)
        yield start, end, torch.from_numpy(padded[start:end + pre]).to(dtype).unsqueeze(0)


def run_network(net, x):
    """The network's output for x as a model that has heard silence before x, less
    its output at rest: the engine centres every model's idle output."""
    out = np.empty(len(x))
    with torch.no_grad():
        rest = net(torch.zeros(1, net.prewarm_count + 1)).item()
        for start, end, window in windows(net, x):
            out[start:end] = net(window).squeeze(0).double().numpy()
    return out - rest


def esr(target, prediction):
    """Error-to-signal ratio: error energy over target energy."""
    return float(np.sum((target - prediction) ** 2) / max(np.sum(target ** 2), 1e-30))


def dbfs_rms(x):
    return 20.0 * math.log10(max(math.sqrt(float(np.mean(np.square(x)))), 1e-12))


def loudness(net, fs):
    """Output level (RMS, dBFS) for pink noise at -18 dBFS RMS."""
    rng = np.random.default_rng(1818)
    noise = rng.standard_normal(int(4 * fs))
    for corner in (60.0, 600.0, 6000.0):
        noise = signal.lfilter(*signal.butter(1, corner, fs=fs), noise) + 0.3 * noise
    noise = signal.sosfilt(signal.butter(2, [20.0, 20000.0], "bandpass", fs=fs, output="sos"), noise)
    noise *= 10 ** (LOUDNESS_REFERENCE_DBFS / 20.0) / math.sqrt(np.mean(noise ** 2))
    out = run_network(net, noise)[int(fs):]
    return dbfs_rms(out - np.mean(out))


def gain(net, fs):
    """Small-signal gain in dB for a 1 kHz sine at -40 dBFS RMS."""
    t = np.arange(int(0.5 * fs)) / fs
    level = 10 ** (GAIN_REFERENCE_DBFS / 20.0) * math.sqrt(2.0)
    out = run_network(net, level * np.sin(2 * math.pi * GAIN_REFERENCE_HZ * t))[len(t) // 2:]
    return dbfs_rms(out - np.mean(out)) - GAIN_REFERENCE_DBFS
