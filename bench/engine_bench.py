#!/usr/bin/env python3
"""Measures the ghost engine on the real program under an Xvfb of its own.

Not a test: it prints numbers, it asserts nothing.

1. Frames: the distinct window rectangles the X server is asked for during the
   ghost animation (window to ghost) and during the reveal (ghost to window),
   counted from the ConfigureNotify events that `xev -event structure` reports
   for the window, over several runs.
2. Idle cost of one copy over a period (30 s by default) as a visible window
   (the pointer never entered it) and as a ghost, beside the bare JUCE window
   of the same style (bench/BareWindow, no timer): CPU time (utime + stime
   from /proc/<pid>/stat) and wakeups (voluntary + involuntary context
   switches of every thread, from /proc/<pid>/task/*/status).
3. With 1, 8 and 16 copies sitting as ghosts (one HOME, ghosted together by
   the global ghost shortcut): CPU per copy and writes per second of
   "occupancy.json" and "visible-occupancy-v2.json" (a write moves a new file
   over the old one: inotify IN_MOVED_TO in the folder, read through libc).

Usage (after a build):
    python3 bench/engine_bench.py [--app build/velmor-calculator]
        [--bare build/bench/BareWindow] [--seconds 30] [--runs 5] [--copies 1,8,16]
Needs Xvfb, xdotool, xev (x11-utils) and ImageMagick, as the end-to-end tests.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import velmor_e2e  # noqa: E402
from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, App, XvfbDisplay, rect_centre, wait_for  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# xev prints "ConfigureNotify event, ...\n    event 0x.., window 0x.., (x,y), width w, height h, ..."
CONFIGURE = re.compile(r"ConfigureNotify event[^\n]*\n[^\n]*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)")


# ---- process figures ------------------------------------------------------
def cpu_seconds(pid):
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def context_switches(pid):
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            text = (task / "status").read_text()
        except OSError:
            continue
        total += sum(int(v) for v in re.findall(r"^(?:non)?voluntary_ctxt_switches:\s+(\d+)", text, re.M))
    return total


class FolderWrites:
    """Counts files moved into a folder, by name, through inotify. Moves out
    of the folder's temporary files are watched too: inotify merges an unread
    event with an identical one before it, and a temporary's unique name
    keeps two moves onto the same target apart."""

    IN_MOVED_FROM = 0x40
    IN_MOVED_TO = 0x80

    def __init__(self, folder):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "inotify_init1")
        if self.libc.inotify_add_watch(self.fd, str(folder).encode(), self.IN_MOVED_FROM | self.IN_MOVED_TO) < 0:
            raise OSError(ctypes.get_errno(), f"inotify_add_watch {folder}")
        self.counts = {}

    def drain(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                return
            offset = 0
            while offset < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, offset)
                name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode()
                if mask & self.IN_MOVED_TO:
                    self.counts[name] = self.counts.get(name, 0) + 1
                offset += 16 + length

    def close(self):
        os.close(self.fd)


def measure(pids, seconds, folder=None):
    """CPU seconds and context switches of each process, and the files moved
    into folder, over the period."""
    writes = FolderWrites(folder) if folder else None
    cpu0 = {pid: cpu_seconds(pid) for pid in pids}
    ctx0 = {pid: context_switches(pid) for pid in pids}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.2)
        if writes:
            writes.drain()
    cpu = {pid: cpu_seconds(pid) - cpu0[pid] for pid in pids}
    ctx = {pid: context_switches(pid) - ctx0[pid] for pid in pids}
    counts = {}
    if writes:
        writes.drain()
        counts = writes.counts
        writes.close()
    return cpu, ctx, counts


# ---- session ------------------------------------------------------------------
class Session:
    """One Xvfb with the copies and helpers started in it; ends them all."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="velmor-bench-"))
        self.display = XvfbDisplay(self.folder / "xvfb.log")
        self.apps = []
        self.others = []
        self.launches = 0

    def home(self):
        home = self.folder / f"home-{len(list(self.folder.glob('home-*')))}"
        home.mkdir()
        return home

    def launch(self, home):
        self.launches += 1
        app = App(self.display, home, self.folder, f"app-{self.launches}")
        self.apps.append(app)
        app.wait_for_window(30)
        app.wait_until_painted(30)
        return app

    def close(self):
        for process in self.others:
            if process.poll() is None:
                process.terminate()
                process.wait(10)
        for app in self.apps:
            try:
                app.close()
            except AssertionError as error:
                print(f"  note: {error}")
        self.display.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def pointer_outside(app):
    app.move_pointer(1900, 1060)


def distinct_frames(session, app, window, trigger, done):
    """Distinct rectangles the window is configured to while trigger() runs
    and until done() returns a final geometry (that one excluded)."""
    xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", window, "-event", "structure"], env=session.display.env,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    time.sleep(0.3)  # xev has selected its events
    start = app.geometry()
    trigger()
    final = done()
    time.sleep(0.3)
    xev.terminate()
    out = xev.communicate(timeout=10)[0]
    frames = []
    for match in CONFIGURE.finditer(out):
        rect = tuple(int(v) for v in match.groups())
        if not frames or frames[-1] != rect:
            frames.append(rect)
    inner = [f for f in frames if f not in (start, final)]
    return len(set(inner)), frames


