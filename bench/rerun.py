#!/usr/bin/env python3
"""Times reruns: webpmirror --update against make and a shell loop.

For each corpus of bench.py: the first run, the rerun with nothing changed,
and the rerun with one image in 60 touched. Then an up-to-date rerun of
trees of 2,000, 10,000 and 50,000 images, whose outputs are copies of one
small WebP file newer than the images, against make -j2 on the same tree.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench

# The layout of webpmirror's mirror tree as make's pattern rules: every file
# at the top level, the .png and .jpg files of each subfolder.
MAKEFILE = """\
all: $(TARGETS)
out/%.webp: corpus/%.png
\t@mkdir -p $(@D) && {cwebp} -q 10 $< -o $@ 2>/dev/null
out/%.webp: corpus/%.jpg
\t@mkdir -p $(@D) && {cwebp} -q 10 $< -o $@ 2>/dev/null
"""

# The shell's test -nt, one image at a time, as users write it.
LOOP = """\
for f in "$@"; do
  rel=${f#corpus/}; o=out/${rel%%.*}.webp
  [ "$o" -nt "$f" ] || { mkdir -p "${o%/*}"; CWEBP -q 10 "$f" -o "$o" 2>/dev/null; }
done
"""


def output_of(rel):
    folder, name = os.path.split(rel)
    return os.path.join(folder, name.split(".")[0] + ".webp")


class Tree:
    """A work folder with corpus/ (a link to the images) and each tool's outputs."""

    def __init__(self, folder, files, cwebp):
        self.work = tempfile.mkdtemp(prefix="webpmirror-rerun-")
        os.symlink(folder, os.path.join(self.work, "corpus"))
        os.makedirs(os.path.join(self.work, "libwebp"))
        os.symlink(cwebp, os.path.join(self.work, "libwebp", "cwebp"))
        self.rels = [os.path.relpath(f, folder) for f in files]
        targets = " ".join("out/" + output_of(r) for r in self.rels)
        with open(os.path.join(self.work, "Makefile"), "w") as makefile:
            makefile.write("TARGETS := %s\n" % targets + MAKEFILE.format(cwebp=cwebp))

    def command(self, tool, webpmirror, cwebp):
        if tool == "webpmirror --update":
            return [webpmirror, "--update", "--wait", "corpus"]
        if tool == "make -j2":
            return ["make", "-s", "-j2"]
        return ["bash", "-c", LOOP.replace("CWEBP", cwebp), "_"] + ["corpus/" + r for r in self.rels]

    def outputs(self, tool):
        """Where the tool writes: webpmirror's mirror tree, or out/."""
        name = "corpus_lin/corpus" if tool.startswith("webpmirror") else "out"
        return os.path.join(self.work, name)

    def remove(self):
        shutil.rmtree(self.work)


TOOLS = ["webpmirror --update", "make -j2", "shell loop -nt"]


def corpus_reruns(webpmirror, cwebp, rounds, only):
    corpora = bench.make_corpora()
    for name, (folder, files, _) in corpora.items():
        if only and name not in only:
            continue
        rows = {(tool, step): [] for tool in TOOLS for step in ("first", "unchanged", "1 in 60")}
        for _ in range(rounds):
            for tool in TOOLS:
                tree = Tree(folder, files, cwebp)
                rows[(tool, "first")].append(bench.run_all(tree.command(tool, webpmirror, cwebp),
                                                           tree.work))
                rows[(tool, "unchanged")].append(
                    bench.run_all(tree.command(tool, webpmirror, cwebp), tree.work))
                # One image in 60 is newer than its output.
                for path in files[::60]:
                    os.utime(path)
                rows[(tool, "1 in 60")].append(bench.run_all(tree.command(tool, webpmirror, cwebp),
                                                             tree.work))
                written = sum(n.endswith(".webp") for _, _, ns in os.walk(tree.outputs(tool))
                              for n in ns)
                if written != len(files):
                    sys.exit("%s wrote %d of %d files" % (tool, written, len(files)))
                tree.remove()
        print("### %s: %d images\n" % (name, len(files)))
        print("| tool | run | wall s | CPU s | peak RSS MB |")
        print("|---|---|---|---|---|")
        for (tool, step), runs in rows.items():
            wall = [r[0] for r in runs]
            cpu = [r[1] for r in runs]
            print("| %s | %s | %.3f ± %.3f | %.3f ± %.3f | %.1f |" % (
                tool, step, statistics.median(wall), bench.spread(wall), statistics.median(cpu),
                bench.spread(cpu), max(r[4] for r in runs) / 1024))
        print()
        sys.stdout.flush()


def scale_tree(count):
    """count tiny images at the top level of one folder."""
    folder = os.path.join(bench.CACHE, "uptodate%d" % count)
    files = [os.path.join(folder, "img%05d.%s" % (i, "jpg" if i % 2 else "png"))
             for i in range(count)]
    for path in files:
        if not os.path.exists(path):
            os.makedirs(folder, exist_ok=True)
            with open(path, "wb") as image:
                image.write(b"image")
    return folder, files


def scale_reruns(webpmirror, cwebp, rounds):
    with tempfile.TemporaryDirectory() as tmp:
        webp = os.path.join(tmp, "small.webp")
        subprocess.run([cwebp, "-quiet", "-q", "10", os.path.join(bench.HERE, "..", "tests",
                                                                   "images", "rgb.png"),
                        "-o", webp], check=True)
        print("### Up-to-date reruns: one folder of tiny images, every output up to date\n")
        print("| images | tool | wall s | CPU s | µs per image | peak RSS MB |")
        print("|---|---|---|---|---|---|")
        # Linux counts a child's memory before its exec, this process's, into its peak.
        floor = bench.run_all(["true"], tmp)
        print("| - | true (the floor of the peak) | %.3f | %.3f | - | %.1f |" % (
            floor[0], floor[1], floor[4] / 1024))
        for count in (2000, 10000, 50000):
            folder, files = scale_tree(count)
            tree = Tree(folder, files, cwebp)
            later = time.time() + 5
            for tool in TOOLS[:2]:
                for rel in tree.rels:
                    out = os.path.join(tree.outputs(tool), output_of(rel))
                    os.makedirs(os.path.dirname(out), exist_ok=True)
                    shutil.copyfile(webp, out)
                    os.utime(out, (later, later))
            runs = {tool: [] for tool in TOOLS[:2]}
            for _ in range(rounds):
                for tool in TOOLS[:2]:
                    runs[tool].append(bench.run_all(tree.command(tool, webpmirror, cwebp),
                                                    tree.work))
            for tool, results in runs.items():
                wall = [r[0] for r in results]
                cpu = [r[1] for r in results]
                print("| %d | %s | %.3f ± %.3f | %.3f ± %.3f | %.1f | %.1f |" % (
                    count, tool, statistics.median(wall), bench.spread(wall),
                    statistics.median(cpu), bench.spread(cpu),
                    statistics.median(wall) / count * 1e6, max(r[4] for r in results) / 1024))
            # The same tree converted in full, by an encoder that does nothing.
            os.remove(os.path.join(tree.work, "libwebp", "cwebp"))
            os.symlink(shutil.which("true"), os.path.join(tree.work, "libwebp", "cwebp"))
            shutil.rmtree(tree.outputs(TOOLS[0]))
            full = bench.run_all([webpmirror, "--wait", "corpus"], tree.work, check=False)
            print("| %d | webpmirror, full run (encoder: true) | %.3f | %.3f | %.1f | %.1f |" % (
                count, full[0], full[1], full[0] / count * 1e6, full[4] / 1024))
            tree.remove()
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--webpmirror", default=os.path.join(bench.HERE, "..", "build", "webpmirror"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--corpus", action="append", help="only these corpora")
    parser.add_argument("--scale-only", action="store_true")
    args = parser.parse_args()
    webpmirror = os.path.abspath(args.webpmirror)
    cwebp = shutil.which("cwebp")
    bench.become_subreaper()
    print("%d processors; %d rounds; times are the median ± half the range.\n"
          % (bench.NPROC, args.rounds))
    if not args.scale_only:
        corpus_reruns(webpmirror, cwebp, args.rounds, args.corpus)
    scale_reruns(webpmirror, cwebp, args.rounds)


if __name__ == "__main__":
    main()
