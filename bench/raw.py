#!/usr/bin/env python3
"""Times webpmirror on raw photos against the pipelines users script
instead, and measures the memory of one raw at a time.

The corpus, made once and cached beside bench.py's: 24 DNGs of 24
megapixels (6000x4000), as a camera writes them: a mosaic of 16-bit red,
green and blue samples (RGGB) of ImageMagick's plasma fractal at fixed
seeds, beside a JPEG preview of the same picture (quality 90, 4:2:0) in
IFD0, of the full size, or of 1024x683 (too small for the copy: the raw is
developed). With --max-size 1600 (copies of 1600x1067), each tool with as
many processes at once as this process may use:
  webpmirror -j N --wait --max-size 1600
  full-size previews: xargs -P N: exiftool -b -PreviewImage x.dng > x.jpg,
    then cwebp -q 10 -resize 1600 1067 x.jpg
  small previews: xargs -P N: dcraw_emu -h (LibRaw's own, half size, sRGB),
    then cwebp -q 10 -resize 1600 1067 x.ppm
in interleaved rounds, each into a fresh folder; wall time until the last
process has ended. --memory: the peak resident memory of webpmirror (and
of its encoder) on one raw of each kind, and on a 100-megapixel raw
(11648x8736, as Fujifilm's GFX 100 writes them) without a preview, at its
whole size, drawn as a gradient.
"""
import argparse
import concurrent.futures
import os
import resource
import shutil
import statistics
import struct
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "webpmirror-bench")
PROCESSORS = len(os.sched_getaffinity(0))
WIDTH, HEIGHT = 6000, 4000


def ifd(entries, at):
    """A little-endian TIFF IFD at offset at, its values after it: entries
    of (tag, type, values), type 3 SHORT, 4 LONG, 1 BYTE, 2 ASCII, 5
    RATIONAL and 10 SRATIONAL (values as (numerator, denominator))."""
    formats = {1: "B", 3: "H", 4: "I"}
    entries = sorted(entries)
    values_at = at + 2 + 12 * len(entries) + 4
    head, values = struct.pack("<H", len(entries)), b""
    for tag, kind, items in entries:
        if kind == 2:
            data, count = items.encode() + b"\0", len(items) + 1
        elif kind in (5, 10):
            data = b"".join(struct.pack("<ii" if kind == 10 else "<II", *r) for r in items)
            count = len(items)
        else:
            data, count = b"".join(struct.pack("<" + formats[kind], v) for v in items), len(items)
        if len(data) <= 4:
            head += struct.pack("<HHI", tag, kind, count) + data.ljust(4, b"\0")
        else:
            head += struct.pack("<HHII", tag, kind, count, values_at + len(values))
            values += data + b"\0" * (len(data) % 2)
    return head + b"\0" * 4 + values


def dng(width, height, mosaic, preview):
    """A DNG: IFD0 the JPEG preview (none for b""), its SubIFD the mosaic;
    the colour matrix sRGB's own, so that LibRaw develops the picture."""
    dng_tags = [(271, 2, "Benchmaker"), (272, 2, "Raw 24"), (274, 3, [1]),
                (306, 2, "2024:05:01 14:03:22"), (50706, 1, [1, 4, 0, 0]),
                (50707, 1, [1, 1, 0, 0]), (50708, 2, "Benchmaker Raw 24"),
                (50721, 10, [(n, 10000) for n in (32405, -15371, -4985, -9693, 18760, 416, 556,
                                                  -2040, 10572)]),
                (50728, 5, [(1, 1)] * 3), (50778, 3, [21])]

    def raw_ifd(mosaic_at, extra):
        return [(254, 4, [0]), (256, 4, [width]), (257, 4, [height]), (258, 3, [16]),
                (259, 3, [1]), (262, 3, [32803]), (273, 4, [mosaic_at]), (277, 3, [1]),
                (278, 4, [height]), (279, 4, [len(mosaic)]), (284, 3, [1]),
                (33421, 3, [2, 2]), (33422, 1, [0, 1, 1, 2]), (50717, 4, [65535])] + extra

    def layout(preview_at, mosaic_at):
        if not preview:
            return ifd(raw_ifd(mosaic_at, dng_tags), 8)
        raw = ifd(raw_ifd(mosaic_at, []), 8)
        pw, ph = jpeg_size(preview)
        first = [(254, 4, [1]), (256, 4, [pw]), (257, 4, [ph]), (258, 3, [8, 8, 8]),
                 (259, 3, [7]), (262, 3, [6]), (273, 4, [preview_at]), (277, 3, [3]),
                 (278, 4, [ph]), (279, 4, [len(preview)]), (330, 4, [8])] + dng_tags
        return raw + ifd(first, 8 + len(raw))

    # With a preview, IFD0 follows the mosaic's IFD; offsets change no
    # IFD's size.
    sized = layout(0, 0)
    preview_at = 8 + len(sized)
    preview_at += preview_at % 2
    mosaic_at = preview_at + len(preview)
    mosaic_at += mosaic_at % 2
    ifds = layout(preview_at, mosaic_at)
    ifd0_at = 8 if not preview else 8 + len(ifd(raw_ifd(mosaic_at, []), 8))
    head = b"II*\0" + struct.pack("<I", ifd0_at) + ifds
    return (head.ljust(preview_at, b"\0") + preview).ljust(mosaic_at, b"\0") + mosaic


