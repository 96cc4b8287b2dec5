#!/usr/bin/env python3
"""Every file, folder and unit docs/ARCHITECTURE.md names is there.

usage: architecture_names.py REPOSITORY
"""
import pathlib
import re
import sys

from doc_faults import finish

SUFFIXES = (".h", ".cpp", ".cmake", ".sh", ".py", ".md", ".txt")


def named_paths(text):
    for token in re.findall(r"`([^`\n]+)`", text):
        if not re.fullmatch(r"[\w./-]+", token) or token.startswith(("P/", "build/")):
            continue
        if "/" in token or token.endswith(SUFFIXES):
            yield token


def table_units(text):
    """(folder, unit) of the rows of "Where each program's units live"."""
    folder = None
    for row in re.findall(r"^\|(.*)\|$", text, re.M):
        cells = [c.strip() for c in row.split("|")]
        if len(cells) != 3 or not cells[2].startswith("`"):
            continue
        if cells[1]:
            folder = cells[1].strip("`")
        for unit in re.findall(r"`([a-z_0-9]+)`", cells[2]):
            yield folder, unit


def main():
    root = pathlib.Path(sys.argv[1])
    text = (root / "docs/ARCHITECTURE.md").read_text()
    names = {p.name for p in root.rglob("*") if not p.relative_to(root).parts[0].startswith("build")}
    faults = []
    for token in sorted(set(named_paths(text))):
        # A unit is named without its suffix.
        unit = [token + suffix for suffix in ("", ".cpp", ".h")]
        there = any((root / t).exists() for t in unit) if "/" in token else token in names
        if not there:
            faults.append(f"docs/ARCHITECTURE.md names {token}, which is not there")
    units = list(table_units(text))
    for folder, unit in units:
        if not (root / folder / f"{unit}.cpp").exists():
            faults.append(f"docs/ARCHITECTURE.md: no unit {unit} in {folder}")
    finish(faults, f"the paths and {len(units)} units the page names are there")


if __name__ == "__main__":
    main()
