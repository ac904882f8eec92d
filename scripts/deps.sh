#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs (as root), or prints the one line to run.
# Usage: scripts/deps.sh [gui]   — "gui" adds the virtual display and CJK fonts for screenshots.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-serialport-dev libusb-1.0-0-dev
      libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-noto-cjk clang-format
      dpkg-dev file help2man qt6-translations-l10n umockdev libumockdev-dev tshark
      appstream desktop-file-utils lintian ansible-core)
if [[ "${1:-}" == "gui" ]]; then PKGS+=(xvfb xauth); fi

missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
fi