def jpeg_size(jpeg):
    """Width and height in a JPEG's first frame header."""
    at = 2
    while at < len(jpeg):
        marker, length = jpeg[at + 1], struct.unpack(">H", jpeg[at + 2:at + 4])[0]
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            height, width = struct.unpack(">HH", jpeg[at + 5:at + 9])
            return width, height
        at += 2 + length
    raise ValueError("no frame header")


def mosaic_of(rgb, width, height):
    """The RGGB mosaic of 8-bit RGB rows, each sample at 16 bits (v * 257)."""
    samples = bytearray(width * height)
    for y in range(height):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        out = samples[y * width:(y + 1) * width]
        if y % 2 == 0:
            out[0::2], out[1::2] = row[0::6], row[4::6]  # red, green
        else:
            out[0::2], out[1::2] = row[1::6], row[5::6]  # green, blue
        samples[y * width:(y + 1) * width] = out
    wide = bytearray(2 * len(samples))
    wide[0::2], wide[1::2] = samples, samples
    return bytes(wide)


def corpus(kind):
    """24 DNGs with full-size previews ("full") or small ones ("small")."""
    folder = os.path.join(CACHE, "raw24-" + kind)
    paths = [os.path.join(folder, "DSC_%04d.dng" % i) for i in range(24)]
    os.makedirs(folder, exist_ok=True)

    def make(i):
        path = paths[i]
        if os.path.exists(path):
            return
        with tempfile.TemporaryDirectory() as scratch:
            png = os.path.join(scratch, "plasma.png")
            subprocess.run(["convert", "-seed", str(200 + i), "-size", "%dx%d" % (WIDTH, HEIGHT),
                            "plasma:fractal", "-blur", "0x1", png], check=True)
            rgb = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                                 capture_output=True).stdout
            jpeg = os.path.join(scratch, "preview.jpg")
            size = [] if kind == "full" else ["-resize", "1024x683!"]
            subprocess.run(["convert", png, *size, "-quality", "90", "-sampling-factor", "2x2",
                            jpeg], check=True)
            with open(jpeg, "rb") as f:
                preview = f.read()
        with open(path + ".tmp", "wb") as f:
            f.write(dng(WIDTH, HEIGHT, mosaic_of(rgb, WIDTH, HEIGHT), preview))
        os.rename(path + ".tmp", path)

    with concurrent.futures.ThreadPoolExecutor(min(PROCESSORS, 8)) as pool:
        list(pool.map(make, range(len(paths))))
    return folder, paths


