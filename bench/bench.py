#!/usr/bin/env python3
"""Times webpmirror against the tools users would run instead.

Makes a deterministic corpus (cached outside the repo), runs every tool on
it in interleaved rounds, and prints a Markdown table: wall time until the
last WebP file is written, CPU time, the peak number of encoders running at
once and their peak resident memory, with ratios to the machine's limit and
to the best peer.
"""
import argparse
import ctypes
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
NPROC = os.cpu_count() or 1
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "webpmirror-bench")
PR_SET_CHILD_SUBREAPER = 36
SIZES = ["1200x900", "1600x1200", "2000x1500"]  # 1.1, 1.9 and 3 megapixels
ENCODERS = {"cwebp", "convert", "mogrify"}


def make_image(path, seed, size):
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp" + os.path.splitext(path)[1]
    subprocess.run(["convert", "-seed", str(seed), "-size", size, "plasma:fractal",
                    "-blur", "0x1", tmp], check=True)
    os.rename(tmp, path)


def make_corpora():
    """name -> (folder, list of image paths, whether the files sit in subfolders)."""
    corpora = {}
    top = os.path.join(CACHE, "top60")
    files = [os.path.join(top, "img%02d.%s" % (i, "jpg" if i % 2 else "png")) for i in range(60)]
    corpora["top60"] = (top, files, False)
    sub = os.path.join(CACHE, "sub3x20")
    files = [os.path.join(sub, "s%d" % s, "img%d%02d.%s" % (s, i, "jpg" if i % 2 else "png"))
             for s in range(3) for i in range(20)]
    corpora["sub3x20"] = (sub, files, True)
    small = os.path.join(CACHE, "small400")
    files = [os.path.join(small, "img%03d.%s" % (i, "jpg" if i % 2 else "png")) for i in range(400)]
    corpora["small400"] = (small, files, False)
    seed = 1
    for name, (_, paths, _) in corpora.items():
        for path in paths:
            size = "320x240" if name == "small400" else SIZES[seed % len(SIZES)]
            make_image(path, seed, size)
            seed += 1
    return corpora


class Sampler(threading.Thread):
    """Samples the running encoders: how many, and their total resident memory."""

    def __init__(self):
        super().__init__(daemon=True)
        self.stop = False
        self.peak_count = 0
        self.peak_rss = 0

    def run(self):
        me = os.getpid()
        page_kb = os.sysconf("SC_PAGE_SIZE") // 1024
        while not self.stop:
            parent, encoders = {}, {}
            for entry in os.scandir("/proc"):
                if not entry.name.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry.name) as stat:
                        line = stat.read()
                except OSError:
                    continue
                # pid (comm) state ppid ...; rss is the 24th field
                comm = line[line.index("(") + 1:line.rindex(")")]
                fields = line[line.rindex(")") + 2:].split()
                pid = int(entry.name)
                parent[pid] = int(fields[1])
                if comm in ENCODERS and fields[0] != "Z":
                    encoders[pid] = int(fields[21]) * page_kb
            count, rss = 0, 0
            for pid, kb in encoders.items():  # only this benchmark's own
                while pid in parent and pid != me:
                    pid = parent[pid]
                if pid == me:
                    count += 1
                    rss += kb
            self.peak_count = max(self.peak_count, count)
            self.peak_rss = max(self.peak_rss, rss)
            time.sleep(0.05)


def run_all(command, cwd, stdin=None, check=True):
    """Runs command and waits for it and every process it left behind.

    As the subreaper, this process reaps orphaned encoders itself, so the
    CPU time of every descendant is counted. Gives the wall and CPU time, the
    peak count of encoders and their peak resident memory in KB, and the
    largest peak resident memory of any one process in KB.
    """
    sampler = Sampler()
    sampler.start()
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write(stdin or b"")
    proc.stdin.close()
    cpu, maxrss = 0.0, 0
    while True:
        try:
            pid, status, usage = os.wait4(-1, 0)
        except ChildProcessError:
            break
        cpu += usage.ru_utime + usage.ru_stime
        maxrss = max(maxrss, usage.ru_maxrss)
        if check and pid == proc.pid and os.WEXITSTATUS(status) != 0:
            sys.exit("failed: %s" % command)
    proc.returncode = 0  # reaped above
    wall = time.monotonic() - start
    sampler.stop = True
    sampler.join()
    return wall, cpu, sampler.peak_count, sampler.peak_rss, maxrss


