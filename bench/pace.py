#!/usr/bin/env python3
"""Times webpmirror on a phone's folder, photos in subfolders only, with
-j against xargs -P and without -j against the pause's own bound.

The corpus, made once and cached beside bench.py's: 48 JPEG photos of
1600x1200 (2 megapixels), ImageMagick's plasma at fixed seeds, in four
subfolders of 12. The tools, in interleaved rounds, each into a fresh
folder; wall time until the last process has ended:
  webpmirror -j N --wait, N the processors this process may use
  xargs -P N: cwebp -q 10 over the same 48 files
  webpmirror --wait, which pauses 100 ms after each start in a subfolder:
  against the pacing bound, 48 times 100 ms.
"""
import argparse
import os
import statistics
import subprocess

from heif import CACHE, HERE, PROCESSORS, timed, xargs


def corpus():
    folder = os.path.join(CACHE, "phone48", "DCIM")
    paths = []
    for sub in range(4):
        for i in range(12):
            path = os.path.join(folder, "%03dAPPLE" % (100 + sub), "IMG_%04d.jpg" % (12 * sub + i))
            paths.append(path)
            if os.path.exists(path):
                continue
            os.makedirs(os.path.dirname(path), exist_ok=True)
            subprocess.run(["convert", "-seed", str(300 + 12 * sub + i), "-size", "1600x1200",
                            "plasma:fractal", "-quality", "90", path + ".tmp.jpg"], check=True)
            os.rename(path + ".tmp.jpg", path)
    return folder, paths


def webpmirror(program, folder, out, jobs):
    # A copy of the folder's name in out, so that the mirror is out's own.
    os.symlink(folder, os.path.join(out, "DCIM"))
    args = [program, "--wait", "DCIM"] + (["-j", str(jobs)] if jobs else [])
    subprocess.run(args, cwd=out, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


CWEBP = 'cwebp -quiet -q 10 "$1" -o "$(basename "$1" .jpg).webp"'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    folder, paths = corpus()
    tools = {
        "webpmirror -j %d" % PROCESSORS: lambda out: webpmirror(program, folder, out, PROCESSORS),
        "xargs -P %d cwebp -q 10" % PROCESSORS: lambda out: xargs(paths, out, CWEBP),
        "webpmirror (no -j)": lambda out: webpmirror(program, folder, out, None),
    }
    times = {name: [] for name in tools}
    for _ in range(args.rounds):
        for name, run in tools.items():
            times[name].append(timed(run))
    medians = {name: statistics.median(t) for name, t in times.items()}
    xargs_median = medians["xargs -P %d cwebp -q 10" % PROCESSORS]
    bound = 48 * 0.1
    print("%d processors; %d rounds, interleaved; 48 JPEG photos of 1600x1200 in 4 subfolders\n" %
          (PROCESSORS, args.rounds))
    print("| tool | wall s (median) | min | max | / xargs | / pacing bound (%.1f s) |" % bound)
    print("|---|---|---|---|---|---|")
    for name, t in times.items():
        print("| %s | %.2f | %.2f | %.2f | %.3f | %.3f |" %
              (name, medians[name], min(t), max(t), medians[name] / xargs_median,
               medians[name] / bound))


if __name__ == "__main__":
    main()