def webpmirror(program, folder, out):
    os.symlink(folder, os.path.join(out, "photos"))
    subprocess.run([program, "-j", str(PROCESSORS), "--wait", "--max-size", "1600", "photos"],
                   cwd=out, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xargs(paths, out, script):
    subprocess.run(["xargs", "-0", "-P", str(PROCESSORS), "-n", "1", "sh", "-c", script, "sh"],
                   input="\0".join(paths).encode(), cwd=out, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


EXIFTOOL = ('b=$(basename "$1" .dng); exiftool -b -PreviewImage "$1" > "$b.jpg" && '
            'cwebp -quiet -q 10 -resize 1600 1067 "$b.jpg" -o "$b.webp"')
DCRAW_EMU = ('b=$(basename "$1" .dng); dcraw_emu -h -w -Z "$b.ppm" "$1" && '
             'cwebp -quiet -q 10 -resize 1600 1067 "$b.ppm" -o "$b.webp"')


def timed(run):
    out = tempfile.mkdtemp(prefix="raw-bench-")
    try:
        start = time.monotonic()
        run(out)
        return time.monotonic() - start
    finally:
        shutil.rmtree(out)


def speed(program, rounds):
    cases = [("full", "exiftool's preview, then cwebp -resize", EXIFTOOL, 0.8),
             ("small", "dcraw_emu -h, then cwebp -resize", DCRAW_EMU, 1.0)]
    print("%d processors; %d rounds, interleaved; 24 DNGs of 6000x4000, --max-size 1600\n" %
          (PROCESSORS, rounds))
    print("| previews | tool | wall s (median) | min | max | / peer | at most |")
    print("|---|---|---|---|---|---|---|")
    for kind, peer, script, most in cases:
        folder, paths = corpus(kind)
        times = {"webpmirror": [], peer: []}
        for _ in range(rounds):
            times["webpmirror"].append(timed(lambda out: webpmirror(program, folder, out)))
            times[peer].append(timed(lambda out: xargs(paths, out, script)))
        peer_median = statistics.median(times[peer])
        for name, t in times.items():
            print("| %s | %s | %.2f | %.2f | %.2f | %.3f | %s |" %
                  (kind, name, statistics.median(t), min(t), max(t),
                   statistics.median(t) / peer_median, most if name == "webpmirror" else ""))


def peak(program, folder, *options):
    """Peak resident memory in MB of one run over folder: the run's and its
    largest child's (an encoder's)."""
    out = tempfile.mkdtemp(prefix="raw-memory-")
    try:
        os.symlink(folder, os.path.join(out, "photos"))
        timing = subprocess.run(["/usr/bin/time", "-f", "%M", program, "-j", "1", "--wait",
                                 *options, "photos"], cwd=out, check=True, capture_output=True,
                                text=True)
        return int(timing.stderr.strip().splitlines()[-1]) // 1024
    finally:
        shutil.rmtree(out)


def memory(program):
    for kind in ("full", "small"):
        folder, paths = corpus(kind)
        one = tempfile.mkdtemp(prefix="raw-one-")
        try:
            os.symlink(paths[0], os.path.join(one, os.path.basename(paths[0])))
            for options in (["--max-size", "1600"], []):
                print("one 24-megapixel raw, %s preview, %s: run %d MB" %
                      (kind, " ".join(options) or "whole size", peak(program, one, *options)))
        finally:
            shutil.rmtree(one)
    large = os.path.join(CACHE, "raw100", "GFX_0001.dng")
    if not os.path.exists(large):
        os.makedirs(os.path.dirname(large), exist_ok=True)
        width, height = 11648, 8736
        # A gradient from red to blue, a row a level: a plasma of this size
        # takes ImageMagick a quarter hour.
        rgb = b"".join(bytes([255 - y * 255 // height, 0, y * 255 // height]) * width
                       for y in range(height))
        with open(large + ".tmp", "wb") as f:
            f.write(dng(width, height, mosaic_of(rgb, width, height), b""))
        os.rename(large + ".tmp", large)
    children = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
    print("one 100-megapixel raw (11648x8736), no preview, whole size: run %d MB; "
          "its file %d MB; largest encoder so far %d MB" %
          (peak(program, os.path.dirname(large)), os.path.getsize(large) // 1000000, children))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    parser.add_argument("--memory", action="store_true")
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    if args.memory:
        memory(program)
    else:
        speed(program, args.rounds)


if __name__ == "__main__":
    main()
