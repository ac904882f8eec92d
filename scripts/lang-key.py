#!/usr/bin/env python3
"""Adds or replaces language texts in data/files/UtilityForMobileLanguage.ini.

Usage: scripts/lang-key.py KEY CHINESE ENGLISH [KEY CHINESE ENGLISH ...]
       scripts/lang-key.py --file TSV      (lines: KEY<TAB>CHINESE<TAB>ENGLISH)
Each key is written to section [2052] (Chinese) and [1033] (English): replaced where it exists, else
appended at the end of the section. The file is locked while it is rewritten, so several people can add
keys at once.
"""
import fcntl
import os
import sys

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "files",
                    "UtilityForMobileLanguage.ini")


def set_keys(lines, section, pairs):
    start = None
    for i, l in enumerate(lines):
        if l.strip().lower() == f"[{section}]":
            start = i
            break
    if start is None:
        lines.append(f"[{section}]")
        start = len(lines) - 1
    end = len(lines)
    for i in range(start + 1, len(lines)):
        if lines[i].strip().startswith("["):
            end = i
            break
    index = {}
    for i in range(start + 1, end):
        if "=" in lines[i] and not lines[i].lstrip().startswith(";"):
            index.setdefault(lines[i].split("=", 1)[0].strip().lower(), i)
    insert_at = end
    while insert_at > start + 1 and not lines[insert_at - 1].strip():
        insert_at -= 1
    new = []
    for key, value in pairs:
        if key.lower() in index:
            lines[index[key.lower()]] = f"{key}={value}"
        else:
            new.append(f"{key}={value}")
            index[key.lower()] = -1
    lines[insert_at:insert_at] = new


def main(argv):
    triples = []
    if argv[:1] == ["--file"]:
        with open(argv[1], encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\r\n")
                if line.strip():
                    k, zh, en = line.split("\t")
                    triples.append((k, zh, en))
    else:
        if len(argv) % 3 != 0 or not argv:
            print(__doc__)
            return 2
        triples = [tuple(argv[i:i + 3]) for i in range(0, len(argv), 3)]
    with open("/tmp/prt-lang-key.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        with open(PATH, encoding="utf-8-sig") as f:
            lines = f.read().splitlines()
        set_keys(lines, "2052", [(k, zh) for k, zh, _ in triples])
        set_keys(lines, "1033", [(k, en) for k, _, en in triples])
        with open(PATH + ".tmp", "w", encoding="utf-8", newline="\r\n") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(PATH + ".tmp", PATH)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
