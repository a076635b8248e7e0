#!/usr/bin/env python3
"""Times webpmirror on phone photos in HEIC against the pipelines users
script instead, and measures the memory of one very large HEIF photo.

The corpus, made once and cached beside bench.py's: 16 photos of 12
megapixels (4032x3024) stored as an iPhone stores them, a grid of 8x6
tiles of 512x512 (with --untiled, one image each, as heif-enc writes them),
ImageMagick's plasma fractal at fixed seeds encoded by heif-enc at quality
80, in Display P3 as an iPhone's are (its ICC profile, made by Little CMS,
in a colr box). The tools, each with as many processes at once as this
process may use:
  webpmirror -j N --wait
  xargs -P N: heif-convert x.heic x.jpg, then cwebp -q 10 x.jpg
  xargs -P N: ImageMagick's convert x.heic -quality 10 x.webp
in interleaved rounds, each into a fresh folder; wall time until the last
process has ended. With --large, one photo of 200 megapixels stored turned
(16320x12240, shown 12240x16320): the peak resident memory of webpmirror
and of its encoder, against 8 bytes a pixel of the photo.
"""
import argparse
import concurrent.futures
import ctypes
import ctypes.util
import math
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "webpmirror-bench")
PROCESSORS = len(os.sched_getaffinity(0))


def heic(path, seed, size, *options):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "plasma.png")
        subprocess.run(["convert", "-seed", str(seed), "-size", size, "plasma:fractal", "-blur",
                        "0x1", png], check=True)
        subprocess.run(["heif-enc", "-q", "80", *options, png, "-o", path + ".tmp"], check=True,
                       stdout=subprocess.DEVNULL)
    os.rename(path + ".tmp", path)


def make_heif():
    import runpy
    import types
    return types.SimpleNamespace(**runpy.run_path(os.path.join(
        HERE, "..", "tests", "images", "make-heif.py")))


def display_p3():
    """Display P3's ICC profile: its primaries, D65, sRGB's curve."""
    lcms = ctypes.CDLL(ctypes.util.find_library("lcms2"))
    lcms.cmsBuildParametricToneCurve.restype = ctypes.c_void_p
    lcms.cmsBuildParametricToneCurve.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p]
    lcms.cmsCreateRGBProfile.restype = ctypes.c_void_p
    lcms.cmsCreateRGBProfile.argtypes = [ctypes.c_void_p] * 3
    lcms.cmsSaveProfileToMem.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                         ctypes.POINTER(ctypes.c_uint32)]
    curve = lcms.cmsBuildParametricToneCurve(
        None, 4, (ctypes.c_double * 5)(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045))
    white = (ctypes.c_double * 3)(0.3127, 0.3290, 1.0)
    primaries = (ctypes.c_double * 9)(0.680, 0.320, 1.0, 0.265, 0.690, 1.0, 0.150, 0.060, 1.0)
    made = lcms.cmsCreateRGBProfile(white, primaries, (ctypes.c_void_p * 3)(curve, curve, curve))
    size = ctypes.c_uint32(0)
    lcms.cmsSaveProfileToMem(made, None, ctypes.byref(size))
    saved = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(made, saved, ctypes.byref(size))
    return saved.raw[:size.value]


def corpus():
    folder = os.path.join(CACHE, "heic16-p3")
    paths = [os.path.join(folder, "IMG_%04d.heic" % i) for i in range(16)]
    boxes, profile = make_heif(), display_p3()
    for i, path in enumerate(paths):
        if os.path.exists(path):
            continue
        plain = os.path.join(CACHE, "heic16", "IMG_%04d.heic" % i)
        heic(plain, 100 + i, "4032x3024")
        os.makedirs(folder, exist_ok=True)
        with open(plain, "rb") as f, open(path + ".tmp", "wb") as g:
            g.write(boxes.with_boxes(f.read(), [boxes.profile(profile)]))
        os.rename(path + ".tmp", path)
    return folder, paths


def tile_of(boxes, heif):
    """The hvcC property and the coded image of heif-enc's one image."""
    _, meta_at, meta_size = [b for b in boxes.boxes(heif, 0, len(heif)) if b[0] == b"meta"][0]
    body = {k: heif[s:s + n] for k, s, n in boxes.boxes(heif, meta_at + 12, meta_at + meta_size)}
    primary = struct.unpack(">H", body[b"pitm"][12:14])[0]
    item = [i for i in boxes.Iloc(body[b"iloc"][8:]).items if i["id"] == primary][0]
    data = b"".join(heif[item["base"] + offset:item["base"] + offset + length]
                    for _, offset, length in item["extents"])
    ipco = [b for b in boxes.boxes(body[b"iprp"], 8, len(body[b"iprp"])) if b[0] == b"ipco"][0]
    ipco = body[b"iprp"][ipco[1]:ipco[1] + ipco[2]]
    hvcc = [b for b in boxes.boxes(ipco, 8, len(ipco)) if b[0] == b"hvcC"][0]
    return ipco[hvcc[1]:hvcc[1] + hvcc[2]], data


