#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it without root: the expected paths are in
# it, and extracted into a temporary root the programs run from there and find their data and the
# companion library; the programs are stripped, with their debug information in the dbgsym package. The
# desktop entry and the metainfo are validated and lintian runs when installed: its errors and warnings
# fail the check, and so do its hardening remarks on a hardened release build.
# Usage: scripts/check-package.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "${1:?usage: check-package.sh BUILD_DIR}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "check-package: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
DEB=$(ls "$WORK"/out/printer-utility_*_*.deb 2>/dev/null | head -n1)
[[ -n "$DEB" ]] || fail "no printer-utility_<version>_<arch>.deb"
# The application id names the desktop entry and the metainfo (PRT_APP_ID of the build).
APP_ID=$(sed -n 's/^PRT_APP_ID:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
[[ -n "$APP_ID" ]] || fail "no PRT_APP_ID in $BUILD/CMakeCache.txt"
TRIPLET=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)

CONTENTS=$(dpkg-deb --contents "$DEB" | awk '{print $NF}')
for path in ./usr/bin/printer-utility ./usr/bin/prtutil ./usr/bin/prtsim ./usr/libexec/printer-utility/printer-dfu \
    "./usr/lib/$TRIPLET/printer-utility/libPrtCommandsDll.so" \
    "./usr/lib/$TRIPLET/printer-utility/libprt-image-decoder.so" \
    ./usr/share/printer-utility/files/Option.ini ./usr/share/printer-utility/files/CompanyPrinterList_Mobile.txt \
    ./usr/share/printer-utility/files/UtilityForMobileLanguage.ini ./usr/share/printer-utility/icons/icon.ico \
    "./usr/share/applications/$APP_ID.desktop" "./usr/share/metainfo/$APP_ID.metainfo.xml" \
    ./usr/share/icons/hicolor/64x64/apps/printer-utility.png ./usr/lib/udev/rules.d/70-printer-utility.rules \
    ./usr/share/man/man1/printer-utility.1.gz ./usr/share/man/man1/prtutil.1.gz ./usr/share/man/man1/prtsim.1.gz \
    ./usr/share/bash-completion/completions/prtutil ./usr/share/bash-completion/completions/prtsim \
    ./usr/share/doc/printer-utility/copyright ./usr/share/doc/printer-utility/changelog.gz; do
    grep -qxF "$path" <<<"$CONTENTS" || fail "missing in the package: $path"
done
DEPENDS=$(dpkg-deb --field "$DEB" Depends)
grep -q "libqt6widgets6" <<<"$DEPENDS" || fail "Depends lacks the Qt libraries: $DEPENDS"

ROOT="$WORK/root"
dpkg-deb -x "$DEB" "$ROOT"
# A home of its own: the per-user files folder is made there from the installed defaults.
export HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
unset XDG_DATA_HOME
mkdir -p "$HOME"
"$ROOT/usr/bin/prtutil" --help | grep -q "discover" || fail "prtutil --help"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$ROOT/usr/bin/printer-utility" --help | grep -q -- "--files-dir" ||
    fail "printer-utility --help without a display"
# The man pages hold the programs' help only (no messages from standard error, no characters lost to the
# locale); prtutil's page also describes its commands and has the hand-kept sections.
MAN="$ROOT/usr/share/man/man1"
if zcat "$MAN"/printer-utility.1.gz "$MAN"/prtutil.1.gz "$MAN"/prtsim.1.gz | grep -n "QStandardPaths\|?\{3\}" >&2; then
    fail "a man page holds a stray message or lost characters"
fi
for section in COMMANDS "EXIT STATUS" FILES ENVIRONMENT EXAMPLES "SEE ALSO"; do
    zcat "$MAN/prtutil.1.gz" | grep -q "^\.SH \"\?$section\"\?\$" || fail "man prtutil lacks $section"
