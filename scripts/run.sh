#!/usr/bin/env bash
# Builds the utility and starts it. Extra arguments are passed to printer-utility.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD"
exec "$BUILD/bin/printer-utility" "$@"