def grid_heif(boxes, tiles, columns, rows, tile_size, width, height, colr):
    """A HEIF whose primary image is a grid of hidden HEVC tiles, as an
    iPhone stores its photos: tiles of (hvcC, data), row by row."""
    box, count = boxes.box, len(tiles)
    ids = range(2, count + 2)
    hvccs = sorted(set(hvcc for hvcc, _ in tiles))
    # ipco: the tiles' hvcC (one each where they differ), the two sizes, colr.
    ipco = box(b"ipco", b"".join(hvccs) + box(b"ispe", struct.pack(">II", tile_size, tile_size),
                                               full=0) +
               box(b"ispe", struct.pack(">II", width, height), full=0) + colr)
    tile_ispe, grid_ispe, colr_index = len(hvccs) + 1, len(hvccs) + 2, len(hvccs) + 3
    entries = struct.pack(">HBBB", 1, 2, grid_ispe, colr_index)
    for item, (hvcc, _) in zip(ids, tiles):
        entries += struct.pack(">HBBB", item, 2, 0x80 | hvccs.index(hvcc) + 1, tile_ispe)
    ipma = box(b"ipma", struct.pack(">I", count + 1) + entries, full=0)
    infe = box(b"infe", struct.pack(">HH", 1, 0) + b"grid\0", full=2 << 24)
    for item in ids:
        infe += box(b"infe", struct.pack(">HH", item, 0) + b"hvc1\0", full=2 << 24 | 1)
    grid = struct.pack(">BBBBHH", 0, 0, rows - 1, columns - 1, width, height)
    datas = [grid] + [data for _, data in tiles]

    def meta(first):
        iloc, at = struct.pack(">BBH", 0x44, 0, count + 1), first
        for item, data in zip(range(1, count + 2), datas):
            iloc += struct.pack(">HHHII", item, 0, 1, at, len(data))
            at += len(data)
        return box(b"meta", box(b"hdlr", b"\0" * 4 + b"pict" + b"\0" * 13, full=0) +
                   box(b"pitm", struct.pack(">H", 1), full=0) + box(b"iloc", iloc, full=0) +
                   box(b"iinf", struct.pack(">H", count + 1) + infe, full=0) +
                   box(b"iref", box(b"dimg", struct.pack(">HH", 1, count) +
                                    b"".join(struct.pack(">H", i) for i in ids)), full=0) +
                   box(b"iprp", ipco + ipma), full=0)

    ftyp = box(b"ftyp", b"heic" + b"\0" * 4 + b"mif1heic")
    first = len(ftyp) + len(meta(0)) + 8
    return ftyp + meta(first) + box(b"mdat", b"".join(datas))


def grid_heic(boxes, path, seed, profile):
    """An iPhone's 12 megapixels: 4032x3024 shown, a grid of 8x6 tiles of
    512x512, each encoded by heif-enc, in Display P3."""
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(["convert", "-seed", str(seed), "-size", "4096x3072", "plasma:fractal",
                        "-blur", "0x1", "-crop", "512x512", "+repage",
                        os.path.join(scratch, "tile-%02d.png")], check=True)

        def encode(i):
            png = os.path.join(scratch, "tile-%02d.png" % i)
            subprocess.run(["heif-enc", "-q", "80", png, "-o", png + ".heic"], check=True,
                           stdout=subprocess.DEVNULL)
            with open(png + ".heic", "rb") as f:
                return tile_of(boxes, f.read())

        with concurrent.futures.ThreadPoolExecutor(PROCESSORS) as pool:
            tiles = list(pool.map(encode, range(48)))
    with open(path + ".tmp", "wb") as f:
        f.write(grid_heif(boxes, tiles, 8, 6, 512, 4032, 3024, boxes.profile(profile)))
    os.rename(path + ".tmp", path)


def grid_corpus():
    folder = os.path.join(CACHE, "heic16-grid-p3")
    paths = [os.path.join(folder, "IMG_%04d.HEIC" % i) for i in range(16)]
    boxes, profile = make_heif(), display_p3()
    for i, path in enumerate(paths):
        grid_heic(boxes, path, 100 + i, profile)
    return folder, paths