done
"$ROOT/usr/libexec/printer-utility/printer-dfu" --help | grep -q -- "--device" || fail "printer-dfu --help"
"$ROOT/usr/bin/prtutil" printers list >"$WORK/list.txt" 2>&1 || { cat "$WORK/list.txt" >&2; fail "prtutil printers list"; }
# Pictures are decoded by the installed module, loaded when the first one is read.
printf 'P1\n8 2\n1 0 1 0 1 0 1 0\n0 1 0 1 0 1 0 1\n' >"$WORK/dots.pbm"
"$ROOT/usr/bin/prtutil" --model KV-PX40 --port NET,127.0.0.1:1 image check "$WORK/dots.pbm" >"$WORK/check.txt" 2>&1 ||
    { cat "$WORK/check.txt" >&2; fail "prtutil image check (the picture decoder module)"; }
USER_FILES="$HOME/.local/share/printer-utility/files"
cmp -s "$USER_FILES/Option.ini" "$ROOT/usr/share/printer-utility/files/Option.ini" ||
    fail "the per-user files folder was not made from the installed defaults"
LD_DEBUG=files "$ROOT/usr/bin/printer-utility" --smoke >"$WORK/smoke.txt" 2>&1 ||
    { tail -n 20 "$WORK/smoke.txt" >&2; fail "printer-utility --smoke"; }
grep "dynamically loaded" "$WORK/smoke.txt" |
    grep -qF "file=$ROOT/usr/bin/../lib/$TRIPLET/printer-utility/libPrtCommandsDll.so" ||
    fail "printer-utility did not load the installed companion library"
"$ROOT/usr/bin/prtsim" --model KV-PX40 --listen 127.0.0.1:0 >"$WORK/sim.txt" 2>&1 &
SIM=$!
for _ in $(seq 50); do
    [[ -s "$WORK/sim.txt" ]] && break
    sleep 0.1
done
kill "$SIM" 2>/dev/null || true
wait "$SIM" 2>/dev/null || true
first=$(head -n1 "$WORK/sim.txt")
[[ "$first" == listening* ]] || fail "prtsim did not start from the package: $first"

# The desktop entry and the metainfo as packaged, when the validators are installed.
if command -v desktop-file-validate >/dev/null; then
    bash "$(dirname "$0")/../packaging/check-metadata.sh" desktop "$ROOT/usr/share/applications/$APP_ID.desktop" ||
        fail "desktop-file-validate"
fi
if command -v appstreamcli >/dev/null; then
    bash "$(dirname "$0")/../packaging/check-metadata.sh" appstream "$ROOT/usr/share/metainfo/$APP_ID.metainfo.xml" ||
        fail "appstreamcli validate"
fi

# Stripped programs, their debug information in the dbgsym package under their build id.
DBGSYM=$(ls "$WORK"/out/printer-utility-dbgsym_*_*.ddeb 2>/dev/null | head -n1)
[[ -n "$DBGSYM" ]] || fail "no printer-utility-dbgsym_<version>_<arch>.ddeb"
DEBUG_FILES=$(dpkg-deb --contents "$DBGSYM" | awk '{print $NF}')
for program in usr/bin/printer-utility usr/bin/prtutil usr/bin/prtsim; do
    file -b "$ROOT/$program" | grep -q ", stripped" || fail "$program is not stripped"
    id=$(readelf -n "$ROOT/$program" | sed -n 's/^ *Build ID: //p')
    grep -qxF "./usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" <<<"$DEBUG_FILES" ||
        fail "no debug information for $program (build id $id) in the dbgsym package"
done

# A release build with Debian's flags leaves no hardening remark; warnings fail any build.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
hardened=no
if [[ "$(cache CMAKE_BUILD_TYPE)" =~ ^(Release|RelWithDebInfo)$ && "$(cache PRT_HARDEN)" == ON &&
    "$(cache PRT_BIND_NOW)" == ON && -x "$(cache PRT_DPKG_BUILDFLAGS)" ]]; then
    hardened=yes
fi
if command -v lintian >/dev/null; then
    lintian --pedantic --display-info --fail-on error,warning "$DEB" >"$WORK/lintian.txt" 2>&1 ||
        { cat "$WORK/lintian.txt" >&2; fail "lintian found errors or warnings"; }
    if [[ $hardened == yes ]] && grep "hardening-" "$WORK/lintian.txt" >&2; then
        fail "lintian: the release build is not hardened"
    fi
fi
echo "check-package: $(basename "$DEB") is good"
