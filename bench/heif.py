#!/usr/bin/env python3
"""Times webpmirror on phone photos in HEIC against the pipelines users
script instead, and measures the memory of one very large HEIF photo.

The corpus, made once and cached beside bench.py's: 16 photos of 12
megapixels (4032x3024, an iPhone's), ImageMagick's plasma fractal at fixed
seeds encoded by heif-enc at quality 80. The tools, each with as many
processes at once as this process may use:
  webpmirror -j N --wait
  xargs -P N: heif-convert x.heic x.png, then cwebp -q 10 x.png
  xargs -P N: ImageMagick's convert x.heic -quality 10 x.webp
in interleaved rounds, each into a fresh folder; wall time until the last
process has ended. With --large, one photo of 200 megapixels stored turned
(16320x12240, shown 12240x16320): the peak resident memory of webpmirror
and of its encoder, against 8 bytes a pixel of the photo.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "images"))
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


def corpus():
    folder = os.path.join(CACHE, "heic16")
    paths = [os.path.join(folder, "IMG_%04d.heic" % i) for i in range(16)]
    for i, path in enumerate(paths):
        heic(path, 100 + i, "4032x3024")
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


HEIF_CONVERT = 'b=$(basename "$1" .heic); heif-convert "$1" "$b.png" && cwebp -quiet -q 10 "$b.png" -o "$b.webp"'
CONVERT = 'b=$(basename "$1" .heic); convert "$1" -quality 10 "$b.webp"'


def timed(run):
    out = tempfile.mkdtemp(prefix="heif-bench-")
    try:
        start = time.monotonic()
        run(out)
        return time.monotonic() - start
    finally:
        shutil.rmtree(out)


def speed(program, rounds):
    folder, paths = corpus()
    tools = {
        "webpmirror": lambda out: webpmirror(program, folder, out),
        "heif-convert, then cwebp -q 10": lambda out: xargs(paths, out, HEIF_CONVERT),
        "convert -quality 10": lambda out: xargs(paths, out, CONVERT),
    }
    times = {name: [] for name in tools}
    for _ in range(rounds):
        for name, run in tools.items():
            times[name].append(timed(run))
    best_peer = min(statistics.median(t) for name, t in times.items() if name != "webpmirror")
    print("%d processors; %d rounds, interleaved; 16 HEIC photos of 4032x3024\n" %
          (PROCESSORS, rounds))
    print("| tool | wall s (median) | min | max | / best peer |")
    print("|---|---|---|---|---|")
    for name, t in times.items():
        print("| %s | %.2f | %.2f | %.2f | %.3f |" %
              (name, statistics.median(t), min(t), max(t), statistics.median(t) / best_peer))


def large(program):
    import importlib.util
    spec = importlib.util.spec_from_file_location("make_heif", os.path.join(
        HERE, "..", "tests", "images", "make-heif.py"))
    make_heif = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(make_heif)
    path = os.path.join(CACHE, "large", "stored.heic")
    heic(path, 7, "16320x12240")
    turned = os.path.join(CACHE, "large", "turned", "photo.heic")
    if not os.path.exists(turned):
        os.makedirs(os.path.dirname(turned), exist_ok=True)
        with open(path, "rb") as f, open(turned, "wb") as g:
            g.write(make_heif.with_boxes(f.read(), [make_heif.irot(1)]))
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
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    if args.large:
        large(program)
    else:
        speed(program, args.rounds)


if __name__ == "__main__":
    main()
