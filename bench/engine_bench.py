#!/usr/bin/env python3
"""Measures what the whole program costs, beside the programs a user would pick
instead, each under an Xvfb of its own with a fresh HOME.

Not a test: it prints numbers, it asserts nothing. Every figure is the median
of several runs, with the minimum and maximum.

1. Programs, side by side in every run: galculator and xcalc (when
   installed), the bare JUCE window of the calculator's style
   (bench/BareWindow: no engine, no timer) and the calculator, visible and as
   a ghost. For each: start -> window mapped and start -> first paint (the
   MapNotify of its top-level window and the first XDamage report on it or
   its children, seen by an X client of this script), RSS and PSS
   (/proc/<pid>/smaps_rollup), CPU (per-thread run time from schedstat) and
   wakeups (voluntary + involuntary context switches of every thread) at
   rest, key press -> first damage of the window (an XTEST key press sent by
   the same client), and the child processes it started (its threads'
   /proc/.../children, polled every millisecond from the start to one second
   after the first paint).
2. Frames: the distinct window rectangles the X server is asked for during the
   ghost animation (window to ghost) and during the reveal (ghost to window),
   counted from the ConfigureNotify events that `xev -event structure` reports
   for the window.
3. With 1, 8 and 16 copies sitting as ghosts (one HOME, ghosted together by
   the global ghost shortcut): CPU and wakeups per copy and writes per second
   of "occupancy.json" and "visible-occupancy-v2.json" per ghost (a write
   moves a new file over the old one: inotify IN_MOVED_TO in the folder).

Usage (after a build):
    python3 bench/engine_bench.py [--app build/velmor-calculator]
        [--bare build/bench/BareWindow] [--seconds 10] [--runs 5] [--copies 1,8,16]
        [--only programs|frames|copies] [--compositor]
With --compositor every Xvfb gets a picom compositing manager (the figures
of a desktop with a compositor); without it, none (the calculator is then cut
to its painted pixels, as on a desktop without one).
Needs Xvfb, xdotool, xev (x11-utils), ImageMagick, libXdamage and libXtst, as
the end-to-end tests; galculator and xcalc (x11-apps) only to compare.
"""

import argparse
import ctypes
import os
import random
import re
import select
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
from compositing import PICOM_CONFIG, selection_owner  # noqa: E402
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


