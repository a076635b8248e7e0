#!/usr/bin/env python3
"""Times reruns: webpmirror --update against make and a shell loop.

For each corpus of bench.py: the first run, the rerun with nothing changed,
and the rerun with one image in 60 touched. Then up-to-date reruns of large
trees of tiny images, at the top level, one level down and three levels
down (with -r), whose outputs are copies of one small WebP file newer than
the images, against make -r on the same tree; and on the deepest one,
--dry-run and --update --delete against the up-to-date rerun.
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


# make at its best for an up-to-date check: no built-in rules (-r), one
# pattern rule, so two stats a target.
MAKEFILE_R = """\
all: $(TARGETS)
out/%.webp: corpus/%.jpg
\t@mkdir -p $(@D) && {cwebp} -q 10 $< -o $@ 2>/dev/null
"""


def jpg_tree(name, count, widths):
    """count tiny .jpg images spread evenly over the folders of a tree with
    widths[i] folders in each folder of level i (none: the top level)."""
    folder = os.path.join(bench.CACHE, name)
    leaves = [""]
    for width in widths:
        leaves = [os.path.join(leaf, "d%02d" % i) for leaf in leaves for i in range(width)]
    files = [os.path.join(folder, leaves[i % len(leaves)], "img%05d.jpg" % i) for i in range(count)]
    for path in files:
        if not os.path.exists(path):
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as image:
                image.write(b"image")
    return folder, files


def record_of(webpmirror, cwebp):
    """The record of a mirror as a run of webpmirror leaves it: its copies
    dated like their photos."""
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, "corpus"))
        shutil.copyfile(os.path.join(bench.HERE, "..", "tests", "images", "rgb.png"),
                        os.path.join(tmp, "corpus", "a.png"))
        subprocess.run([webpmirror, "--wait", "--quiet", "corpus"], cwd=tmp, check=True,
                       env=dict(os.environ, PATH=os.path.dirname(cwebp)))
        with open(os.path.join(tmp, "corpus_lin", "corpus.webpmirror")) as record:
            return record.read()


def up_to_date(tree, tool, webp, record=None):
    """Puts a copy of webp at every output of tool: 5 s newer than its image,
    or, with webpmirror's record, with its image's time, as that run makes
    them."""
    later = time.time() + 5
    for rel in tree.rels:
        out = os.path.join(tree.outputs(tool), output_of(rel))
        os.makedirs(os.path.dirname(out), exist_ok=True)
        shutil.copyfile(webp, out)
        if record is None:
            os.utime(out, (later, later))
        else:
            taken = os.stat(os.path.join(tree.work, "corpus", rel)).st_mtime_ns
            os.utime(out, ns=(taken, taken))
    if record is not None:
        with open(os.path.join(tree.work, "corpus_lin", "corpus.webpmirror"), "w") as out:
            out.write(record)


def row(count, tool, results):
    wall = [r[0] for r in results]
    cpu = [r[1] for r in results]
    print("| %d | %s | %.3f ± %.3f | %.3f ± %.3f | %.1f | %.1f |" % (
        count, tool, statistics.median(wall), bench.spread(wall), statistics.median(cpu),
        bench.spread(cpu), statistics.median(wall) / count * 1e6, max(r[4] for r in results) / 1024))


def scale_reruns(webpmirror, cwebp, rounds, only):
    """Up-to-date reruns of large trees against make -r, and the cost of a
    full walk: webpmirror with an encoder that does nothing against find |
    xargs starting the same. webpmirror's mirror is dated, as its runs
    leave it: no copy's head is read."""
    record = record_of(webpmirror, cwebp)
    trees = [("top2000", 2000, []), ("top10000", 10000, []), ("top50000", 50000, []),
             ("sub2000", 2000, [100]), ("deep5000", 5000, [10, 10, 5]),
             ("deep50000", 50000, [10, 10, 50])]
    if only:
        trees = [tree for tree in trees if tree[0] in only]
    with tempfile.TemporaryDirectory() as tmp:
        webp = os.path.join(tmp, "small.webp")
        subprocess.run([cwebp, "-quiet", "-q", "10", os.path.join(bench.HERE, "..", "tests",
                                                                   "images", "rgb.png"),
                        "-o", webp], check=True)
        print("### Large trees of tiny images\n")
        print("Up to date: every output a copy of one small WebP file, 5 s newer than its image;"
              " webpmirror's with its image's time, in a mirror whose record says so.\n")
        print("| images | tool | wall s | CPU s | µs per image | peak RSS MB |")
        print("|---|---|---|---|---|---|")
        # Linux counts a child's memory before its exec, this process's, into its peak.
        floor = bench.run_all(["true"], tmp)
        print("| - | true (the floor of the peak) | %.3f | %.3f | - | %.1f |" % (
            floor[0], floor[1], floor[4] / 1024))
        for name, count, widths in trees:
            folder, files = jpg_tree(name, count, widths)
            levels = len(widths)
            tree = Tree(folder, files, cwebp)
            with open(os.path.join(tree.work, "Makefile.r"), "w") as makefile:
                makefile.write("TARGETS := %s\n" % " ".join("out/" + output_of(r) for r in tree.rels)
                               + MAKEFILE_R.format(cwebp=cwebp))
            deep = ["-r"] if levels > 1 else []
            label = "webpmirror --update" + (" -r" if deep else "")
            commands = {label: [webpmirror, "--update", "--wait"] + deep + ["corpus"],
                        "make -s -j2 -r": ["make", "-s", "-j2", "-r", "-f", "Makefile.r"]}
            up_to_date(tree, "webpmirror", webp, record)
            up_to_date(tree, "make", webp)
            runs = {tool: [] for tool in commands}
            for _ in range(rounds):
                for tool, command in commands.items():
                    runs[tool].append(bench.run_all(command, tree.work))
            leaves = 1
            for width in widths:
                leaves *= width
            where = ("at the top level" if not levels else
                     "in %d folders %d deep" % (leaves, levels) if levels > 1 else
                     "in %d subfolders" % leaves)
            for tool, results in runs.items():
                row(count, "%s (%s)" % (tool, where), results)
            # Every image through the walk and a start, by an encoder that does nothing.
            os.remove(os.path.join(tree.work, "libwebp", "cwebp"))
            os.symlink(shutil.which("true"), os.path.join(tree.work, "libwebp", "cwebp"))
            if not levels:
                # A subfolder's starts are paced at 100 ms each: only the top level is timed.
                shutil.rmtree(tree.outputs("webpmirror"))
                row(count, "webpmirror, full run (encoder: true)",
                    [bench.run_all([webpmirror, "--wait", "corpus"], tree.work, check=False)])
            find = "find -L corpus -name '*.jpg' | xargs -P2 -n1 true"
            row(count, find.replace("|", "\\|"), [bench.run_all(["sh", "-c", find], tree.work)])
            tree.remove()
        print()


