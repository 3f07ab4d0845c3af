#!/usr/bin/python3
"""Writes the BUS's console impulse response: a 96 kHz stereo 32-bit float WAV of
4,096 frames with a plain 44-byte header (no other chunks), 32,812 bytes.

The response is the tone of a console's summing path: a little weight in the low
end, a soft lift in the presence range, a gently tilted top and the summing amp's
bandwidth, slightly different per side as two real channels are. It is minimum
phase (its peak is the first sample, so it adds no delay) and each channel's
area is exactly 1, so the convolution keeps the level.

Usage: make_impulse_response.py [output.wav]
"""

import math
import os
import struct
import sys

import numpy as np
from scipy import signal

SAMPLE_RATE = 96000
FRAMES = 4096
FADE_FRAMES = 512
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                              "VuzizaDor", "impulse", "VuzizaDorConsoleImpulse96.wav")

# Per side: (low bump Hz, dB), (presence Hz, dB), (top shelf Hz, dB), summing-amp bandwidth Hz.
CHANNELS = (
    ((68.0, 0.6), (2600.0, 0.25), (14000.0, -0.5), 38000.0),
    ((71.0, 0.55), (2500.0, 0.22), (14500.0, -0.45), 37000.0),
)


def biquad(kind, freq, q, gain_db=0.0):
    """Audio-EQ-cookbook biquad at SAMPLE_RATE as (b, a)."""
    a_gain = 10.0 ** (gain_db / 40.0)
    w0 = 2.0 * math.pi * freq / SAMPLE_RATE
    cw, alpha = math.cos(w0), math.sin(w0) / (2.0 * q)
    if kind == "peak":
        b = [1 + alpha * a_gain, -2 * cw, 1 - alpha * a_gain]
        a = [1 + alpha / a_gain, -2 * cw, 1 - alpha / a_gain]
    elif kind == "highshelf":
        s = 2 * math.sqrt(a_gain) * alpha
        b = [a_gain * ((a_gain + 1) + (a_gain - 1) * cw + s), -2 * a_gain * ((a_gain - 1) + (a_gain + 1) * cw),
             a_gain * ((a_gain + 1) + (a_gain - 1) * cw - s)]
        a = [(a_gain + 1) - (a_gain - 1) * cw + s, 2 * ((a_gain - 1) - (a_gain + 1) * cw),
             (a_gain + 1) - (a_gain - 1) * cw - s]
    else:  # lowpass
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
        a = [1 + alpha, -2 * cw, 1 - alpha]
    return np.array(b) / a[0], np.array(a) / a[0]


def channel_response(low, presence, top, bandwidth):
    h = np.zeros(FRAMES)
    h[0] = 1.0
    for b, a in (biquad("peak", low[0], 0.8, low[1]), biquad("peak", presence[0], 0.6, presence[1]),
                 biquad("highshelf", top[0], 0.707, top[1]), biquad("lowpass", bandwidth, 0.6)):
        h = signal.lfilter(b, a, h)
    h[-FADE_FRAMES:] *= 0.5 * (1.0 + np.cos(np.linspace(0.0, math.pi, FADE_FRAMES)))
    return h / np.sum(h)


def wav_bytes(channels):
    frames = np.stack(channels, axis=1).astype("<f4")  # interleaved
    data = frames.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16,
                         3,  # IEEE float
                         len(channels), SAMPLE_RATE, SAMPLE_RATE * 4 * len(channels), 4 * len(channels), 32,
                         b"data", len(data))
    return header + data


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    content = wav_bytes([channel_response(*c) for c in CHANNELS])
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as f:
        f.write(content)
    print("wrote %s (%d bytes)" % (os.path.abspath(output), len(content)))


if __name__ == "__main__":
    main()
