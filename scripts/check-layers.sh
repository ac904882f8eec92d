#!/usr/bin/env bash
# Fails when a source includes a header of a layer above its own, or sits in a folder of another layer.
#
# A file's layer is the library whose source list in src/*/CMakeLists.txt names it; the layers, lowest
# first, are prt_base, prt_catalogue, prt_device, prt_app, prt_forms. Its folder must say the same:
# src/base, src/lang and src/diag hold prt_base, src/catalogue prt_catalogue, src/device prt_device, the
# function folders (app, main, params, wireless, downloads, tools) prt_app, and every ui/ folder prt_forms. The virtual printer (sim/) may see
# the layers up to prt_device, prtutil (cli/) those up to prt_app. A header no list names is reported
# too, so a new file cannot slip past the check. Core layers must not include Qt Widgets headers.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A rank=([prt_base]=0 [prt_catalogue]=1 [prt_device]=2 [prt_app]=3 [prt_forms]=4)
declare -A layerOf

# Map "folder/File.ext" to its library from the target_sources blocks of each folder's CMakeLists.txt.
for list in src/*/CMakeLists.txt; do
    dir=$(basename "$(dirname "$list")")
    while read -r lib file; do
        layerOf["$dir/$file"]=$lib
    done < <(awk '
        /target_sources\(/ { lib = $0; sub(/.*target_sources\(/, "", lib); sub(/[^a-z_].*/, "", lib); inside = 1 }
        inside {
            line = $0; sub(/#.*/, "", line); sub(/.*PRIVATE/, "", line); sub(/.*PUBLIC/, "", line)
            n = split(line, words, /[ \t)]+/)
            for (i = 1; i <= n; i++) if (words[i] ~ /\.(cpp|h)$/) print lib, words[i]
            if ($0 ~ /\)/) inside = 0
        }' "$list")
done

failures=0
report() { echo "layer check: $1"; failures=$((failures + 1)); }

check_file() { # file, the highest rank it may include, its own description
    local file=$1 allowed=$2 who=$3 inc target
    while IFS= read -r inc; do
        [[ -f "src/$inc" ]] || continue # a header of the file's own folder (sim/, cli/) or generated
        target=${layerOf[$inc]:-}
        if [[ -z "$target" ]]; then
            report "$file includes $inc, which no library's source list names"
        elif ((rank[$target] > allowed)); then
            report "$file ($who) includes $inc ($target, a layer above)"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    if ((allowed < rank[prt_forms])) &&
        grep -qE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(QtWidgets|QWidget|QDialog|QMessageBox|QApplication|QMainWindow)' "$file"; then
        report "$file ($who) includes a Qt Widgets header"
    fi
}

folder_layer() { # "folder/.../File.ext" -> the library its folder stands for
    case $1 in
    */ui/*) echo prt_forms ;;
    base/* | lang/* | diag/*) echo prt_base ;;
    catalogue/*) echo prt_catalogue ;;
    device/*) echo prt_device ;;
    *) echo prt_app ;;
    esac
}

for key in "${!layerOf[@]}"; do
    lib=${layerOf[$key]}
    check_file "src/$key" "${rank[$lib]}" "$lib"
    expected=$(folder_layer "$key")
    [[ "$lib" == "$expected" ]] || report "src/$key is in $lib, but its folder holds $expected"
done
while IFS= read -r f; do check_file "$f" "${rank[prt_device]}" "prt_sim"; done < <(ls sim/*.cpp sim/*.h)
while IFS= read -r f; do check_file "$f" "${rank[prt_app]}" "prtutil"; done < <(ls cli/*.cpp cli/*.h)

# Every source below src/ belongs to a library (the programs' entry points, the companion library and the
# picture decoder module excepted).
while IFS= read -r f; do
    key=${f#src/}
    [[ -n "${layerOf[$key]:-}" || "$key" == app/main.cpp || "$key" == dfutool/main.cpp || "$key" == companion/* || "$key" == imaging/* ]] ||
        report "$f is in no library's source list"
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

if ((failures > 0)); then
    echo "layer check: $failures problem(s)"
    exit 1
fi
echo "layer check: every include points down or across"