def plan_reruns(webpmirror, cwebp, rounds):
    """What --dry-run and --delete cost over the up-to-date rerun of the
    deep tree: the dry run walks it and says what it would do, and --delete
    also lists every mirror folder, here with nothing to delete."""
    with tempfile.TemporaryDirectory() as tmp:
        webp = os.path.join(tmp, "small.webp")
        subprocess.run([cwebp, "-quiet", "-q", "10", os.path.join(bench.HERE, "..", "tests",
                                                                   "images", "rgb.png"),
                        "-o", webp], check=True)
        folder, files = jpg_tree("deep50000", 50000, [10, 10, 50])
        tree = Tree(folder, files, cwebp)
        up_to_date(tree, "webpmirror", webp, record_of(webpmirror, cwebp))
        commands = {
            "webpmirror --update -r": [webpmirror, "--update", "--wait", "-r", "corpus"],
            "webpmirror --update --delete -r": [webpmirror, "--update", "--delete", "--wait", "-r",
                                                "corpus"],
            "webpmirror -n -r (50,000 to convert)": [webpmirror, "-n", "-r", "corpus"],
            "webpmirror -n --update -r": [webpmirror, "-n", "--update", "-r", "corpus"],
        }
        runs = {tool: [] for tool in commands}
        for _ in range(rounds):
            for tool, command in commands.items():
                runs[tool].append(bench.run_all(command, tree.work))
        print("### Foreseen and kept in step: 50,000 images in 5,000 folders 3 deep, up to date\n")
        print("| images | tool | wall s | CPU s | µs per image | peak RSS MB |")
        print("|---|---|---|---|---|---|")
        for tool, results in runs.items():
            row(len(files), tool, results)
        base = statistics.median(r[0] for r in runs["webpmirror --update -r"])
        for tool, results in runs.items():
            print("\n%s: %.3f × the rerun's wall time" % (
                tool, statistics.median(r[0] for r in results) / base), end="")
        print("\n")
        tree.remove()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--webpmirror", default=os.path.join(bench.HERE, "..", "build", "webpmirror"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--corpus", action="append",
                        help="only these corpora, or with --scale-only these trees (top10000...)")
    parser.add_argument("--scale-only", action="store_true")
    parser.add_argument("--plan-only", action="store_true",
                        help="only --dry-run and --delete against the rerun")
    args = parser.parse_args()
    webpmirror = os.path.abspath(args.webpmirror)
    cwebp = shutil.which("cwebp")
    bench.become_subreaper()
    print("%d processors; %d rounds; times are the median ± half the range.\n"
          % (bench.NPROC, args.rounds))
    if not args.scale_only and not args.plan_only:
        corpus_reruns(webpmirror, cwebp, args.rounds, args.corpus)
    if not args.plan_only:
        scale_reruns(webpmirror, cwebp, args.rounds, args.corpus)
    if not args.scale_only:
        plan_reruns(webpmirror, cwebp, args.rounds)


if __name__ == "__main__":
    main()
