#!/usr/bin/env python3
"""Times webpmirror --max-size 1600 on 24-megapixel JPEG photos against the
tools users reach for to make such copies, and measures the memory of one.

The corpus, made once and cached beside bench.py's: 16 photos of 6000x4000,
ImageMagick's plasma fractal at fixed seeds, lightly blurred, at JPEG
quality 90 (4:2:0, as cameras store them). The tools, each with as many
processes at once as this process may use:
  webpmirror -j N --wait --max-size 1600
  xargs -P N: cwebp -q 10 -resize 1600 0 x.jpg
  xargs -P N: vipsthumbnail -s 1600 -o %s.webp[Q=10] x.jpg
in interleaved rounds, each into a fresh folder; wall time until the last
process has ended. First, one photo alone: the peak resident memory of
webpmirror and of its encoder.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import tempfile

from heif import CACHE, HERE, PROCESSORS, timed, xargs


def corpus():
    folder = os.path.join(CACHE, "jpeg16-24mp")
    paths = [os.path.join(folder, "DSC%04d.jpg" % i) for i in range(16)]
    os.makedirs(folder, exist_ok=True)
    for i, path in enumerate(paths):
        if not os.path.exists(path):
            subprocess.run(["convert", "-seed", str(200 + i), "-size", "6000x4000", "plasma:fractal",
                            "-blur", "0x1", "-sampling-factor", "4:2:0", "-quality", "90",
                            path + ".tmp.jpg"], check=True)
            os.rename(path + ".tmp.jpg", path)
    return folder, paths


def webpmirror(program, folder, out, jobs=PROCESSORS):
    # A copy of the folder's name in out, so that the mirror is out's own.
    os.symlink(folder, os.path.join(out, "photos"))
    subprocess.run([program, "-j", str(jobs), "--wait", "--max-size", "1600", "photos"], cwd=out,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


CWEBP = 'cwebp -quiet -q 10 -resize 1600 0 "$1" -o "$(basename "$1" .jpg).webp"'
VIPS = 'vipsthumbnail -s 1600 -o "$PWD/%s.webp[Q=10]" "$1"'


def speed(program, rounds):
    folder, paths = corpus()
    tools = {
        "webpmirror --max-size 1600": lambda out: webpmirror(program, folder, out),
        "cwebp -q 10 -resize 1600 0": lambda out: xargs(paths, out, CWEBP),
        "vipsthumbnail -s 1600": lambda out: xargs(paths, out, VIPS),
    }
    times = {name: [] for name in tools}
    for _ in range(rounds):
        for name, run in tools.items():
            times[name].append(timed(run))
    ours = statistics.median(times["webpmirror --max-size 1600"])
    print("%d processors; %d rounds, interleaved; 16 JPEG photos of 6000x4000 to 1600\n" %
          (PROCESSORS, rounds))
    print("| tool | wall s (median) | min | max | webpmirror / it |")
    print("|---|---|---|---|---|")
    for name, t in times.items():
        print("| %s | %.2f | %.2f | %.2f | %.3f |" %
              (name, statistics.median(t), min(t), max(t), ours / statistics.median(t)))


def memory(program):
    folder, paths = corpus()
    one = os.path.join(CACHE, "jpeg1-24mp")
    os.makedirs(one, exist_ok=True)
    if not os.path.exists(os.path.join(one, "DSC0000.jpg")):
        shutil.copy(paths[0], one)
    out = tempfile.mkdtemp(prefix="size-memory-")
    try:
        os.symlink(one, os.path.join(out, "photos"))
        # GNU time's peak resident set of the run; the encoder's from the
        # children's rusage, which holds the largest of them.
        timing = subprocess.run(["/usr/bin/time", "-f", "%M", program, "--wait", "--max-size",
                                 "1600", "photos"], cwd=out, check=True, capture_output=True,
                                text=True)
        run_kb = int(timing.stderr.strip().splitlines()[-1])
        children_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        print("one photo of 6000x4000 to 1600: run %d MB, largest process %d MB\n" %
              (run_kb // 1024, children_kb // 1024))
    finally:
        shutil.rmtree(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    # First: the children's peak memory is the largest of every child so far.
    memory(program)
    speed(program, args.rounds)


if __name__ == "__main__":
    main()