def webpmirror(program, folder, out):
    # A copy of the folder's name in out, so that the mirror is out's own.
    os.symlink(folder, os.path.join(out, "photos"))
    subprocess.run([program, "-j", str(PROCESSORS), "--wait", "photos"], cwd=out, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xargs(paths, out, script):
    subprocess.run(["xargs", "-0", "-P", str(PROCESSORS), "-n", "1", "sh", "-c", script, "sh"],
                   input="\0".join(paths).encode(), cwd=out, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# Through a JPEG of heif-convert's quality 90: a PNG takes it ten times as long.
HEIF_CONVERT = 'b=$(basename "$1" .heic); heif-convert "$1" "$b.jpg" && cwebp -quiet -q 10 "$b.jpg" -o "$b.webp"'
CONVERT = 'b=$(basename "$1" .heic); convert "$1" -quality 10 "$b.webp"'


def timed(run):
    out = tempfile.mkdtemp(prefix="heif-bench-")
    try:
        start = time.monotonic()
        run(out)
        return time.monotonic() - start
    finally:
        shutil.rmtree(out)


def speed(program, rounds, untiled):
    folder, paths = corpus() if untiled else grid_corpus()
    tools = {
        "webpmirror": lambda out: webpmirror(program, folder, out),
        "heif-convert to JPEG, then cwebp -q 10": lambda out: xargs(paths, out, HEIF_CONVERT),
        "convert -quality 10": lambda out: xargs(paths, out, CONVERT),
    }
    times = {name: [] for name in tools}
    for _ in range(rounds):
        for name, run in tools.items():
            times[name].append(timed(run))
    best_peer = min(statistics.median(t) for name, t in times.items() if name != "webpmirror")
    print("%d processors; %d rounds, interleaved; 16 HEIC photos of 4032x3024 in Display P3, %s\n" %
          (PROCESSORS, rounds, "one image each" if untiled else "8x6 tiles of 512x512 each"))
    print("| tool | wall s (median) | min | max | / best peer |")
    print("|---|---|---|---|---|")
    for name, t in times.items():
        print("| %s | %.2f | %.2f | %.2f | %.3f |" %
              (name, statistics.median(t), min(t), max(t), statistics.median(t) / best_peer))


def waves_y4m(path, width, height):
    """A picture of sine waves, drawn row by row (ImageMagick refuses one
    over 16384 pixels a side): YUV 4:2:0 in a Y4M file, which heif-enc reads."""
    def wave(count, period, amplitude):
        return bytes(int(128 + amplitude * math.sin(2 * math.pi * i / period))
                     for i in range(2 * count))
    with open(path, "wb") as out:
        out.write(b"YUV4MPEG2 W%d H%d F1:1 Ip A1:1 C420jpeg\nFRAME\n" % (width, height))
        luma = wave(width, 997, 100)
        for y in range(height):
            at = (y * 3 + int(40 * math.sin(y / 300))) % width
            out.write(luma[at:at + width])
        colour = wave(width // 2, 611, 60)
        for plane in range(2):
            for y in range(height // 2):
                at = y * (5 + plane) % (width // 2)
                out.write(colour[at:at + width // 2])


def large(program):
    boxes = make_heif()
    path = os.path.join(CACHE, "large", "stored.heic")
    if not os.path.exists(path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        y4m = path + ".y4m"
        waves_y4m(y4m, 16320, 12240)
        subprocess.run(["heif-enc", "-q", "60", y4m, "-o", path], check=True,
                       stdout=subprocess.DEVNULL)
        os.remove(y4m)
    turned = os.path.join(CACHE, "large", "turned", "photo.heic")
    if not os.path.exists(turned):
        os.makedirs(os.path.dirname(turned), exist_ok=True)
        with open(path, "rb") as f, open(turned, "wb") as g:
            g.write(boxes.with_boxes(f.read(), [boxes.irot(1)]))
    out = tempfile.mkdtemp(prefix="heif-large-")
    try:
        os.symlink(os.path.dirname(turned), os.path.join(out, "photos"))
        # GNU time's peak resident set of the run alone; the encoder's from
        # the children's rusage, which holds the largest of them.
        timing = subprocess.run(["/usr/bin/time", "-f", "%M", program, "--wait", "photos"],
                                cwd=out, check=True, capture_output=True, text=True)
        run_kb = int(timing.stderr.strip().splitlines()[-1])
        children_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        pixels = 12240 * 16320
        copy = subprocess.run(["webpinfo", "-quiet", os.path.join(out, "photos_lin", "turned",
                                                                  "photo.webp")],
                              capture_output=True, text=True).stdout
        print("200 megapixels (12240x16320 shown): run %d MB, largest process %d MB; "
              "8 bytes a pixel: %d MB" % (run_kb // 1024, children_kb // 1024,
                                          8 * pixels // 1000000))
        print(copy.strip())
    finally:
        shutil.rmtree(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    parser.add_argument("--large", action="store_true")
    parser.add_argument("--untiled", action="store_true",
                        help="photos of one image each, as heif-enc writes them, not an iPhone's tiles")
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    if args.large:
        large(program)
    else:
        speed(program, args.rounds, args.untiled)


if __name__ == "__main__":
    main()
