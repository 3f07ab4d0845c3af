#!/usr/bin/python3
"""Measures how closely the embedded model files follow their devices (fidelity.py):
THD and the 2nd and 3rd harmonics of sines at 100 Hz, 1 kHz and 3 kHz from -36 to
+3 dBFS, each file through the engine (build/nam-render) at full width and the BUS's
48 kHz file also at its ECO width, against the reference stage at the file's rate;
and the built PRE (build/zarvek-host), NORMAL against HIGH. Records under a label in
resources/models-fidelity.json, from which the model report is regenerated, and
prints the table. `beyond` plays cells between and beyond the measure's (30 Hz to
9 kHz, -48 dBFS to +3, the BUS's to +6) and a signal no training sees
(intermodulation of 60 Hz and 7 kHz), so that a file tuned to the measure is not
judged by it alone.

    tools/models/measure_fidelity.py models --label after
    tools/models/measure_fidelity.py models --label after --only PureOneNormal48.json
    tools/models/measure_fidelity.py beyond --label after   # between and beyond those cells
    tools/models/measure_fidelity.py pre --label after --preamps P1 25
    tools/models/measure_fidelity.py devices   # the devices' cells, for the suite's short forms

Run with the system Python (/usr/bin/python3).
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import aliasing  # noqa: E402
import fidelity  # noqa: E402
import report  # noqa: E402
from measure_aliasing import (BUILD, NO_DISPLAY, RESOURCES, analysed_seconds, read_wav, tone_train,  # noqa: E402
                              write_wav)
from plans import plans  # noqa: E402
from stages import STAGES  # noqa: E402

# Through the PRE: tones of a whole prime number of hertz near each frequency of the
# measure, so that neither the host's rate nor a model's folds any alias onto one of
# their harmonics; one second each after settling (see measure_aliasing.tone_train).
PRE_TONES_HZ = {100.0: 101, 1000.0: 1009, 3000.0: 3001}
PRE_LEVELS_DB = [-36.0, -30.0, -24.0, -18.0, -12.0, -6.0, 0.0]
# NORMAL and HIGH are held to each other at these input levels.
PRE_PAIR_LEVELS_DB = [-24.0, -12.0, -6.0]
PRE_RATE = 48000
# As a user mixes (NORMAL, realtime) and bounces (HIGH, offline) at the defaults.
PRE_QUALITIES = {"NORMAL": [], "HIGH": ["--offline"]}
PRE_JOBS = 2
DEVICES_PATH = os.path.join(os.path.dirname(RESOURCES), "tests", "resources", "data", "device-harmonics.json")


def device_cells(stage, fs, cells):
    """{cell: record} of the reference stage at `fs` (fidelity.Cell)."""
    return {cell.label: cell.read(fidelity.device_period(stage, fs, cell.waveform, cell.period)) for cell in cells}


def model_cells(nam_render, path, fs, channels, workdir, cells):
    """{cell: record} of one submodel through the engine: the cells' signals one after
    another, each read once settled."""
    settle = int(fidelity.SETTLE_SECONDS * fs)
    segments = [(settle // cell.period + 1) * cell.period for cell in cells]
    signal = np.concatenate([cell.waveform(frames) for cell, frames in zip(cells, segments)])
    source, rendered = os.path.join(workdir, "signals-%d.wav" % fs), os.path.join(workdir, "rendered.wav")
    write_wav(source, fs, signal)
    subprocess.run([nam_render, path, source, rendered, "--size", str(fidelity.SUBMODEL_SIZES[channels])],
                   check=True, stdout=subprocess.DEVNULL)
    _, out = read_wav(rendered)
    measured, end = {}, 0
    for cell, frames in zip(cells, segments):
        end += frames
        measured[cell.label] = cell.read(out[end - cell.period:end])
    return measured


def measured_submodels(plan):
    """The widths measured of a file: full, and the BUS's ECO width of its 48 kHz file."""
    return (3, 8) if plan.is_bus and plan.rate == 48000 else (8,)


# The cells each kind of measure plays, at a rate.
MEASURES = {"models": lambda plan: fidelity.sine_cells(plan.rate),
            "beyond": lambda plan: fidelity.beyond_cells(plan.rate, plan.is_bus)}


def measure_models(args):
    """{"device": {stage/rate: cells}, file: {channels: cells}} of the chosen files."""
    measured = {"device": {}}
    with tempfile.TemporaryDirectory() as workdir:
        for plan in plans():
            if args.only and plan.file_name not in args.only:
                continue
            cells = MEASURES[args.what](plan)
            key = device_key(plan)
            if key not in measured["device"]:
                measured["device"][key] = device_cells(STAGES[plan.stage], plan.rate, cells)
            path = os.path.join(args.folder or RESOURCES, plan.folder, plan.file_name)
            measured[plan.file_name] = {str(c): model_cells(args.nam_render, path, plan.rate, c, workdir, cells)
                                        for c in measured_submodels(plan)}
            for channels, cells in measured[plan.file_name].items():
                miss, label = fidelity.worst(cells, lambda cell: fidelity.cell_miss(
                    cells[cell], measured["device"][key][cell], small=channels == "3"))
                print("%-42s %s ch  worst miss %5.1f dB%s" % (
                    plan.file_name, channels, miss, "" if label is None else "  at %s: %s, device %s" % (
                        label, cells[label], measured["device"][key][label])), flush=True)
    return measured


