#!/usr/bin/python3
"""Measures the aliasing of the embedded model files through the engine itself
(build/nam-render), or of the built PRE through a host (build/zarvek-host) cell by
cell, and records it under a label (such as "before" or "after") in
resources/models-aliasing.json, from which the model report is regenerated.

    tools/models/measure_aliasing.py models --label after
    tools/models/measure_aliasing.py models --label before --folder OLD_RESOURCES
    tools/models/measure_aliasing.py pre-dense --label after        # every cell, 35 to 45 minutes
    tools/models/measure_aliasing.py pre-dense --label after --preamps P1 --qualities HIGH --rates 44100

Run with the system Python (/usr/bin/python3).
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import time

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

# Through the PRE each tone settles for this long before its analysed second: from
# the tone before, its model's fade-in, smoothers, level detectors and alive envelopes
# come within 0.005 dB of their end in 0.3 s.
PRE_SETTLE_SECONDS = 0.5
# From rest they take longer (the level still moves by 1e-3 after 0.5 s, by 5e-8 after
# 1.5 s), so the first tone plays this much longer.
PRE_LEAD_IN_SECONDS = 1.0
# After the analysed second, before the next tone: the PRE's linear-phase filters ring
# ahead of the next tone's onset by half their length.
PRE_GUARD_SECONDS = 0.05
# Renders at a time: the machine is shared with training and builds.
PRE_JOBS = 2
# A render needs no display, but without DISPLAY the host's framework opens :0 where a
# server listens, and the render dies when that server (another test's) goes away.
# A name without a display number opens none.
NO_DISPLAY = "none"
# Both measures read a lone component on its bin alike, to rounding. Far below every
# aim, the independent window sums the bins of neighbouring faint components into
# one reading: no spur there to miss.
INDEPENDENT_TOLERANCE_DB = 0.01
INDEPENDENT_FLOOR_DB = -90.0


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


def pre_renders(args):
    """(preamp, quality, level, Input, host rate) of every render of the chosen grid,
    preamp by preamp; each render plays every tone of its cells in turn."""
    return [(preamp, quality, level, input_db, rate)
            for preamp in args.preamps for quality in args.qualities for level in args.levels
            for input_db in args.inputs for rate in args.rates]


def tone_train(tones_hz, level, fs):
    """The tones one after another, each settling (the first for longer, from rest),
    then the analysed second, then a guard."""
    frames = int(round((PRE_SETTLE_SECONDS + 1.0 + PRE_GUARD_SECONDS) * fs))
    lead_in = int(round(PRE_LEAD_IN_SECONDS * fs))
    lengths = [lead_in + frames] + [frames] * (len(tones_hz) - 1)
    # Each tone's phase from the start of its own stretch: a whole number of hertz is
    # steady within it whatever came before.
    return np.concatenate([10.0 ** (level / 20.0) * np.sin(2.0 * np.pi * f * np.arange(n) / fs)
                           for f, n in zip(tones_hz, lengths)])


def analysed_seconds(out, count, fs, latency):
    """The analysed second of each of `count` tones in a render's output."""
    frames = int(round((PRE_SETTLE_SECONDS + 1.0 + PRE_GUARD_SECONDS) * fs))
    start = latency + int(round(PRE_LEAD_IN_SECONDS * fs)) + int(round(PRE_SETTLE_SECONDS * fs))
    return [out[start + i * frames:start + i * frames + fs] for i in range(count)]


def measure_render(args, render, source, workdir):
    """One render's cells, {label: [worst spur dBc, spur Hz, tone Hz, tone dBFS]} over each cell's
    tones, and the tones at which the independent measure reads a louder spur than
    ours, [(label, tone Hz, ours, theirs, their spur Hz)], left channel."""
    preamp, quality, level, input_db, rate = render
    rendered = os.path.join(workdir, "%s-%s-%g-%d-%d.wav" % (preamp, quality.replace(" ", "-"), level, input_db, rate))
    command = [args.host, "render", args.bundle, source, rendered, "--rate", str(rate),
               "--param", "Preamp=%s" % preamp, "--param", "Input=%d" % input_db] + aliasing.PRE_QUALITIES[quality]
    result = subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, DISPLAY=NO_DISPLAY))
    if result.returncode != 0:
        raise RuntimeError("%s ended with %d: %s%s" % (" ".join(command), result.returncode, result.stdout, result.stderr))
    latency = int(json.loads(result.stdout.strip().splitlines()[-1])["latency"])
    _, out = read_wav(rendered)
    os.remove(rendered)
    tones = [(khz, tone) for khz in args.tones for tone in aliasing.cell_tones(khz)]
    cells, louder = {}, []
    for (khz, tone), second in zip(tones, analysed_seconds(out[:, 0], len(tones), rate, latency)):
        label = aliasing.cell_label(quality, khz, level, input_db, rate)
        ours = aliasing.SecondAnalysis(second, tone, rate)
        if label not in cells or ours.worst_spur_db > cells[label][0]:
            cells[label] = [round(ours.worst_spur_db, 2), ours.worst_spur_hz, tone, round(ours.tone_dbfs, 2)]
        theirs, theirs_hz = aliasing.independent_worst_spur(second, tone, rate)
        if theirs > max(ours.worst_spur_db + INDEPENDENT_TOLERANCE_DB, INDEPENDENT_FLOOR_DB):
            louder.append((label, tone, ours.worst_spur_db, theirs, theirs_hz))
    return cells, louder


