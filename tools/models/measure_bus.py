#!/usr/bin/python3
"""Measures the BUS transformer through the built BUS (build/zarvek-host) at a
48 kHz host, at each real-time quality, and records it under a label (such as
"before" or "after") in resources/models-bus.json, from which the model report is
regenerated:

- distortion: THD of a 1 kHz sine at -36, -24, -12 and -6 dBFS;
- response: the gain of sines at -24 dBFS from 20 Hz to 20 kHz relative to 1 kHz;
- DC: the output's mean for a 1 kHz sine at -12 and 0 dBFS.

Every stage but the transformer is set transparent (drive, load and glue at 0,
alive and sweet off); a row with Iron at 0 shows what the rest of the chain adds.

    tools/models/measure_bus.py --label after

Run with the system Python (/usr/bin/python3).
"""

import argparse
import json
import math
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import aliasing  # noqa: E402
import report  # noqa: E402
from measure_aliasing import BUILD, RESOURCES, read_wav, write_wav  # noqa: E402

RATE = 48000
PERIOD = aliasing.MEASURE_PERIODS[RATE]
# Long enough for the model bank's start, the smoothers and the 3 Hz corners to settle.
TONE_SECONDS = 1.0
QUALITIES = ["ECO", "NORMAL", "HIGH"]
TRANSPARENT = ["Bus Drive=0", "Console Load=0", "Glue=0", "Alive=Off", "Sweet=Off", "Console Breathe=OFF"]
IRON_SETTINGS = {"Iron 100 %": ["Iron=100"], "Iron 0": ["Iron=0"]}
THD_LEVELS = [-36.0, -24.0, -12.0, -6.0]
RESPONSE_LEVEL = -24.0
RESPONSE_REFERENCE = 1000.0
RESPONSE_FREQUENCIES = [RESPONSE_REFERENCE, 20.0, 50.0, 100.0, 5000.0, 10000.0, 15000.0, 18000.0, 20000.0]
DC_LEVELS = [-12.0, 0.0]
THD_FREQUENCY = 1000.0


def tones():
    """(cycles, peak dB, purpose) of every tone, in the order they are played."""
    out = [(aliasing.cycles_for(THD_FREQUENCY, RATE, PERIOD), level, "thd") for level in THD_LEVELS]
    out += [(aliasing.cycles_for(f, RATE, PERIOD), RESPONSE_LEVEL, "response") for f in RESPONSE_FREQUENCIES]
    out += [(aliasing.cycles_for(THD_FREQUENCY, RATE, PERIOD), level, "dc") for level in DC_LEVELS]
    return out


def thd_db(one_period, cycles):
    """Harmonics 2 and up (below 20 kHz) over the fundamental, in dB."""
    power = np.abs(np.fft.rfft(one_period)) ** 2
    harmonics = [h * cycles for h in range(2, PERIOD // (2 * cycles) + 1)
                 if h * cycles * RATE / PERIOD <= aliasing.AUDIBLE_BAND[1]]
    return 10.0 * math.log10(max(float(np.sum(power[harmonics])), 1e-30) / power[cycles])


def gain_db(one_period, cycles, peak_db):
    amplitude = 2.0 * np.abs(np.fft.rfft(one_period)[cycles]) / len(one_period)
    return 20.0 * math.log10(max(amplitude, 1e-30)) - peak_db


def analyse(out, latency, tone_frames):
    """The record of one rendering (left channel)."""
    record = {"thd_db": {}, "response_db": {}, "dc": {}}
    reference = None
    for index, (k, level, purpose) in enumerate(tones()):
        end = (index + 1) * tone_frames + latency
        one = out[end - PERIOD:end, 0]
        label = aliasing.level_label(level)
        if purpose == "thd":
            record["thd_db"][label] = round(thd_db(one, k), 2)
        elif purpose == "response":
            gain = gain_db(one, k, level)
            reference = gain if reference is None else reference
            record["response_db"]["%.0f Hz" % (k * RATE / PERIOD)] = round(gain - reference, 2)
        else:
            record["dc"][label] = float("%.3g" % np.mean(one))
    return record


def measure(args):
    tone_frames = int(TONE_SECONDS * RATE)
    signal = np.concatenate([aliasing.sine(k, PERIOD, level, frames=tone_frames) for k, level, _ in tones()]
                            + [np.zeros(tone_frames)])
    measured = {}
    with tempfile.TemporaryDirectory() as workdir:
        source, rendered = os.path.join(workdir, "tones.wav"), os.path.join(workdir, "rendered.wav")
        write_wav(source, RATE, np.stack([signal, signal], axis=1))
        for quality in QUALITIES:
            for iron, iron_params in IRON_SETTINGS.items():
                command = [args.host, "render", args.bundle, source, rendered, "--rate", str(RATE),
                           "--param", "Realtime Quality=%s" % quality]
                for param in TRANSPARENT + iron_params:
                    command += ["--param", param]
                result = subprocess.run(command, check=True, capture_output=True, text=True)
                latency = int(json.loads(result.stdout.strip().splitlines()[-1])["latency"])
                _, out = read_wav(rendered)
                record = analyse(out, latency, tone_frames)
                measured.setdefault(quality, {})[iron] = record
                print("%-6s %-10s THD %s  response %s  DC %s" % (
                    quality, iron, record["thd_db"], record["response_db"], record["dc"]), flush=True)
    return measured


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--label", required=True, choices=report.BUS_LABELS, help="name of the measurement")
    parser.add_argument("--host", default=os.path.join(BUILD, "zarvek-host"))
    parser.add_argument("--bundle", default=os.path.join(BUILD, "vst3", "ZARVEK BUS.vst3"))
    parser.add_argument("--out", default=RESOURCES, help="folder of models-bus.json (default: %(default)s)")
    parser.add_argument("--dry-run", action="store_true", help="print only, record nothing")
    args = parser.parse_args()
    measured = measure(args)
    if not args.dry_run:
        report.update(args.out, report.BUS_NAME, lambda data: data.update({args.label: measured}))


if __name__ == "__main__":
    main()
