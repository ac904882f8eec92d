#!/usr/bin/env bash
# Fails when a C++ source does not follow .clang-format (hand-aligned tables sit between
# "clang-format off" and "clang-format on"). `cmake --build build --target format` fixes the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format check: clang-format is not installed"; exit 1; }
find src cli sim tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror
echo "format check: every source follows .clang-format"
