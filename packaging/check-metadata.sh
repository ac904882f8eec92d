#!/usr/bin/env bash
# Validates the desktop entry or the AppStream metainfo and fails on any remark, pedantic hints included
# (the validators themselves only fail on errors).
# Usage: packaging/check-metadata.sh desktop FILE.desktop | appstream FILE.metainfo.xml
set -uo pipefail
kind=${1:?usage: check-metadata.sh desktop|appstream FILE}
file=${2:?usage: check-metadata.sh desktop|appstream FILE}
case "$kind" in
desktop)
    out=$(desktop-file-validate "$file" 2>&1)
    status=$?
    [[ $status -eq 0 && -z "$out" ]] && exit 0
    ;;
appstream)
    # No network: the screenshot and home page addresses are not fetched.
    out=$(appstreamcli validate --pedantic --no-net "$file" 2>&1)
    status=$?
    [[ $status -eq 0 ]] && grep -qx '.*Validation was successful\.' <<<"$out" && exit 0
    ;;
*)
    echo "check-metadata: unknown kind $kind" >&2
    exit 2
    ;;
esac
echo "$out" >&2
echo "check-metadata: $file is not clean" >&2
exit 1
