#!/usr/bin/env python3
"""The build's dependencies as CMake requires them, held against what
scripts/setup.sh installs and what README.md and docs/ARCHITECTURE.md say.

usage: build_dependencies.py REPOSITORY
"""
import pathlib
import re
import sys

from doc_faults import finish

# What CMake looks for -> (the Debian package that provides it, its name in
# the docs; None: the docs need not name it).
KNOWN = {
    "compiler": ("build-essential", "compiler"),
    "CMake": ("cmake", "CMake"),
    "PkgConfig": ("pkg-config", "pkg-config"),
    "SDL2": ("libsdl2-dev", "SDL2"),
    "X11": ("libx11-dev", "X11"),
    "PNG": ("libpng-dev", "libpng"),
    "GIF": ("libgif-dev", "giflib"),
    "vterm": ("libvterm-dev", "libvterm"),
    "chafa>=1.12": ("libchafa-dev", "chafa ≥ 1.12"),
    "tinfo": ("libncurses-dev", "tinfo"),
    "imagequant": ("libimagequant-dev", "libimagequant"),
    "libavformat libavcodec libswscale libavutil": (
        ("libavformat-dev", "libavcodec-dev", "libswscale-dev"),
        "FFmpeg's libavformat, libavcodec and libswscale",
    ),
    "unifont.hex": ("unifont", "GNU Unifont"),
    "scdoc": ("scdoc", "scdoc"),
    "msgfmt": ("gettext", "GNU gettext"),
    "xgettext": ("gettext", "GNU gettext"),
    "msgcmp": ("gettext", None),
    "awk": (None, None),  # essential on Debian
    "GTest": ("libgtest-dev", None),
    "benchmark": ("libbenchmark-dev", None),
    "SDL2_image": ("libsdl2-image-dev", None),
    "python3": ("python3", None),
    "nodejs": ("emscripten", None),  # Debian's emscripten brings node
}
ALWAYS = ["compiler", "CMake"]
TEST_FOLDERS = ("tests", "bench", "fuzz")
LOOKUPS = [
    (re.compile(r"find_package\(\s*(\w+)([^)]*)\)"), lambda m: (m[1], "REQUIRED" in m[2])),
    (
        re.compile(r"pkg_check_modules\(\s*\w+([^)]*)\)"),
        lambda m: (" ".join(w for w in m[1].split() if not w.isupper()), "REQUIRED" in m[1]),
    ),
    # A file or program looked for by name; CMake stops or warns without it.
    (
        re.compile(r"find_(?:file|program)\(\s*\w+\s+(?:NAMES\s+)?([\w.]+)"),
        lambda m: (m[1], True),
    ),
]


def cmake_requirements(root):
    """{requirement: "build", "test" or "web"}: what the build cannot do
    without, and for which use (the web build's CMake runs under emscripten)."""
    found = {}
    for path in sorted(root.rglob("CMakeLists.txt")) + sorted((root / "cmake").glob("*.cmake")):
        rel = path.relative_to(root)
        if rel.parts[0].startswith("build"):
            continue
        use = "test" if rel.parts[0] in TEST_FOLDERS else "build"
        blocks = []  # the use each if() open here stands for, or None
        for line in path.read_text().splitlines():
            code = line.split("#", 1)[0]
            if re.match(r"\s*if\s*\(", code):
                blocks.append(
                    "test"
                    if "BUILD_TESTING" in code
                    else "web"
                    if re.search(r"(?<!NOT )EMSCRIPTEN", code)
                    else None
                )
            elif re.match(r"\s*endif\s*\(", code) and blocks:
                blocks.pop()
            for pattern, take in LOOKUPS:
                for m in pattern.finditer(code):
                    name, required = take(m)
                    if not required:
                        continue
                    here = next((b for b in reversed(blocks) if b), use)
                    if found.get(name) != "build":
                        found[name] = here
    for name in ALWAYS:
        found[name] = "build"
    return found


def setup_packages(root):
    text = (root / "scripts/setup.sh").read_text()
    arrays = {}
    for m in re.finditer(r"^(\w+)=\(\n(.*?)^\)", text, re.S | re.M):
        arrays[m[1]] = set(m[2].split())
    return arrays


def doc_paragraph(root, name):
    text = (root / name).read_text()
    m = re.search(r"^Building the programs.*?(?=\n\n|\Z)", text, re.S | re.M)
    return re.sub(r"\s+", " ", m[0]) if m else None


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    required = cmake_requirements(root)
    for name in sorted(set(required) - set(KNOWN)):
        faults.append(f"CMake requires {name}: name its package and its words for the docs here")
    for name in sorted(set(KNOWN) - set(required)):
        faults.append(f"{name} is no longer required by CMake: drop it here")

    packages = setup_packages(root)
    build_packages = packages.get("build", set())
    use_packages = {
        use: build_packages | packages.get(use, set()) for use in ("build", "test", "web")
    }
    wanted_build = set()
    for name, use in sorted(required.items()):
        known = KNOWN.get(name, (None, None))[0]
        for package in (known,) if isinstance(known, str) else known or ():
            if use == "build":
                wanted_build.add(package)
                if package not in build_packages:
                    faults.append(f"setup.sh build does not install {package} (for {name})")
            elif package not in use_packages[use]:
                faults.append(f"setup.sh {use} does not install {package} (for {name})")
    for package in sorted(build_packages - wanted_build):
        faults.append(f"setup.sh build installs {package}, which building does not need")

    words = {KNOWN[n][1] for n, use in required.items() if use == "build" and n in KNOWN}
    words.discard(None)
    others = {w for n, (_, w) in KNOWN.items() if w and w not in words}
    for doc in ("README.md", "docs/ARCHITECTURE.md"):
        paragraph = doc_paragraph(root, doc)
        if paragraph is None:
            faults.append(f'{doc}: no paragraph "Building the programs ..." lists the dependencies')
            continue
        for w in sorted(words):
            if w not in paragraph:
                faults.append(f"{doc}: building needs {w}, which its list does not name")
        for w in sorted(others):
            if w in paragraph:
                faults.append(f"{doc}: its list names {w}, which building does not need")

    finish(faults, f"{len(required)} requirements agree with setup.sh and the docs")


if __name__ == "__main__":
    main()
