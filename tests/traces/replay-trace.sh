#!/usr/bin/env bash
# Replays a recorded trace: prtsim --replay TRACE.pcapng answers, prtutil runs with the arguments of
# TRACE.args (words; @DIR@ is this folder) against it, and its standard output, standard error and exit
# status, with what prtsim reported, must be TRACE.expected.
#
#   replay-trace.sh PRTSIM PRTUTIL FILES_DIR TRACE.pcapng
#
# A new trace: run `prtsim --model MODEL [--fault ...]`, record the command with
# `prtutil --trace NAME.pcapng --model MODEL --port NET,127.0.0.1:PORT ARGS...`, put `--model MODEL ARGS...`
# into NAME.args, and keep what this script prints (with UPDATE=1 it writes NAME.expected).
set -euo pipefail
prtsim=$1 prtutil=$2 files=$3 trace=$4
base=${trace%.pcapng}
dir=$(cd "$(dirname "$trace")" && pwd)
work=$(mktemp -d)
sim=
cleanup() {
    [[ -n $sim ]] && kill "$sim" 2>/dev/null && wait "$sim" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cp -r "$files" "$work/files"

"$prtsim" --replay "$trace" --listen 127.0.0.1:0 >"$work/sim.out" 2>"$work/sim.err" &
sim=$!
for _ in $(seq 100); do
    grep -q '^listening ' "$work/sim.out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^listening 127\.0\.0\.1://p' "$work/sim.out")
[[ -n $port ]] || { echo "prtsim --replay did not start:"; cat "$work/sim.err"; exit 1; }

read -ra args <"$base.args"
args=("${args[@]//@DIR@/$dir}")
status=0
"$prtutil" --files-dir "$work/files" --lang 1033 --port "NET,127.0.0.1:$port" "${args[@]}" \
    >"$work/out" 2>"$work/err" || status=$?
kill "$sim"
wait "$sim" || true
sim=
{
    cat "$work/out"
    echo "--- standard error"
    cat "$work/err"
    echo "--- exit status $status"
    echo "--- prtsim"
    cat "$work/sim.err"
} >"$work/actual"
if [[ ${UPDATE:-} == 1 ]]; then cp "$work/actual" "$base.expected"; fi
diff -u "$base.expected" "$work/actual"
