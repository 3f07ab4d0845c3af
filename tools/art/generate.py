#!/usr/bin/python3
"""Draws every editor picture into resources/ and the contact sheet beside this file.

Run with the system Python (Debian's python3-pil and python3-numpy):
    /usr/bin/python3 tools/art/generate.py [name-filter]
Every picture is drawn from fixed seeds, so a run reproduces the committed files;
optipng, when installed, shrinks them further (losslessly).
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue  # noqa: E402
import contact_sheet  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))
SHEET = os.path.join(HERE, "contact-sheet.png")


def save(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)
    if shutil.which("optipng"):
        subprocess.run(["optipng", "-quiet", "-o2", "-strip", "all", path], check=True)


def main(argv):
    wanted = argv[1] if len(argv) > 1 else ""
    drawn = []
    for picture in catalogue.pictures():
        path = os.path.join(RESOURCES, picture.folder, picture.name)
        if wanted in picture.name:
            image = picture.draw().to_image(picture.opaque)
            if image.size != picture.size:
                raise SystemExit("%s drew %s, expected %s" % (picture.name, image.size, picture.size))
            save(image, path)
            print("%-44s %5d x %-5d %8.1f kB" % (picture.folder + "/" + picture.name, *picture.size,
                                                  os.path.getsize(path) / 1024))
        drawn.append((picture, path))
    if not wanted:
        save(contact_sheet.sheet(drawn), SHEET)
        print("contact sheet: %s" % SHEET)


if __name__ == "__main__":
    main(sys.argv)