def bench_frames(app_path, runs):
    session = Session()
    try:
        app = session.launch(session.home())
        window = app.window
        ghosting, revealing = [], []
        for run in range(runs):
            n, frames = distinct_frames(session, app, window, app.enter_and_leave, app.wait_for_ghost)
            ghosting.append(n)
            ghost = app.geometry()
            n, frames = distinct_frames(session, app, window, lambda: app.hover(rect_centre(ghost)),
                                        lambda: app.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE))
            revealing.append(n)
            pointer_outside(app)
            app.wait_for_ghost()
            app.hover(rect_centre(ghost))
            app.wait_for_full_window()
        return ghosting, revealing
    finally:
        session.close()


def bench_idle(app_path, bare_path, seconds):
    results = {}
    session = Session()
    try:
        app = session.launch(session.home())
        pointer_outside(app)
        time.sleep(1)
        results["calculator, visible"] = measure([app.pid], seconds)
        app.enter_and_leave()
        app.wait_for_ghost()
        time.sleep(1)
        results["calculator, ghost"] = measure([app.pid], seconds)
        app.close()
        if bare_path and Path(bare_path).exists():
            bare = subprocess.Popen([bare_path], env=session.display.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            session.others.append(bare)
            wait_for(lambda: session.display.xdotool("search", "--onlyvisible", "--pid", bare.pid, check=False),
                     30, what="the bare window")
            time.sleep(1)
            results["bare JUCE window"] = measure([bare.pid], seconds)
        else:
            print(f"  note: no bare window program at {bare_path}; build the BareWindow target")
    finally:
        session.close()
    return results


def bench_copies(app_path, counts, seconds):
    results = {}
    for count in counts:
        session = Session()
        try:
            home = session.home()
            apps = [session.launch(home) for _ in range(count)]
            apps[-1].wait_for_focus(30)
            pointer_outside(apps[-1])
            apps[-1].key("ctrl+shift+g")
            for app in apps:
                app.wait_for_geometry(lambda g: g[2:] == GHOST_SIZE, 60)
            time.sleep(2)
            folder = apps[0].occupancy_path.parent
            cpu, ctx, writes = measure([a.pid for a in apps], seconds, folder)
            results[count] = (cpu, ctx, writes)
        finally:
            session.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", default=str(ROOT / "build" / "velmor-calculator"))
    parser.add_argument("--bare", default=None, help="the BareWindow program (default: beside --app, bench/BareWindow)")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--copies", default="1,8,16")
    parser.add_argument("--only", choices=("frames", "idle", "copies"), action="append")
    args = parser.parse_args()
    bare = args.bare or str(Path(args.app).resolve().parent / "bench" / "BareWindow")
    velmor_e2e.APP_PATH = str(Path(args.app).resolve())
    only = set(args.only or ("frames", "idle", "copies"))
    for tool in ("Xvfb", "xdotool", "xev", "stdbuf", "convert"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install xvfb xdotool x11-utils coreutils imagemagick)")

    print(f"program: {velmor_e2e.APP_PATH}; {os.cpu_count()} CPUs; load average {os.getloadavg()[0]:.2f}")

    if "frames" in only:
        ghosting, revealing = bench_frames(args.app, args.runs)
        print(f"\ndistinct window frames over {args.runs} runs (between the start and the end rectangle):")
        for name, values in (("ghost animation (260 ms)", ghosting), ("reveal (130 ms)", revealing)):
            print(f"  {name:26s} median {statistics.median(values):5.1f}  min {min(values):3d}  max {max(values):3d}"
                  f"  runs {values}")

    if "idle" in only:
        print(f"\none copy at rest over {args.seconds:.0f} s:")
        print(f"  {'':24s} {'CPU ms':>8s} {'CPU %':>7s} {'wakeups':>8s} {'wakeups/s':>10s}")
        for name, (cpu, ctx, _) in bench_idle(args.app, bare, args.seconds).items():
            (pid,) = cpu
            print(f"  {name:24s} {cpu[pid] * 1000:8.0f} {100 * cpu[pid] / args.seconds:7.2f} {ctx[pid]:8d}"
                  f" {ctx[pid] / args.seconds:10.1f}")

    if "copies" in only:
        counts = [int(c) for c in args.copies.split(",")]
        print(f"\ncopies sitting as ghosts, over {args.seconds:.0f} s:")
        print(f"  {'copies':>6s} {'CPU %/copy':>11s} {'max CPU %':>10s} {'wakeups/s/copy':>15s}"
              f" {'occupancy.json writes/s':>24s} {'visible file writes/s':>22s}")
        for count, (cpu, ctx, writes) in bench_copies(args.app, counts, args.seconds).items():
            per_copy = [100 * c / args.seconds for c in cpu.values()]
            print(f"  {count:6d} {statistics.mean(per_copy):11.2f} {max(per_copy):10.2f}"
                  f" {statistics.mean(ctx.values()) / args.seconds:15.1f}"
                  f" {writes.get('occupancy.json', 0) / args.seconds:24.2f}"
                  f" {writes.get('visible-occupancy-v2.json', 0) / args.seconds:22.2f}")


if __name__ == "__main__":
    main()
