#!/usr/bin/env python3
"""Makes the corpora of the upright benchmark (bench/README.md).

Prints their folders. sideways/ holds 48 photos of 1600x1200 stored a
quarter turned, 1200x1600, with the EXIF Orientation 6 that shows them
upright; upright/ the same photos stored upright, untagged; large/ one
24-megapixel photo (6000x4000) stored sideways with its tag.
"""
import os
import shutil
import subprocess
import sys

CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "webpmirror-bench", "upright")


def exif_orientation(value):
    """An APP1 segment: big-endian TIFF, IFD0 with one Orientation entry."""
    tiff = (b"MM\x00\x2a\x00\x00\x00\x08" + b"\x00\x01" + b"\x01\x12\x00\x03\x00\x00\x00\x01" +
            value.to_bytes(2, "big") + b"\x00\x00" + b"\x00\x00\x00\x00")
    payload = b"Exif\x00\x00" + tiff
    return b"\xff\xe1" + (len(payload) + 2).to_bytes(2, "big") + payload


def make(path, size, seed, sideways):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    plain = path + ".plain.jpg"
    subprocess.run(["convert", "-seed", str(seed), "-size", size, "plasma:fractal", "-blur", "0x1",
                    "-quality", "90", plain], check=True)
    if sideways:
        # Stored a quarter anticlockwise: tag 6 turns it back.
        turned = subprocess.run(["jpegtran", "-rotate", "270", "-copy", "none", plain],
                                check=True, capture_output=True).stdout
        with open(path, "wb") as out:
            out.write(turned[:2] + exif_orientation(6) + turned[2:])
        os.remove(plain)
    else:
        os.rename(plain, path)


def main():
    for i in range(48):
        make(os.path.join(CACHE, "upright", "img%02d.jpg" % i), "1600x1200", i, False)
        make(os.path.join(CACHE, "sideways", "img%02d.jpg" % i), "1600x1200", i, True)
    make(os.path.join(CACHE, "large", "img.jpg"), "6000x4000", 99, True)
    for name in ("upright", "sideways", "large"):
        shutil.rmtree(os.path.join(CACHE, name + "_lin"), ignore_errors=True)
        print(os.path.join(CACHE, name))


if __name__ == "__main__":
    sys.exit(main())