def tools(webpmirror, cwebp):
    """name -> function(folder, files, out) giving (command, cwd, stdin)."""
    encode = '"%s" -q 10 "$1" -o "%s/$(basename "${1%%.*}").webp"'

    def mirror(folder, files, out):
        os.makedirs(os.path.join(out, "libwebp"))
        os.symlink(cwebp, os.path.join(out, "libwebp", "cwebp"))
        os.symlink(folder, os.path.join(out, "corpus"))
        return [webpmirror], out, b"corpus\n"

    # Every encoder's lines held in a pipe and read as they come.
    def quiet(folder, files, out):
        command, cwd, _ = mirror(folder, files, out)
        return command + ["--quiet", "corpus"], cwd, None

    def loop(folder, files, out):
        script = 'for f in "$@"; do "%s" -q 10 "$f" -o "%s/$(basename "${f%%.*}").webp"; done'
        return ["bash", "-c", script % (cwebp, out), "_"] + files, out, None

    def xargs(n):
        def run(folder, files, out):
            script = "printf '%%s\\0' \"$@\" | xargs -0 -n 1 -P %d sh -c '%s' _" % (
                n, encode % (cwebp, out))
            return ["bash", "-c", script, "_"] + files, out, None
        return run

    def parallel(folder, files, out):
        return (["parallel", "-j", str(NPROC), cwebp, "-q", "10", "{}", "-o", out + "/{/.}.webp",
                 ":::"] + files, out, None)

    def mogrify(folder, files, out):
        return ["mogrify", "-path", out, "-format", "webp", "-quality", "10"] + files, out, None

    return {
        "webpmirror": mirror,
        "webpmirror --quiet": quiet,
        "shell loop": loop,
        "xargs -P %d" % NPROC: xargs(NPROC),
        "parallel -j %d" % NPROC: parallel,
        "mogrify": mogrify,
        "xargs -P 0 (no limit)": xargs(0),
    }


def cpu_limit(cwebp, files):
    """Each image's cwebp CPU time, measured alone, summed and spread over the processors."""
    total = 0.0
    with tempfile.TemporaryDirectory() as out:
        for path in files:
            _, cpu, _, _, _ = run_all([cwebp, "-q", "10", path, "-o", os.path.join(out, "x.webp")], out)
            total += cpu
    return total / NPROC


def become_subreaper():
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def spread(values):
    return (max(values) - min(values)) / 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--corpus", action="append", help="only these corpora")
    args = parser.parse_args()
    webpmirror = os.path.abspath(args.webpmirror)
    cwebp = shutil.which("cwebp")
    become_subreaper()

    corpora = make_corpora()
    print("%d processors; %d rounds, interleaved; times are the median ± half the range.\n"
          % (NPROC, args.rounds))
    for name, (folder, files, nested) in corpora.items():
        if args.corpus and name not in args.corpus:
            continue
        limit = cpu_limit(cwebp, files)
        pacing = 0.1 * len(files) if nested else 0.0
        bound = max(limit, pacing)
        results = {tool: [] for tool in tools(webpmirror, cwebp)}
        for _ in range(args.rounds):
            for tool, make in tools(webpmirror, cwebp).items():
                with tempfile.TemporaryDirectory() as out:
                    command, cwd, stdin = make(folder, files, out)
                    results[tool].append(run_all(command, cwd, stdin))
                    written = sum(n.endswith(".webp") for _, _, names in os.walk(out)
                                  for n in names)
                    if written != len(files):
                        sys.exit("%s wrote %d of %d files" % (tool, written, len(files)))
        peers = [statistics.median(r[0] for r in runs)
                 for tool, runs in results.items() if not tool.startswith("webpmirror")]
        best_peer = min(peers)
        print("### %s: %d images; CPU limit %.2f s%s\n" % (
            name, len(files), limit, ", pacing bound %.2f s" % pacing if nested else ""))
        print("| tool | wall s | CPU s | peak encoders | peak RSS MB | / limit | / best peer |")
        print("|---|---|---|---|---|---|---|")
        for tool, runs in results.items():
            wall = [r[0] for r in runs]
            cpu = [r[1] for r in runs]
            print("| %s | %.2f ± %.2f | %.2f ± %.2f | %d | %.0f | %.3f | %.3f |" % (
                tool, statistics.median(wall), spread(wall), statistics.median(cpu), spread(cpu),
                max(r[2] for r in runs), max(r[3] for r in runs) / 1024,
                statistics.median(wall) / bound, statistics.median(wall) / best_peer))
        print()
        sys.stdout.flush()


if __name__ == "__main__":
    main()
