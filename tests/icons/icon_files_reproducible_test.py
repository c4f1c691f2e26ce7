#!/usr/bin/env python3
"""Re-renders the icons with tools/make_icons.sh into a temporary folder and
compares each file with the committed one byte for byte: the committed files
are the drawing's, and the script makes them the same way every time.

  icon_files_reproducible_test.py REPO

Exits 77 (skipped) when the machine lacks the renderer's tools.
"""

import os
import shutil
import subprocess
import sys
import tempfile

FILES = ["32x32.png", "128x128.png", "128x128@2x.png", "icon.icns", "icon.ico"]


def has_svg_convert():
    convert = "/usr/bin/convert"
    if not os.access(convert, os.X_OK):
        return False
    formats = subprocess.run([convert, "-list", "format"], capture_output=True, text=True).stdout
    return any(line.split()[:1] == ["SVG"] for line in formats.splitlines())


def main():
    repo = sys.argv[1]
    if not has_svg_convert() or shutil.which("png2icns") is None:
        print("skipped: needs /usr/bin/convert with SVG support and png2icns")
        return 77
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([os.path.join(repo, "tools", "make_icons.sh"), out], check=True)
        differ = []
        for name in FILES:
            with open(os.path.join(repo, "icons", name), "rb") as a, open(os.path.join(out, name), "rb") as b:
                if a.read() != b.read():
                    differ.append(name)
    if differ:
        print("differ from a fresh render of icons/icon.svg: " + ", ".join(differ))
        return 1
    print("all five files match a fresh render")
    return 0


if __name__ == "__main__":
    sys.exit(main())