# ---- displays -----------------------------------------------------------------
class BenchDisplay(XvfbDisplay):
    """An Xvfb, with a picom compositor on it when the benchmark is asked for one."""

    compositor = False

    def __init__(self, log_path):
        super().__init__(log_path)
        self.picom = None
        if not BenchDisplay.compositor:
            return
        config = Path(log_path).with_name(Path(log_path).stem + "-picom.conf")
        config.write_text(PICOM_CONFIG, encoding="utf-8")
        self.picom = subprocess.Popen(["picom", "--config", str(config)], env=self.env, stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(lambda: selection_owner(self.name, "_NET_WM_CM_S0") != 0, 30, what="picom")

    def stop(self):
        if self.picom is not None and self.picom.poll() is None:
            self.picom.terminate()
            self.picom.wait(10)
        super().stop()


# ---- session ------------------------------------------------------------------
class Session:
    """One Xvfb with the copies and helpers started in it; ends them all."""

    def __init__(self):
        self.folder = Path(tempfile.mkdtemp(prefix="velmor-bench-"))
        self.display = BenchDisplay(self.folder / "xvfb.log")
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


# ---- an X client of our own: structure, damage and XTEST ------------------
class XProbe:
    """One Xlib connection (through ctypes) that watches windows being created
    and mapped on a display, reports damage to them and types keys."""

    CREATE_NOTIFY = 16
    MAP_NOTIFY = 19
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    DAMAGE_REPORT_RAW_RECTANGLES = 0

    _error_handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    # A window can be gone (or be InputOnly) by the time it is watched: ignore.
    _ignore_errors = _error_handler_type(lambda display, event: 0)

    def __init__(self, display_name):
        self.x = ctypes.CDLL("libX11.so.6")
        self.damage_lib = ctypes.CDLL("libXdamage.so.1")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XSetErrorHandler(XProbe._ignore_errors)
        self.damage_lib.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                          ctypes.POINTER(ctypes.c_int)]
        self.damage_lib.XDamageCreate.restype = ctypes.c_ulong
        self.damage_lib.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

        self.display = self.x.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display_name}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage_lib.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value
        self.root = self.x.XDefaultRootWindow(self.display)
        self.fd = self.x.XConnectionNumber(self.display)
        self.event = ctypes.create_string_buffer(192)
        self.watched = set()
        self.top_levels = []  # (window, time mapped)
        self.damage_times = []  # (window, time)
        self.x.XSelectInput(self.display, self.root, self.SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XSync(self.display, 0)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def _watch(self, window):
        if window in self.watched:
            return
        self.watched.add(window)
        self.x.XSelectInput(self.display, window, self.SUBSTRUCTURE_NOTIFY_MASK)
        self.damage_lib.XDamageCreate(self.display, window, self.DAMAGE_REPORT_RAW_RECTANGLES)

    def _watch_tree(self, window):
        self._watch(window)
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if self.x.XQueryTree(self.display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                             ctypes.byref(count)):
            found = [children[i] for i in range(count.value)]
            if children:
                self.x.XFree(children)
            for child in found:
                self._watch_tree(child)

    def pump(self, timeout):
        """Reads what the server sent within timeout seconds; records the
        top-level windows mapped and the damage reports, with their times."""
        self.x.XFlush(self.display)
        if not self.x.XPending(self.display):
            select.select([self.fd], [], [], timeout)
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, self.event)
            now = time.monotonic()
            kind = struct.unpack_from("i", self.event, 0)[0]
            if kind == self.CREATE_NOTIFY:
                parent, window = struct.unpack_from("LL", self.event, 32)
                self._watch(window)
            elif kind == self.MAP_NOTIFY:
                event_window, window = struct.unpack_from("LL", self.event, 32)
                if event_window == self.root:
                    self.top_levels.append((window, now))
                    self._watch_tree(window)
            elif kind == self.damage_notify:
                drawable = struct.unpack_from("L", self.event, 32)[0]
                self.damage_times.append((drawable, now))
        self.x.XFlush(self.display)

    def focus(self, window):
        self.x.XSetInputFocus(self.display, window, 2, 0)  # RevertToParent, CurrentTime
        self.x.XSync(self.display, 0)

    def key_to_damage(self, keysym, timeout=2.0):
        """Presses and releases a key; the seconds from the press to the first
        damage report after it, or None."""
        keycode = self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(keysym.encode()))
        self.pump(0.05)
        self.damage_times.clear()
        start = time.monotonic()
        self.xtest.XTestFakeKeyEvent(self.display, keycode, 1, 0)
        self.x.XFlush(self.display)
        deadline = start + timeout
        while not self.damage_times and time.monotonic() < deadline:
            self.pump(deadline - time.monotonic())
        first = self.damage_times[0][1] - start if self.damage_times else None
        self.xtest.XTestFakeKeyEvent(self.display, keycode, 0, 0)
        self.x.XFlush(self.display)
        self.pump(0.1)
        return first


def children_of(pid):
    """Pids of the processes that the threads of pid started and that still exist."""
    found = set()
    try:
        tasks = list(Path(f"/proc/{pid}/task").iterdir())
    except OSError:
        return found
    for task in tasks:
        try:
            found.update(int(c) for c in (task / "children").read_text().split())
        except OSError:
            pass
    return found


