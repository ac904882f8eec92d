#!/usr/bin/env python3
"""Start-up of the desktop program against a bare Qt window.

`printer-utility --smoke` and `bench_bare_window` both quit right after their first frame. The two run in
turns (so a change in the machine's load touches both alike); the medians of wall time and of processor
time (user + system) are printed with their ratios. Runs offscreen unless QT_QPA_PLATFORM says otherwise;
the program gets a files folder of its own, so nothing is written beside the build.

    bench/startup.py [BUILD_DIR [RUNS]] [--also NAME=BIN_DIR ...]      (default: build, 41 runs)

--also puts a second pair into the same turns: bench_bare_window and printer-utility of BIN_DIR (which
holds files/ and PrtDll/ like the build's bin/), e.g. the same build linked without -Wl,-z,now, so builds
are compared under the same load.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

args = sys.argv[1:]
also = {}
while "--also" in args:
    at = args.index("--also")
    name, _, path = args[at + 1].partition("=")
    also[name] = path
    del args[at : at + 2]
build = args[0] if len(args) > 0 else "build"
runs = int(args[1]) if len(args) > 1 else 41
bin_dir = os.path.join(build, "bin")
pairs = {"": bin_dir, **{f" [{name}]": path for name, path in also.items()}}
env = dict(os.environ, QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))


def timed(argv):
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} exited with {proc.returncode}")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


with tempfile.TemporaryDirectory() as files:
    shipped = os.path.join(bin_dir, "files")
    for name in os.listdir(shipped):
        if name != "PrinterList.txt":
            shutil.copy(os.path.join(shipped, name), files)
    commands = {}
    for tag, directory in pairs.items():
        commands["bare window" + tag] = [os.path.join(directory, "bench_bare_window")]
        commands["printer-utility --smoke" + tag] = [
            os.path.join(directory, "printer-utility"), "--files-dir", files, "--smoke"]
    results = {name: [] for name in commands}
    for _ in range(3):  # warm-up
        for argv in commands.values():
            timed(argv)
    for _ in range(runs):
        for name, argv in commands.items():
            results[name].append(timed(argv))

medians = {}
for name, samples in results.items():
    wall = statistics.median(s[0] for s in samples)
    cpu = statistics.median(s[1] for s in samples)
    medians[name] = (wall, cpu)
    print(f"{name:36} wall {wall:6.1f} ms   cpu {cpu:6.1f} ms")
for tag in pairs:
    bare_wall, bare_cpu = medians["bare window" + tag]
    smoke_wall, smoke_cpu = medians["printer-utility --smoke" + tag]
    label = f"ratio (smoke / bare){tag}"
    print(f"{label:36} wall {smoke_wall / bare_wall:6.2f}x    cpu {smoke_cpu / bare_cpu:6.2f}x")
