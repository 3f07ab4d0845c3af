#!/usr/bin/python3
"""Measures the aliasing of the embedded model files through the engine itself
(build/nam-render), or of the built PRE through a host (build/zarvek-host), and
records it under a label (such as "before" or "after") in
resources/models-aliasing.json, from which the model report is regenerated.

    tools/models/measure_aliasing.py models --label after
    tools/models/measure_aliasing.py models --label before --folder OLD_RESOURCES
    tools/models/measure_aliasing.py pre --label after

Run with the system Python (/usr/bin/python3).
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import aliasing  # noqa: E402
import report  # noqa: E402
from plans import plans  # noqa: E402

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
RESOURCES = os.path.join(REPO, "resources")
BUILD = os.path.join(REPO, "build")

# Longer than the receptive field of either rate (6346 and 12648 frames), so the
# analysed period is the model's steady response.
SETTLE_SECONDS = 0.2
SUBMODEL_SIZES = {3: 0.0, 8: 1.0}

# Long enough for the PRE's model fade-in, smoothers and level detectors to settle.
PRE_TONE_SECONDS = 1.5
# The analysed period ends this many frames before its tone leaves the PRE, more
# than the PRE's latency, so that it never reaches the next tone.
PRE_GUARD_FRAMES = 2048


def write_wav(path, fs, x):
    wavfile.write(path, fs, np.asarray(x, dtype=np.float32))


def read_wav(path):
    fs, data = wavfile.read(path)
    return fs, np.asarray(data, dtype=np.float64)


def measure_model(nam_render, model_path, fs, levels, channels, workdir):
    """The Summary of one submodel of a model file, run through nam-render."""
    period = aliasing.MEASURE_PERIODS[fs]
    settle = int(SETTLE_SECONDS * fs)
    points = aliasing.test_points(fs, period, levels)
    segment = settle + period
    signal = np.concatenate([aliasing.sine(k, period, level, frames=segment) for k, level in points])
    source = os.path.join(workdir, "sines-%d.wav" % fs)
    rendered = os.path.join(workdir, "rendered.wav")
    write_wav(source, fs, signal)
    subprocess.run([nam_render, model_path, source, rendered, "--size", str(SUBMODEL_SIZES[channels])],
                   check=True, stdout=subprocess.DEVNULL)
    _, out = read_wav(rendered)
    results = []
    for index, (k, level) in enumerate(points):
        end = (index + 1) * segment
        analysis = aliasing.Analysis(out[end - period:end], k, fs)
        results.append((analysis.fundamental_hz, aliasing.level_label(level), analysis))
    return aliasing.Summary(results)


def measure_models(args):
    folder = args.folder or RESOURCES
    measured = {}
    with tempfile.TemporaryDirectory() as workdir:
        for plan in plans():
            if args.only and plan.file_name not in args.only:
                continue
            path = os.path.join(folder, plan.folder, plan.file_name)
            entry = {}
            for channels in (3, 8):
                summary = measure_model(args.nam_render, path, plan.rate, aliasing.levels_for(plan.is_bus), channels,
                                        workdir)
                entry[str(channels)] = summary.as_record()
                spur, frequency, spur_hz, label = summary.worst()
                print("%-40s %d ch  aliasing %7.2f dB  worst spur %7.2f dBc (%.0f Hz at %s -> %.0f Hz)"
                      % (plan.file_name, channels, summary.ratio_db, spur, frequency, label, spur_hz or 0.0),
                      flush=True)
            measured[plan.file_name] = entry
    return measured


def measure_pre(args):
    """Worst audible spur of each preamp in each cell (tone, level, Input, host rate
    and quality), left channel."""
    measured = {}
    with tempfile.TemporaryDirectory() as workdir:
        rendered = os.path.join(workdir, "rendered.wav")
        sources, cycles = {}, {}
        for rate in aliasing.PRE_HOST_RATES:
            period = aliasing.MEASURE_PERIODS[rate]
            tone_frames = int(PRE_TONE_SECONDS * rate)
            cycles[rate] = [aliasing.cycles_for(f, rate, period) for f in aliasing.PRE_FREQUENCIES]
            for level in aliasing.PRE_TONE_LEVELS:
                tones = np.concatenate([aliasing.sine(k, period, level, frames=tone_frames) for k in cycles[rate]])
                sources[rate, level] = os.path.join(workdir, "tones%+g-%d.wav" % (level, rate))
                write_wav(sources[rate, level], rate, np.stack([tones, tones], axis=1))
        for preamp in args.preamps or aliasing.PRE_PREAMPS:
            entry = {}
            for render, (_, level, rate, host_args) in aliasing.pre_renders().items():
                command = [args.host, "render", args.bundle, sources[rate, level], rendered, "--rate", str(rate),
                           "--param", "Preamp=%s" % preamp] + host_args
                result = subprocess.run(command, check=True, capture_output=True, text=True)
                latency = int(json.loads(result.stdout.strip().splitlines()[-1])["latency"])
                _, out = read_wav(rendered)
                period = aliasing.MEASURE_PERIODS[rate]
                tone_frames = int(PRE_TONE_SECONDS * rate)
                for index, (frequency, k) in enumerate(zip(aliasing.PRE_FREQUENCIES, cycles[rate])):
                    end = (index + 1) * tone_frames + latency - PRE_GUARD_FRAMES
                    spur = aliasing.Analysis(out[end - period:end, 0], k, rate).worst_spur_db
                    cell = aliasing.pre_cell(render, frequency)
                    entry[cell] = round(spur, 2)
                    print("%-4s %-36s worst spur %7.2f dBc" % (preamp, cell, spur), flush=True)
            measured[preamp] = entry
    return measured


def store(out_dir, section, label, measured):
    """Merges the measurements into models-aliasing.json under section/label."""
    report.update(out_dir, report.ALIASING_NAME,
                  lambda data: data.setdefault(section, {}).setdefault(label, {}).update(measured))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    models = sub.add_parser("models", help="the model files, through nam-render")
    models.add_argument("--folder", help="resources folder holding the files (default: the repository's)")
    models.add_argument("--only", nargs="*", default=[], help="file names to measure (default: all)")
    models.add_argument("--nam-render", default=os.path.join(BUILD, "nam-render"))
    pre = sub.add_parser("pre", help="the built PRE at 44.1 and 48 kHz hosts, through zarvek-host")
    pre.add_argument("--preamps", nargs="*", default=[], help="choice labels of the preamps (default: all)")
    pre.add_argument("--host", default=os.path.join(BUILD, "zarvek-host"))
    pre.add_argument("--bundle", default=os.path.join(BUILD, "vst3", "ZARVEK PRE.vst3"))
    for each in (models, pre):
        each.add_argument("--label", required=True, help="name of the measurement, such as before or after")
        each.add_argument("--out", default=RESOURCES, help="folder of models-aliasing.json (default: %(default)s)")
        each.add_argument("--dry-run", action="store_true", help="print only, record nothing")
    args = parser.parse_args()

    measured = measure_models(args) if args.what == "models" else measure_pre(args)
    if not args.dry_run:
        store(args.out, args.what, args.label, measured)


if __name__ == "__main__":
    main()
