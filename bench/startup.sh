#!/bin/sh
# Start-up of the desktop program against a bare Qt window: `printer-utility --smoke` and
# `bench_bare_window` both quit right after their first frame. Needs hyperfine (apt-get install hyperfine).
# Runs offscreen unless QT_QPA_PLATFORM says otherwise; the program gets a files folder of its own so
# the run writes nothing beside the build.
#   bench/startup.sh [BUILD_DIR]      (default: build)
set -eu
bin="${1:-build}/bin"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
files="$(mktemp -d)"
trap 'rm -rf "$files"' EXIT
cp "$bin"/files/* "$files"/
rm -f "$files/PrinterList.txt"
hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$files/result.json" \
    "$bin/bench_bare_window" "$bin/printer-utility --files-dir $files --smoke"
python3 - "$files/result.json" <<'PY'
import json, sys
bare, smoke = (r["median"] for r in json.load(open(sys.argv[1]))["results"])
print(f"median: bare window {bare * 1000:.1f} ms, printer-utility --smoke {smoke * 1000:.1f} ms, ratio {smoke / bare:.2f}x")
PY