def write_devices(path):
    """Every device's cells at each rate, the measure's and those beside it, as the suite
    reads them: {"Stage rate": {cell: [THD, H2, H3] or [IMD]}}."""
    devices = {}
    for plan in plans():
        key = device_key(plan)
        if key not in devices:
            cells = fidelity.sine_cells(plan.rate) + fidelity.beyond_cells(plan.rate, plan.is_bus)
            devices[key] = device_cells(STAGES[plan.stage], plan.rate, cells)
            print("%-24s %d cells" % (key, len(devices[key])), flush=True)
    with open(path + ".tmp", "w") as f:
        f.write(report.json_text(devices) + "\n")
    os.replace(path + ".tmp", path)


def device_key(plan):
    return "%s %d" % (plan.stage, plan.rate)


def measure_pre_render(args, preamp, quality, level, source, workdir):
    """{cell: [THD, H2, H3]} of one render through the PRE: every tone at one level."""
    rendered = os.path.join(workdir, "%s-%s-%g.wav" % (preamp, quality, level))
    command = [args.host, "render", args.bundle, source, rendered, "--rate", str(PRE_RATE),
               "--param", "Preamp=%s" % preamp] + PRE_QUALITIES[quality]
    result = subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, DISPLAY=NO_DISPLAY))
    if result.returncode != 0:
        raise RuntimeError("%s ended with %d: %s%s" % (" ".join(command), result.returncode, result.stdout,
                                                       result.stderr))
    latency = int(json.loads(result.stdout.strip().splitlines()[-1])["latency"])
    _, out = read_wav(rendered)
    os.remove(rendered)
    seconds = analysed_seconds(out[:, 0], len(PRE_TONES_HZ), PRE_RATE, latency)
    return {fidelity.cell_label(f, level): fidelity.Harmonics(second, tone, PRE_RATE).as_record()
            for (f, tone), second in zip(PRE_TONES_HZ.items(), seconds)}


def measure_pre(args):
    """{preamp: {quality: cells}} through the built PRE."""
    measured = {preamp: {quality: {} for quality in PRE_QUALITIES} for preamp in args.preamps}
    with tempfile.TemporaryDirectory() as workdir:
        sources = {}
        for level in PRE_LEVELS_DB:
            x = tone_train(list(PRE_TONES_HZ.values()), level, PRE_RATE)
            sources[level] = os.path.join(workdir, "tones%+g.wav" % level)
            write_wav(sources[level], PRE_RATE, np.stack([x, x], axis=1))
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(measure_pre_render, args, preamp, quality, level, sources[level], workdir):
                       (preamp, quality) for preamp in args.preamps for quality in PRE_QUALITIES
                       for level in PRE_LEVELS_DB}
            for future in concurrent.futures.as_completed(futures):
                preamp, quality = futures[future]
                measured[preamp][quality].update(future.result())
    for preamp, qualities in measured.items():
        miss, label = fidelity.worst(pre_pair_cells(), lambda cell: fidelity.pair_miss(
            qualities["NORMAL"][cell][0], qualities["HIGH"][cell][0]))
        print("%-4s NORMAL against HIGH: worst miss %5.1f dB%s" % (
            preamp, miss, "" if label is None else "  at %s: %s against %s" % (
                label, qualities["NORMAL"][label], qualities["HIGH"][label])), flush=True)
    return measured


def pre_pair_cells():
    return [fidelity.cell_label(f, level) for f in PRE_TONES_HZ for level in PRE_PAIR_LEVELS_DB]


def store(out_dir, section, label, measured):
    """Merges the measurements into models-fidelity.json under section/label."""
    def merge(data):
        recorded = data.setdefault(section, {}).setdefault(label, {})
        for key, parts in measured.items():
            recorded.setdefault(key, {}).update(parts)
    report.update(out_dir, report.FIDELITY_NAME, merge)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="what", required=True)
    models = sub.add_parser("models", help="the model files through nam-render, against their devices")
    beyond = sub.add_parser("beyond", help="the model files between and beyond the measure's cells, and their "
                                           "intermodulation, against their devices")
    for each in (models, beyond):
        each.add_argument("--folder", help="resources folder holding the files (default: the repository's)")
        each.add_argument("--only", nargs="*", default=[], help="file names to measure (default: all)")
    pre = sub.add_parser("pre", help="the built PRE, NORMAL against HIGH, through zarvek-host")
    pre.add_argument("--preamps", nargs="*", default=aliasing.PRE_PREAMPS, help="choice labels (default: all)")
    pre.add_argument("--jobs", type=int, default=PRE_JOBS, help="renders at a time (default: %(default)s)")
    for each in (models, beyond, pre):
        each.add_argument("--label", required=True, help="name of the measurement, such as before or after")
        each.add_argument("--build", default=BUILD, help="build folder of the tools and the PRE (default: %(default)s)")
        each.add_argument("--out", default=RESOURCES, help="folder of models-fidelity.json (default: %(default)s)")
        each.add_argument("--dry-run", action="store_true", help="print only, record nothing")
    devices = sub.add_parser("devices", help="the reference stages' cells, into the suite's data")
    devices.add_argument("--out", default=DEVICES_PATH, help="default: %(default)s")
    args = parser.parse_args()
    if args.what == "devices":
        write_devices(args.out)
        return
    args.nam_render = os.path.join(args.build, "nam-render")
    args.host = os.path.join(args.build, "zarvek-host")
    args.bundle = os.path.join(args.build, "vst3", "ZARVEK PRE.vst3")
    measured = measure_pre(args) if args.what == "pre" else measure_models(args)
    if not args.dry_run:
        store(args.out, args.what, args.label, measured)


if __name__ == "__main__":
    main()
