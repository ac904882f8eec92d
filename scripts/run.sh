#!/usr/bin/env bash
# Builds the utility and starts it. Extra arguments are passed to printer-utility.
#
# When no printer is configured yet (no files/PrinterList.txt beside the program) and no --files-dir is
# given, the utility opens on a demo: a few virtual printers (prtsim) on loopback and a demo files folder
# (build/demo-files/) whose printer list holds them. The virtual printers stop when the utility exits.
# What they print (test texts, self-tests) is appended to build/demo-files/paper/NAME/paper.txt (NAME: the
# model, KV-PX60-bt for the one on a Bluetooth-like link).
# DEMO=1 forces the demo, DEMO=0 turns it off. The user's own files are never touched.
# DEMO_USB=1 adds a KV-PX40 on the USB port: an emulated USB printer (prtsim --usb, umockdev) that only
# the utility started here sees; its paper is build/demo-files/paper/KV-PX40-usb/paper.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
# Only what the program and its demo need: the tests are built by scripts/test.sh.
cmake --build "$BUILD" --target printer-utility prtsim prtutil
BIN="$BUILD/bin"

demo=${DEMO:-auto}
if [[ $demo == auto ]]; then
    demo=1
    [[ -e "$BIN/files/PrinterList.txt" ]] && demo=0
    for arg in "$@"; do [[ $arg == --files-dir ]] && demo=0; done
fi
if [[ $demo != 1 ]]; then
    exec "$BIN/printer-utility" "$@"
fi

# One virtual printer per command language, each with a different set of function buttons, and the
# KV-VN15 with its text-command Wi-Fi dialog, KV-RK10 for its Wi-Fi dialog with the network scan, KV-RK25
# for its key parameter form and its vector fonts, GB53 for a block parameter form with serial and infrared
# settings, KV-PX45 for the "font_download" font library, JS21R for its RFID dialog and stored files.
# A second KV-PX60 answers over a Bluetooth-like link (20 to 120 ms before every reply), so the forms show
# the waits of a real printer; its notes in the list say so.
# What they receive of font and firmware downloads is kept in build/demo-files/downloads/NAME/.
MODELS=(KV-PX40 KV-VN10 KV-PX60 KV-VN15 KV-RK10 KV-RK25 GB53 KV-PX45 JS21R)
DEMO_DIR="$BUILD/demo-files"
RUN_DIR=$(mktemp -d)
SIM_PIDS=()
cleanup() {
    for pid in "${SIM_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${SIM_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$RUN_DIR"
}
trap cleanup EXIT INT TERM

# The demo folder: the shipped configuration, refreshed on every run, and a list of the virtual printers.
mkdir -p "$DEMO_DIR"
find "$BIN/files" -maxdepth 1 -type f ! -name PrinterList.txt -exec cp -f {} "$DEMO_DIR/" \;
list="$RUN_DIR/PrinterList.txt"
: >"$list"

# start_printer NAME MODEL NOTES [PRTSIM OPTION]...: starts a virtual printer of MODEL whose state, paper
# and downloads are kept under NAME, and lists it with NOTES (the list's name field must be the model).
start_printer() {
    local name=$1 model=$2 notes=$3
    shift 3
    local out="$RUN_DIR/$name.out"
    "$BIN/prtsim" --model "$model" --listen 127.0.0.1:0 --state "$DEMO_DIR/$name.state" \
        --paper "$DEMO_DIR/paper/$name" --downloads "$DEMO_DIR/downloads/$name" "$@" \
        >"$out" 2>"$RUN_DIR/$name.err" &
    SIM_PIDS+=($!)
    local port=""
    for _ in $(seq 50); do
        port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]\+\)$/\1/p' "$out" | head -n1)
        [[ -n $port ]] && break
        sleep 0.1
    done
    if [[ -z $port ]]; then
        echo "run.sh: the virtual printer $name did not start: $(cat "$RUN_DIR/$name.err")" >&2
        exit 1
    fi
    printf '%s|NET|NET,127.0.0.1:%s|%s\r\n' "$model" "$port" "$notes" >>"$list"
    echo "$model, $notes, on 127.0.0.1:$port, paper: $DEMO_DIR/paper/$name/paper.txt"
}
for model in "${MODELS[@]}"; do
    start_printer "$model" "$model" "virtual printer"
done
start_printer KV-PX60-bt KV-PX60 "virtual printer (bt link)" --link bt

# The USB printer is no server: prtsim runs the utility itself with the printer on its emulated bus.
usb=()
if [[ ${DEMO_USB:-0} == 1 ]]; then
    if "$BIN/prtsim" --help | grep -q -- '--usb'; then
        usb=("$BIN/prtsim" --model KV-PX40 --usb --state "$DEMO_DIR/KV-PX40-usb.state"
             --paper "$DEMO_DIR/paper/KV-PX40-usb" --downloads "$DEMO_DIR/downloads/KV-PX40-usb" --)
        printf '%s|USB|USB|%s\r\n' KV-PX40 "virtual printer (USB)" >>"$list"
        echo "KV-PX40, virtual printer (USB), paper: $DEMO_DIR/paper/KV-PX40-usb/paper.txt"
    else
        echo "run.sh: DEMO_USB=1 needs umockdev (scripts/deps.sh installs it); no USB printer" >&2
    fi
fi
mv -f "$list" "$DEMO_DIR/PrinterList.txt"

"${usb[@]}" "$BIN/printer-utility" "$@" --files-dir "$DEMO_DIR"