def measure_pre(args, record):
    """Worst audible spur of each preamp in each cell of the chosen grid (tone, level,
    Input, host rate and quality), `args.jobs` renders at a time; each preamp is handed
    to `record` once its renders are done. Every tone is also read by the independent
    measure; the tones where it reads a louder spur than ours are printed."""
    started = time.time()
    renders = pre_renders(args)
    left = {preamp: sum(1 for render in renders if render[0] == preamp) for preamp in args.preamps}
    measured = {preamp: {} for preamp in args.preamps}
    louder = []
    with tempfile.TemporaryDirectory() as workdir:
        tones = [tone for khz in args.tones for tone in aliasing.cell_tones(khz)]
        sources = {}
        for rate in args.rates:
            for level in args.levels:
                x = tone_train(tones, level, rate)
                sources[rate, level] = os.path.join(workdir, "tones%+g-%d.wav" % (level, rate))
                write_wav(sources[rate, level], rate, np.stack([x, x], axis=1))
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(measure_render, args, render, sources[render[4], render[2]], workdir): render
                       for render in renders}
            for future in concurrent.futures.as_completed(futures):
                preamp = futures[future][0]
                cells, render_louder = future.result()
                for label, (spur, spur_hz, tone, tone_dbfs) in cells.items():
                    print("%-4s %-42s worst spur %7.2f dBc at %5d Hz (tone %d Hz at %.1f dBFS)"
                          % (preamp, label, spur, spur_hz, tone, tone_dbfs), flush=True)
                measured[preamp].update(cells)
                for label, tone, ours, theirs, theirs_hz in render_louder:
                    print("independent reads louder: %s %s, tone %d Hz: %.2f dBc at %.0f Hz, ours %.2f dBc"
                          % (preamp, label, tone, theirs, theirs_hz, ours), flush=True)
                louder += render_louder
                left[preamp] -= 1
                if left[preamp] == 0:
                    record(preamp, measured[preamp])
    print("%d renders, %d cells in %.0f s; the independent measure read a louder spur at %d tones"
          % (len(renders), sum(len(cells) for cells in measured.values()), time.time() - started, len(louder)),
          flush=True)
    return measured


def store(out_dir, section, label, measured):
    """Merges the measurements into models-aliasing.json under section/label: each
    entry's parts (a file's submodels, a preamp's cells) replace those measured before,
    the others stay."""
    def merge(data):
        recorded = data.setdefault(section, {}).setdefault(label, {})
        for key, parts in measured.items():
            recorded.setdefault(key, {}).update(parts)
    report.update(out_dir, report.ALIASING_NAME, merge)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    models = sub.add_parser("models", help="the model files, through nam-render")
    models.add_argument("--folder", help="resources folder holding the files (default: the repository's)")
    models.add_argument("--only", nargs="*", default=[], help="file names to measure (default: all)")
    pre = sub.add_parser(report.DENSE_SECTION, help="the built PRE cell by cell, through zarvek-host (default: the "
                                                  "whole grid; the options choose part of it)")
    pre.add_argument("--preamps", nargs="*", default=aliasing.PRE_PREAMPS, help="choice labels (default: all)")
    pre.add_argument("--qualities", nargs="*", default=list(aliasing.PRE_QUALITIES), choices=aliasing.PRE_QUALITIES,
                     help="default: all")
    pre.add_argument("--tones", nargs="*", type=float, default=aliasing.PRE_TONES_KHZ, help="kHz (default: 4 to 20)")
    pre.add_argument("--levels", nargs="*", type=float, default=aliasing.PRE_TONE_LEVELS,
                     help="peak dBFS (default: %(default)s)")
    pre.add_argument("--inputs", nargs="*", type=int, default=aliasing.PRE_INPUTS, help="dB (default: %(default)s)")
    pre.add_argument("--rates", nargs="*", type=int, default=aliasing.PRE_HOST_RATES,
                     help="host rates (default: %(default)s)")
    pre.add_argument("--jobs", type=int, default=PRE_JOBS, help="renders at a time (default: %(default)s)")
    models.add_argument("--label", required=True, choices=report.MODEL_LABELS, help="name of the measurement")
    pre.add_argument("--label", required=True, help="name of the measurement, such as before or after round 25")
    for each in (models, pre):
        each.add_argument("--build", default=BUILD, help="build folder of the tools and the PRE (default: %(default)s)")
        each.add_argument("--out", default=RESOURCES, help="folder of models-aliasing.json (default: %(default)s)")
        each.add_argument("--dry-run", action="store_true", help="print only, record nothing")
    args = parser.parse_args()
    args.nam_render = os.path.join(args.build, "nam-render")
    args.host = os.path.join(args.build, "zarvek-host")
    args.bundle = os.path.join(args.build, "vst3", "ZARVEK PRE.vst3")

    def record(key, parts):
        if not args.dry_run:
            store(args.out, args.what, args.label, {key: parts})

    if args.what == "models":
        for file_name, entry in measure_models(args).items():
            record(file_name, entry)
    else:
        measure_pre(args, record)


if __name__ == "__main__":
    main()