def process_name(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace").strip() \
            or Path(f"/proc/{pid}/comm").read_text().strip()
    except OSError:
        return "?"


def memory_kib(pid):
    """(RSS, PSS) in KiB."""
    text = Path(f"/proc/{pid}/smaps_rollup").read_text()
    values = dict(re.findall(r"^(Rss|Pss):\s+(\d+) kB", text, re.M))
    return int(values["Rss"]), int(values["Pss"])


def run_time_ns(pid):
    """Time every thread of pid has run, in nanoseconds (first field of schedstat)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            continue
    return total


def at_rest(pid, seconds):
    """(CPU % of one core, wakeups/s) of pid over the period."""
    cpu0, ctx0 = run_time_ns(pid), context_switches(pid)
    time.sleep(seconds)
    return 100.0 * (run_time_ns(pid) - cpu0) / 1e9 / seconds, (context_switches(pid) - ctx0) / seconds


def window_size(display, window):
    fields = dict(line.split("=", 1) for line in display.xdotool("getwindowgeometry", "--shell", window).split())
    return int(fields["WIDTH"]), int(fields["HEIGHT"])


# What each program is, how it is started and which keys it takes. The
# calculator and the bare window get a HOME of their own; "ghost" makes the
# calculator ghost after the visible figures and measures it at rest again.
def program_table(app_path, bare_path):
    table = []
    if shutil.which("galculator"):
        table.append(("galculator", [shutil.which("galculator")], "1"))
    if shutil.which("xcalc"):
        table.append(("xcalc", [shutil.which("xcalc")], "1"))
    if bare_path and Path(bare_path).exists():
        table.append(("bare JUCE window", [bare_path], None))
    table.append(("calculator", [app_path], "1"))
    return table


def program_run(name, command, keysym, seconds, keys, folder, ghost):
    """Starts one program on an Xvfb of its own and measures it; returns a dict
    of figures (several per program when it is measured as a ghost too)."""
    display = BenchDisplay(folder / f"xvfb-{name.replace(' ', '-')}.log")
    home = Path(tempfile.mkdtemp(prefix="home-", dir=folder))
    process = None
    probe = None
    figures = {}
    try:
        display.xdotool("mousemove", "--sync", 1900, 1060)
        probe = XProbe(display.name)
        env = dict(display.env, HOME=str(home))
        env.pop("XDG_CONFIG_HOME", None)
        start = time.monotonic()
        process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        children = {}
        mapped = painted = None
        deadline = start + 30
        while time.monotonic() < deadline and (painted is None or time.monotonic() < painted + 1.0):
            probe.pump(0.001)
            for child in children_of(process.pid) - children.keys():
                children[child] = process_name(child)
            if mapped is None and probe.top_levels:
                window, mapped = probe.top_levels[0]
            if mapped is not None and painted is None and probe.damage_times:
                painted = probe.damage_times[0][1]
        if painted is None:
            raise RuntimeError(f"{name} did not map and paint a window within 30 s")
        figures["start -> mapped (ms)"] = 1000 * (mapped - start)
        figures["start -> first paint (ms)"] = 1000 * (painted - start)
        figures["child processes"] = len(children)
        if children:
            print(f"    {name}: started {sorted(children.values())}")
        time.sleep(1.0)
        probe.pump(0)
        rss, pss = memory_kib(process.pid)
        figures["RSS (MiB)"], figures["PSS (MiB)"] = rss / 1024, pss / 1024
        figures["CPU at rest (%)"], figures["wakeups/s at rest"] = at_rest(process.pid, seconds)
        if keysym:
            probe.focus(window)
            time.sleep(0.3)
            latencies = []
            for _ in range(keys):
                time.sleep(random.uniform(0.15, 0.4))  # every phase of the program's own ticks
                latency = probe.key_to_damage(keysym)
                if latency is not None:
                    latencies.append(1000 * latency)
            if latencies:
                figures["key -> first damage (ms)"] = statistics.median(latencies)
        if ghost:
            display.xdotool("mousemove", "--sync", 300, 140)
            display.xdotool("mousemove", "--sync", 304, 144)
            display.xdotool("mousemove", "--sync", 1900, 1060)
            wait_for(lambda: window_size(display, window) == GHOST_SIZE, 10, what=f"{name} to ghost")
            time.sleep(1.5)
            ghost_figures = {"RSS (MiB)": memory_kib(process.pid)[0] / 1024,
                             "PSS (MiB)": memory_kib(process.pid)[1] / 1024}
            ghost_figures["CPU at rest (%)"], ghost_figures["wakeups/s at rest"] = at_rest(process.pid, seconds)
            for child in children_of(process.pid) - children.keys():
                children[child] = process_name(child)
            figures["child processes"] = len(children)
            ghost_figures["child processes"] = len(children)
            return {name + ", visible": figures, name + ", ghost": ghost_figures}
        return {name: figures}
    finally:
        if probe:
            probe.close()
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(10)
        display.stop()
        shutil.rmtree(home, ignore_errors=True)


def bench_programs(app_path, bare_path, runs, seconds, keys):
    table = program_table(app_path, bare_path)
    missing = [p for p in ("galculator", "xcalc") if not shutil.which(p)]
    if missing:
        print(f"  note: {', '.join(missing)} not installed; not compared")
    results = {}
    folder = Path(tempfile.mkdtemp(prefix="velmor-bench-"))
    try:
        for run in range(runs):
            for name, command, keysym in table:
                for row, figures in program_run(name, command, keysym, seconds, keys, folder,
                                                ghost=(name == "calculator")).items():
                    for figure, value in figures.items():
                        results.setdefault(row, {}).setdefault(figure, []).append(value)
            print(f"  run {run + 1} of {runs} done")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return results


def summary(values, digits=1):
    """"median (min-max)" of a list of numbers."""
    if not values:
        return "-"
    if max(values) == min(values):
        return f"{statistics.median(values):.{digits}f}"
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})"


PROGRAM_FIGURES = [("start -> mapped (ms)", 1), ("start -> first paint (ms)", 1), ("RSS (MiB)", 1),
                   ("PSS (MiB)", 1), ("CPU at rest (%)", 2), ("wakeups/s at rest", 1),
                   ("key -> first damage (ms)", 2), ("child processes", 0)]


def print_programs(results, runs, seconds):
    print(f"\nprograms side by side, {runs} runs each (median, min-max); rest measured over {seconds:.0f} s:")
    rows = list(results)
    width = max(len(r) for r in rows) + 2
    for figure, digits in PROGRAM_FIGURES:
        print(f"  {figure}:")
        for row in rows:
            print(f"    {row:{width}s} {summary(results[row].get(figure, []), digits)}")


def bench_copies(app_path, counts, seconds, runs):
    """Per number of copies, one dict per run: CPU % and wakeups/s per copy,
    writes/s per ghost of each occupancy file."""
    results = {count: [] for count in counts}
    for run in range(runs):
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
                results[count].append({
                    "CPU %/copy": statistics.mean(100 * c / seconds for c in cpu.values()),
                    "wakeups/s/copy": statistics.mean(ctx.values()) / seconds,
                    "occupancy.json writes/s/ghost": writes.get("occupancy.json", 0) / seconds / count,
                    "visible file writes/s/ghost": writes.get("visible-occupancy-v2.json", 0) / seconds / count,
                })
            finally:
                session.close()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", default=str(ROOT / "build" / "velmor-calculator"))
    parser.add_argument("--bare", default=None, help="the BareWindow program (default: beside --app, bench/BareWindow)")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each measurement at rest")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keys", type=int, default=7, help="key presses timed per run")
    parser.add_argument("--copies", default="1,8,16")
    parser.add_argument("--only", choices=("programs", "frames", "copies"), action="append")
    parser.add_argument("--compositor", action="store_true", help="run picom on every Xvfb")
    args = parser.parse_args()
    BenchDisplay.compositor = args.compositor
    bare = args.bare or str(Path(args.app).resolve().parent / "bench" / "BareWindow")
    velmor_e2e.APP_PATH = str(Path(args.app).resolve())
    only = set(args.only or ("programs", "frames", "copies"))
    for tool in ("Xvfb", "xdotool", "xev", "stdbuf", "convert"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install xvfb xdotool x11-utils coreutils imagemagick)")

    print(f"program: {velmor_e2e.APP_PATH}; {os.cpu_count()} CPUs; load average {os.getloadavg()[0]:.2f}; "
          f"{'with' if args.compositor else 'without'} a compositor")

    if "programs" in only:
        results = bench_programs(velmor_e2e.APP_PATH, bare, args.runs, args.seconds, args.keys)
        print_programs(results, args.runs, args.seconds)

    if "frames" in only:
        ghosting, revealing = bench_frames(args.app, args.runs)
        print(f"\ndistinct window frames over {args.runs} runs (between the start and the end rectangle):")
        for name, values in (("ghost animation (260 ms)", ghosting), ("reveal (130 ms)", revealing)):
            print(f"  {name:26s} median {statistics.median(values):5.1f}  min {min(values):3d}  max {max(values):3d}"
                  f"  runs {values}")

    if "copies" in only:
        counts = [int(c) for c in args.copies.split(",")]
        results = bench_copies(args.app, counts, args.seconds, args.runs)
        print(f"\ncopies sitting as ghosts, over {args.seconds:.0f} s, {args.runs} runs (median, min-max):")
        figures = ["CPU %/copy", "wakeups/s/copy", "occupancy.json writes/s/ghost", "visible file writes/s/ghost"]
        print(f"  {'copies':>6s}  " + "  ".join(f"{f:>30s}" for f in figures))
        for count, rows in results.items():
            print(f"  {count:6d}  " + "  ".join(f"{summary([r[f] for r in rows], 2):>30s}" for f in figures))


if __name__ == "__main__":
    main()
