#!/usr/bin/env python3
"""Times webpmirror --watch: how soon a photo's copy follows its close, a
burst against the same photos converted by a plain run, and what hours of
events leave in the process.

The photos are pace.py's 48 JPEGs of 1600x1200, cached. Each measure
starts a watch of its own, in a fresh folder, and stops it with SIGTERM:
  latency: one photo at a time written into the watched folder (opened,
    written, closed); from its close to its copy at its name, against
    cwebp -q 10 of the same photo alone;
  burst: 300 photos (the 48, again and again, under their own names)
    written into the folder at once, from the first one's close to the
    last copy, against webpmirror --wait -j N over the same 300 in a
    folder of their own, N the processors this process may use for both;
  events: 100,000 changes to a file in the watched folder (its time set,
    in bursts of 1,000), then the process's resident memory against what
    it held before them; and its processor time over 10 s with nothing
    arriving.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

from heif import HERE, PROCESSORS
from pace import corpus


def wait_for(path, limit=600):
    end = time.monotonic() + limit
    while not os.path.exists(path):
        if time.monotonic() > end:
            raise SystemExit("no %s within %d s" % (path, limit))
        time.sleep(0.0005)
    return time.monotonic()


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)
    return time.monotonic()


def status(pid, field):
    with open("/proc/%d/status" % pid) as facts:
        for line in facts:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def processor_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Watch:
    """A watch of photos in a fresh folder, its first pass done."""

    def __init__(self, program, first):
        self.work = tempfile.mkdtemp(prefix="watch-bench-")
        self.photos = os.path.join(self.work, "photos")
        os.mkdir(self.photos)
        shutil.copy(first, os.path.join(self.photos, "first.jpg"))
        self.process = subprocess.Popen(
            [program, "--watch", "-j", str(PROCESSORS), "photos"], cwd=self.work,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(self.copy("first.jpg"))

    def copy(self, name):
        return os.path.join(self.work, "photos_lin", "photos", name.rsplit(".", 1)[0] + ".webp")

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.process.wait()
        shutil.rmtree(self.work)


def latency(program, paths, rounds):
    watch = Watch(program, paths[0])
    delays = []
    for i in range(rounds):
        data = open(paths[i % len(paths)], "rb").read()
        name = "late%03d.jpg" % i
        closed = write(os.path.join(watch.photos, name), data)
        delays.append(wait_for(watch.copy(name)) - closed)
    watch.stop()
    alone = []
    with tempfile.TemporaryDirectory() as out:
        for i in range(rounds):
            start = time.monotonic()
            subprocess.run(["cwebp", "-quiet", "-q", "10", paths[i % len(paths)], "-o",
                            os.path.join(out, "a.webp")], check=True)
            alone.append(time.monotonic() - start)
    return delays, alone


def burst(program, paths, count):
    datas = [open(path, "rb").read() for path in paths]
    watch = Watch(program, paths[0])
    names = ["b%03d.jpg" % i for i in range(count)]
    first = None
    for i, name in enumerate(names):
        closed = write(os.path.join(watch.photos, name), datas[i % len(datas)])
        first = first or closed
    last = max(wait_for(watch.copy(name)) for name in names)
    watch.stop()
    with tempfile.TemporaryDirectory() as out:
        folder = os.path.join(out, "photos")
        os.mkdir(folder)
        for i, name in enumerate(names):
            write(os.path.join(folder, name), datas[i % len(datas)])
        start = time.monotonic()
        subprocess.run([program, "--wait", "-j", str(PROCESSORS), "photos"], cwd=out, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        plain = time.monotonic() - start
    return last - first, plain


def events(program, paths, count):
    watch = Watch(program, paths[0])
    pid = watch.process.pid
    notes = os.path.join(watch.photos, "notes.txt")
    write(notes, b"notes")
    time.sleep(1)
    before = status(pid, "VmRSS")
    for i in range(count):
        os.utime(notes, (i, i))
        if i % 1000 == 999:
            time.sleep(0.05)  # a burst's passes
    time.sleep(2)
    after, peak = status(pid, "VmRSS"), status(pid, "VmHWM")
    idle_from = processor_seconds(pid)
    time.sleep(10)
    idle = processor_seconds(pid) - idle_from
    watch.stop()
    return before, after, peak, idle


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--burst", type=int, default=300)
    parser.add_argument("--events", type=int, default=100000)
    parser.add_argument("--webpmirror", default=os.path.join(HERE, "..", "build", "webpmirror"))
    args = parser.parse_args()
    program = os.path.abspath(args.webpmirror)
    _, paths = corpus()
    delays, alone = latency(program, paths, args.rounds)
    print("%d processors; photos of 1600x1200 (2 MP JPEG)\n" % PROCESSORS)
    print("| latency, %d photos one at a time | median ms | max ms |" % args.rounds)
    print("|---|---|---|")
    print("| close to copy, --watch | %.0f | %.0f |" %
          (1000 * statistics.median(delays), 1000 * max(delays)))
    print("| cwebp -q 10 of the photo alone | %.0f | %.0f |" %
          (1000 * statistics.median(alone), 1000 * max(alone)))
    watched, plain = burst(program, paths, args.burst)
    print("\n| burst of %d photos, -j %d | s | / plain run |" % (args.burst, PROCESSORS))
    print("|---|---|---|")
    print("| first close to last copy, --watch | %.2f | %.3f |" % (watched, watched / plain))
    print("| webpmirror --wait over the same photos | %.2f | 1 |" % plain)
    before, after, peak, idle = events(program, paths, args.events)
    print("\n| %s changes of a file, in bursts of 1,000 | kB |" % format(args.events, ","))
    print("|---|---|")
    print("| resident before | %d |\n| resident after | %d |\n| peak | %d |" % (before, after, peak))
    print("\nprocessor time over 10 s with nothing arriving: %.2f s" % idle)


if __name__ == "__main__":
    main()
