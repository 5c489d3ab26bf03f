#!/usr/bin/env python3
"""Measures what the whole program costs, beside the programs a user would pick
instead, each under an Xvfb of its own with a fresh HOME.

Not a test: it prints numbers, it asserts nothing. Every figure is the median
of several runs, with the minimum and maximum.

1. Programs, side by side in every run: galculator and xcalc (when
   installed), the bare JUCE window of the calculator's style
   (bench/BareWindow: no engine, no timer), the calculator and, with
   --baseline, another build of it, both visible and as a ghost. For each:
   start -> window mapped and start -> first paint (the MapNotify of its
   top-level window and the first XDamage report on it or its children, seen
   by an X client of this script), RSS and PSS (/proc/<pid>/smaps_rollup),
   CPU (per-thread run time from schedstat) and wakeups (voluntary +
   involuntary context switches of every thread) at rest with the pointer
   still (after --settle seconds: a program just started or just ghosted
   still settles, the toolkit's own focus checks backing off among others),
   key press -> first damage of the window (an XTEST key press sent by
   the same client), and the child processes it started (its threads'
   /proc/.../children, polled every millisecond from the start to one second
   after the first paint). On a bare Xvfb, and once more under each window
   manager named by --window-manager (started as the end-to-end tests start
   it).
2. Frames: the distinct window rectangles the X server is asked for during the
   ghost animation (window to ghost) and during the reveal (ghost to window),
   counted from the ConfigureNotify events that `xev -event structure` reports
   for the window.
3. With 1, 8 and 16 copies sitting as ghosts (one HOME, ghosted together by
   the global ghost shortcut): CPU and wakeups per copy and writes per second
   of "occupancy.json" and "visible-occupancy-v2.json" per ghost (a write
   moves a new file over the old one: inotify IN_MOVED_TO in the folder);
   galculator and xcalc: as many copies, open.
4. Moving: CPU and wakeups of a ghost (galculator and xcalc: an open window)
   while the pointer circles far from it at 100 XTEST motions a second, one
   turn a second, without a compositor (the ghost is cut to its painted
   pixels and the program watches the pointer itself) and with picom.
5. Reactions, timed from outside on a bare Xvfb through the ConfigureNotify
   events of the window that an X client of this script reads (the time an
   event is read): the pointer crossing out of the open window -> its first
   smaller frame (the leave delay); the pointer's last step onto the ghost's
   centre -> its first larger frame (the rest delay); the start of
   `--ghost-all` -> an open copy's first smaller frame; another copy opened
   over the ghost (same HOME, its window where the first one's was) -> the
   ghost's first move, from that copy's first write of
   "visible-occupancy-v2.json" and from its window's MapNotify.

The programs are copied at the start (waiting while one is missing or being
written), so a rebuild during the run changes nothing.

Usage (after a build):
    python3 bench/engine_bench.py [--app build/velmor-calculator] [--baseline OTHER-BUILD]
        [--bare build/bench/BareWindow] [--seconds 10] [--runs 5] [--keys 7] [--trials 5]
        [--copies 1,8,16] [--window-manager openbox]
        [--only programs|frames|copies|moving|reactions] [--compositor] [--accessibility-bus]
With --accessibility-bus every Xvfb gets a private session bus and an
accessibility bus, turned on as a screen reader turns it on (the programs
then connect to it). With --compositor every Xvfb gets a picom compositing manager (the figures
of a desktop with a compositor); without it, none (the calculator is then cut
to its painted pixels, as on a desktop without one). The moving section runs
without and with one whatever the option. The last table sums up, a column
per program: rest (open, ghost; bare and under each window manager), the
pointer moving elsewhere, the copies and the reactions.
Needs Xvfb, xdotool, xev and xwininfo (x11-utils), ImageMagick, libXdamage
and libXtst, as the end-to-end tests; picom for the moving section, the
window manager named; galculator and xcalc (x11-apps) only to compare.
"""

import argparse
import ctypes
import math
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
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

import velmor_e2e  # noqa: E402
from accessibility_bus import AccessibilityBus  # noqa: E402
from compositing import PICOM_CONFIG, selection_owner  # noqa: E402
from desktop import WindowManager, rects_intersect  # noqa: E402
from velmor_e2e import (GHOST_SIZE, WINDOW_SIZE, App, XvfbDisplay, absolute_geometry, rect_centre,  # noqa: E402
                        wait_for)

# xev prints "ConfigureNotify event, ...\n    event 0x.., window 0x.., (x,y), width w, height h, ..."
CONFIGURE = re.compile(r"ConfigureNotify event[^\n]*\n[^\n]*?\((-?\d+),(-?\d+)\), width (\d+), height (\d+)")


# ---- process figures ------------------------------------------------------
def thread_counters(pid):
    """{thread id: (context switches, voluntary and involuntary; run time in
    ns, the first field of schedstat)} of every thread of pid."""
    counters = {}
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            text = (task / "status").read_text()
            run_time = int((task / "schedstat").read_text().split()[0])
        except (OSError, ValueError, IndexError):
            continue
        switches = sum(int(v) for v in re.findall(r"^(?:non)?voluntary_ctxt_switches:\s+(\d+)", text, re.M))
        counters[task.name] = (switches, run_time)
    return counters


def counters_since(before, pid):
    """(context switches, CPU seconds) of pid's threads since the counters
    before: a thread started meanwhile counts from zero, one that ended is
    left out (what it did is gone with it)."""
    switches = run_time = 0
    for tid, (s, r) in thread_counters(pid).items():
        s0, r0 = before.get(tid, (0, 0))
        switches += s - s0
        run_time += r - r0
    return switches, run_time / 1e9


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
        self.first_seen = {}  # name -> monotonic time its first move was read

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
                    self.first_seen.setdefault(name, time.monotonic())
                offset += 16 + length

    def close(self):
        os.close(self.fd)


def measure(pids, seconds, folder=None):
    """CPU seconds and context switches of each process, and the files moved
    into folder, over the period."""
    writes = FolderWrites(folder) if folder else None
    before = {pid: thread_counters(pid) for pid in pids}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        time.sleep(0.2)
        if writes:
            writes.drain()
    since = {pid: counters_since(before[pid], pid) for pid in pids}
    cpu = {pid: since[pid][1] for pid in pids}
    ctx = {pid: since[pid][0] for pid in pids}
    counts = {}
    if writes:
        writes.drain()
        counts = writes.counts
        writes.close()
    return cpu, ctx, counts


# ---- displays -----------------------------------------------------------------
class BenchDisplay(XvfbDisplay):
    """An Xvfb, with a picom compositor on it when the benchmark is asked for
    one, and a window manager (started as the end-to-end tests start it) when
    one is named."""

    compositor = False
    accessibility_bus = False

    def __init__(self, log_path, compositor=None, window_manager=None):
        super().__init__(log_path)
        self.picom = None
        self.window_manager = None
        self.accessibility = None
        try:
            if BenchDisplay.accessibility_bus:
                self.accessibility = AccessibilityBus(self, Path(log_path).parent)
            if window_manager:
                self.window_manager = WindowManager(self, window_manager, Path(log_path).parent)
            if not (BenchDisplay.compositor if compositor is None else compositor):
                return
            config = Path(log_path).with_name(Path(log_path).stem + "-picom.conf")
            config.write_text(PICOM_CONFIG, encoding="utf-8")
            self.picom = subprocess.Popen(["picom", "--config", str(config)], env=self.env,
                                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL, start_new_session=True)
            wait_for(lambda: selection_owner(self.name, "_NET_WM_CM_S0") != 0, 30, what="picom")
        except BaseException:
            self.stop()
            raise

    def stop(self):
        if self.picom is not None and self.picom.poll() is None:
            self.picom.terminate()
            self.picom.wait(10)
        if self.window_manager is not None:
            self.window_manager.stop()
            self.window_manager = None
        if self.accessibility is not None:
            self.accessibility.stop()
            self.accessibility = None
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
    CONFIGURE_NOTIFY = 22
    SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
    DAMAGE_REPORT_RAW_RECTANGLES = 0

    _error_handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    # A window can be gone (or be InputOnly) by the time it is watched: ignore.
    _ignore_errors = _error_handler_type(lambda display, event: 0)

    def __init__(self, display_name, watch_root=True):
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
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_ulong]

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
        self.pointer = (0, 0)
        self.top_levels = []  # (window, time mapped)
        self.damage_times = []  # (window, time)
        self.configures = []  # (window, time, (x, y, width, height)) of the root's children
        if watch_root:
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
            elif kind == self.CONFIGURE_NOTIFY:
                event_window, window = struct.unpack_from("LL", self.event, 32)
                if event_window == self.root:
                    self.configures.append((window, now, struct.unpack_from("iiii", self.event, 48)))
            elif kind == self.damage_notify:
                drawable = struct.unpack_from("L", self.event, 32)[0]
                self.damage_times.append((drawable, now))
        self.x.XFlush(self.display)

    def motion(self, x, y):
        """Moves the pointer to (x, y) as a mouse does (XTEST motion); returns
        once the server has processed it."""
        self.xtest.XTestFakeMotionEvent(self.display, -1, int(x), int(y), 0)
        self.x.XSync(self.display, 0)
        self.pointer = (int(x), int(y))

    def glide(self, end, step=20, pause=0.01, on_step=None):
        """Moves from where it last put the pointer to end in steps of about
        step pixels, pause seconds apart, reading events meanwhile;
        on_step(point) is called after each step."""
        (x0, y0), (x1, y1) = self.pointer, end
        count = max(abs(x1 - x0), abs(y1 - y0)) // step + 1
        for i in range(1, count + 1):
            point = (x0 + (x1 - x0) * i // count, y0 + (y1 - y0) * i // count)
            self.motion(*point)
            if on_step:
                on_step(point)
            self.wait(pause)

    def wait(self, seconds):
        """Reads events as they come for seconds (an event's time is the time it is read)."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self.pump(left)

    def forget(self):
        """Reads what the server has sent so far and forgets the configures and damage seen."""
        self.wait(0.05)
        self.configures.clear()
        self.damage_times.clear()

    def first_configure(self, window, since, matches, timeout):
        """Monotonic time of the first ConfigureNotify of window (a child of
        the root) at or after since whose rectangle matches, or None."""
        deadline = time.monotonic() + timeout
        while True:
            for w, when, rect in self.configures:
                if w == window and when >= since and matches(rect):
                    return when
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            self.pump(min(left, 0.05))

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


def x_connections(pid, server_pid):
    """How many connections to the X server of server_pid the process holds:
    its Unix sockets whose peer is one of the server's (ss -xp)."""
    owners, peers = {}, {}
    for line in subprocess.run(["ss", "-xpn"], capture_output=True, text=True, timeout=30).stdout.splitlines():
        match = re.match(r"^u_str\s+\S+\s+\d+\s+\d+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s+users:\((.*)\)\s*$", line)
        if match:
            inode = int(match.group(1))
            peers[inode] = int(match.group(2))
            owners[inode] = {int(p) for p in re.findall(r"pid=(\d+)", match.group(3))}
    server = {inode for inode, pids in owners.items() if server_pid in pids}
    return sum(1 for inode, pids in owners.items() if pid in pids and peers[inode] in server)


def at_rest(pid, seconds):
    """(CPU % of one core, wakeups/s) of pid over the period."""
    before = thread_counters(pid)
    time.sleep(seconds)
    switches, cpu = counters_since(before, pid)
    return 100.0 * cpu / seconds, switches / seconds


def client_window(display, top):
    """The application's own window inside a top-level one: the top-level
    itself on a bare X server, the window with a class hint inside the
    frame where a window manager framed it."""
    if display.window_manager is None:
        return top
    match = re.search(r"(0x[0-9a-f]+) [^\n]*\(\"", display.run("xwininfo", "-tree", "-id", str(top)))
    return int(match.group(1), 16) if match else top


def window_size(display, window):
    fields = dict(line.split("=", 1) for line in display.xdotool("getwindowgeometry", "--shell", window).split())
    return int(fields["WIDTH"]), int(fields["HEIGHT"])


# What each program is, how it is started and which keys it takes. The
# calculator and the bare window get a HOME of their own; "ghost" makes the
# calculator ghost after the visible figures and measures it at rest again.
def program_table(app_path, bare_path, baseline_path=None):
    table = []
    if shutil.which("galculator"):
        table.append(("galculator", [shutil.which("galculator")], "1"))
    if shutil.which("xcalc"):
        table.append(("xcalc", [shutil.which("xcalc")], "1"))
    if bare_path and Path(bare_path).exists():
        table.append(("bare JUCE window", [bare_path], None))
    table.append(("calculator", [app_path], "1"))
    if baseline_path:
        table.append(("baseline", [baseline_path], "1"))
    return table


def program_run(name, command, keysym, seconds, keys, folder, ghost, window_manager=None, settle=1.0):
    """Starts one program on an Xvfb of its own (with window_manager running
    there when named) and measures it; returns a dict of figures (several per
    program when it is measured as a ghost too)."""
    display = BenchDisplay(folder / f"xvfb-{name.replace(' ', '-')}.log", window_manager=window_manager)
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
        window = client_window(display, window)
        figures["start -> mapped (ms)"] = 1000 * (mapped - start)
        figures["start -> first paint (ms)"] = 1000 * (painted - start)
        figures["child processes"] = len(children)
        if children:
            print(f"    {name}: started {sorted(children.values())}")
        time.sleep(settle)
        probe.pump(0)
        rss, pss = memory_kib(process.pid)
        figures["RSS (MiB)"], figures["PSS (MiB)"] = rss / 1024, pss / 1024
        figures["CPU at rest (%)"], figures["wakeups/s at rest"] = at_rest(process.pid, seconds)
        figures["X connections"] = x_connections(process.pid, display.process.pid)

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

        # The pointer resting on the window, as while the user reads a result.
        x, y, width, height = absolute_geometry(display, window)
        display.xdotool("mousemove", "--sync", x + width // 2, y + height // 4)
        time.sleep(settle)
        figures["CPU at rest, pointer on it (%)"], figures["wakeups/s at rest, pointer on it"] = \
            at_rest(process.pid, seconds)
        if ghost:
            x, y, _, _ = absolute_geometry(display, window)
            display.xdotool("mousemove", "--sync", x + 150, y + 20)
            display.xdotool("mousemove", "--sync", x + 154, y + 24)
            display.xdotool("mousemove", "--sync", 1900, 1060)
            wait_for(lambda: window_size(display, window) == GHOST_SIZE, 10, what=f"{name} to ghost")
            time.sleep(max(settle, 1.5))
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


def bench_programs(app_path, bare_path, runs, seconds, keys, baseline_path=None, window_managers=(None,),
                   settle=1.0):
    """Figures per row; a row measured under a window manager is named
    "<window manager>: <program>"."""
    table = program_table(app_path, bare_path, baseline_path)
    missing = [p for p in ("galculator", "xcalc") if not shutil.which(p)]
    if missing:
        print(f"  note: {', '.join(missing)} not installed; not compared")
    results = {}
    folder = Path(tempfile.mkdtemp(prefix="velmor-bench-"))
    try:
        for run in range(runs):
            for window_manager in window_managers:
                for name, command, keysym in table:
                    for row, figures in program_run(name, command, keysym, seconds, keys, folder,
                                                    ghost=name in ("calculator", "baseline"),
                                                    window_manager=window_manager, settle=settle).items():
                        row = f"{window_manager}: {row}" if window_manager else row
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
                   ("CPU at rest, pointer on it (%)", 2), ("wakeups/s at rest, pointer on it", 1),
                   ("key -> first damage (ms)", 2), ("child processes", 0), ("X connections", 0)]


def print_programs(results, runs, seconds, settle):
    print(f"\nprograms side by side, {runs} runs each (median, min-max); rest measured over {seconds:.0f} s, "
          f"from {settle:g} s after the first paint (a ghost: {max(settle, 1.5):g} s after it ghosted):")
    rows = list(results)
    width = max(len(r) for r in rows) + 2
    for figure, digits in PROGRAM_FIGURES:
        print(f"  {figure}:")
        for row in rows:
            print(f"    {row:{width}s} {summary(results[row].get(figure, []), digits)}")


def bench_copies(app_path, counts, seconds, runs, settle=1.0):
    """Per number of copies, one dict per run: CPU % and wakeups/s per copy,
    writes/s per ghost of each occupancy file."""
    velmor_e2e.APP_PATH = app_path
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
                time.sleep(max(2.0, settle))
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


# ---- the pointer moving elsewhere, reactions, other programs' copies --------
FAR_AWAY = (1900, 1060)
SCREEN_SIZE = (1920, 1080)
MOTION_RADIUS = 150


def inside(point, rect):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


def start_program(display, probe, command, home, timeout=30):
    """Starts a program with its own HOME; returns (process, window) once its
    top-level window is mapped and has had a moment to paint (window: the
    program's own window, inside a window manager's frame)."""
    env = dict(display.env, HOME=str(home))
    env.pop("XDG_CONFIG_HOME", None)
    known = len(probe.top_levels)
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + timeout
    window = None
    while window is None:
        if time.monotonic() > deadline or process.poll() is not None:
            end_program(process)
            raise RuntimeError(f"{command[0]} did not map a window within {timeout} s")
        probe.pump(0.02)
        # A compositor's overlay window, mapped over the whole screen, is not the program's.
        window = next((w for w, _ in probe.top_levels[known:]
                       if absolute_geometry(display, w)[2:] != SCREEN_SIZE), None)
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        probe.pump(0.05)
    return process, client_window(display, window)


def end_program(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(10)


def settled_ghost(display, window, timeout=10):
    """The ghost's rectangle once it has its size and has stayed put 0.3 s."""
    def settled():
        rect = absolute_geometry(display, window)
        if rect[2:] != GHOST_SIZE:
            return None
        time.sleep(0.3)
        return rect if absolute_geometry(display, window) == rect else None
    return wait_for(settled, timeout, interval=0.05, what="the window to settle as a ghost")


def make_ghost(display, probe, window):
    """Moves the pointer into the window's header and far away again, as a
    mouse does; returns the settled ghost's rectangle."""
    x, y, _, _ = absolute_geometry(display, window)
    probe.glide((x + 150, y + 20))
    time.sleep(0.3)
    probe.glide(FAR_AWAY)
    return settled_ghost(display, window)


class CirclingPointer(threading.Thread):
    """Moves the pointer round a circle at rate motions a second (one turn a
    second), through an X connection of its own, until stopped."""

    def __init__(self, display_name, centre, radius=MOTION_RADIUS, rate=100):
        super().__init__(daemon=True)
        self.probe = XProbe(display_name, watch_root=False)
        self.centre, self.radius, self.rate = centre, radius, rate
        self.stopping = threading.Event()

    def run(self):
        start = time.monotonic()
        step = 0
        while not self.stopping.is_set():
            angle = 2 * math.pi * step / self.rate
            self.probe.motion(self.centre[0] + self.radius * math.cos(angle),
                              self.centre[1] + self.radius * math.sin(angle))
            step += 1
            pause = start + step / self.rate - time.monotonic()
            if pause > 0:
                time.sleep(pause)

    def stop(self):
        self.stopping.set()
        self.join(10)
        self.probe.close()


def circle_centre_away_from(rect, margin=100):
    """A centre for the pointer's circle whose circle keeps margin pixels away from rect."""
    reach = MOTION_RADIUS + margin
    for centre in ((1500, 700), (420, 700), (1500, 300), (420, 300), (960, 540)):
        x, y, w, h = rect
        if x - reach >= centre[0] or centre[0] >= x + w + reach or y - reach >= centre[1] \
                or centre[1] >= y + h + reach:
            return centre
    raise RuntimeError(f"no room for the pointer's circle away from {rect}")


def bench_moving(programs, runs, seconds, folder):
    """CPU % and wakeups/s of a ghost (an open window for the other programs)
    while the pointer circles elsewhere, without and with a compositor:
    {(compositor, label): {"CPU %": [...], "wakeups/s": [...]}}."""
    results = {}
    for run in range(runs):
        for compositor in (False, True):
            for label, command, ghosts in programs:
                display = BenchDisplay(folder / "xvfb-moving.log", compositor=compositor)
                probe = XProbe(display.name)
                home = Path(tempfile.mkdtemp(prefix="home-", dir=folder))
                process = mover = None
                try:
                    probe.motion(*FAR_AWAY)
                    process, window = start_program(display, probe, command, home)
                    rect = make_ghost(display, probe, window) if ghosts else absolute_geometry(display, window)
                    time.sleep(1.0)
                    mover = CirclingPointer(display.name, circle_centre_away_from(rect))
                    mover.start()
                    time.sleep(0.5)
                    cpu, wakeups = at_rest(process.pid, seconds)
                    mover.stop()
                    mover = None
                    if ghosts and absolute_geometry(display, window) != rect:
                        print(f"  note: {label} left its ghost while the pointer moved elsewhere")
                    figures = results.setdefault((compositor, label), {"CPU %": [], "wakeups/s": []})
                    figures["CPU %"].append(cpu)
                    figures["wakeups/s"].append(wakeups)
                finally:
                    if mover:
                        mover.stop()
                    if process:
                        end_program(process)
                    probe.close()
                    display.stop()
                    shutil.rmtree(home, ignore_errors=True)
        print(f"  run {run + 1} of {runs} done")
    return results


REACTIONS = ["leave -> starts shrinking (ms)", "rest on ghost -> starts growing (ms)",
             "--ghost-all -> open copy starts shrinking (ms)",
             "other copy's window row written -> ghost moves (ms)",
             "other copy's window mapped over ghost -> ghost moves (ms)",
             "warped in, out after 0.2 s -> starts shrinking (ms)"]


def bench_reactions(app_path, trials, folder):
    """Each reaction's delays in ms, seen from outside: the first
    ConfigureNotify of the window (on a bare Xvfb) that starts the change,
    after the pointer crossed out of the window, after its last step onto
    the ghost, after the start of `--ghost-all`, after another copy's window
    over the ghost was mapped."""
    values = {name: [] for name in REACTIONS}
    display = BenchDisplay(folder / "xvfb-reactions.log", compositor=False)
    probe = XProbe(display.name)
    processes = []

    def fresh_home():
        return Path(tempfile.mkdtemp(prefix="home-", dir=folder))

    try:
        probe.motion(*FAR_AWAY)
        process, window = start_program(display, probe, [app_path], fresh_home())
        processes.append(process)
        for _ in range(trials):
            rect = absolute_geometry(display, window)
            header = (rect[0] + 150, rect[1] + 20)
            probe.glide(header)
            probe.wait(0.5)
            probe.forget()
            crossed = []
            start = time.monotonic()
            probe.glide(FAR_AWAY, step=30,
                        on_step=lambda p: crossed or inside(p, rect) or crossed.append(time.monotonic()))
            shrinking = probe.first_configure(window, start, lambda r: r[2] < rect[2], 3)
            if shrinking:
                values[REACTIONS[0]].append(1000 * (shrinking - crossed[0]))
            else:
                print("  note: the window did not start shrinking within 3 s of the leave")
            ghost = settled_ghost(display, window)
            probe.wait(0.5)
            probe.forget()
            stepped = []
            start = time.monotonic()
            probe.glide(rect_centre(ghost), on_step=lambda p: stepped.append(time.monotonic()))
            growing = probe.first_configure(window, start, lambda r: r[2] > ghost[2], 3)
            if growing:
                values[REACTIONS[1]].append(1000 * (growing - stepped[-1]))
            else:
                print("  note: the ghost did not start growing within 3 s of the pointer's rest on it")
            wait_for(lambda: absolute_geometry(display, window)[2:] == WINDOW_SIZE, 10, what="the window to open")
            probe.wait(0.3)
        end_program(processes.pop())
        probe.motion(*FAR_AWAY)

        # A program moves the pointer (a warp: no raw input) onto the open
        # window and off it again a moment later.
        for _ in range(trials):
            process, window = start_program(display, probe, [app_path], fresh_home())
            processes.append(process)
            rect = absolute_geometry(display, window)
            probe.wait(1.0)
            display.xdotool("mousemove", "--sync", rect[0] + 150, rect[1] + 20)
            probe.wait(0.2)
            probe.forget()
            start = time.monotonic()
            display.xdotool("mousemove", "--sync", *FAR_AWAY)
            shrinking = probe.first_configure(window, start, lambda r: r[2] < rect[2], 5)
            if shrinking:
                values[REACTIONS[5]].append(1000 * (shrinking - start))
            else:
                print("  note: the window did not start shrinking within 5 s of the warp out")
            end_program(processes.pop())

        for _ in range(trials):
            home = fresh_home()
            first, window = start_program(display, probe, [app_path], home)
            processes.append(first)
            rect = absolute_geometry(display, window)
            env = dict(display.env, HOME=str(home))
            env.pop("XDG_CONFIG_HOME", None)
            probe.forget()
            start = time.monotonic()
            command = subprocess.Popen([app_path, "--ghost-all"], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            shrinking = probe.first_configure(window, start, lambda r: r[2] < rect[2], 5)
            command.wait(30)
            if shrinking:
                values[REACTIONS[2]].append(1000 * (shrinking - start))
            else:
                print("  note: the open copy did not start shrinking within 5 s of --ghost-all")
            ghost = settled_ghost(display, window)
            probe.wait(0.5)
            # Another copy opens its window where the first one's was, over
            # the ghost: the time from its row in the visible file (what the
            # ghost reads) and from its window's map to the ghost's first move.
            writes = FolderWrites(home / ".config" / "VELMOR" / "GhostLayout")
            probe.forget()
            known = len(probe.top_levels)
            start = time.monotonic()
            second = subprocess.Popen([app_path], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, start_new_session=True)
            processes.append(second)
            deadline = start + 30
            moving = None
            while time.monotonic() < deadline and (moving is None or len(probe.top_levels) <= known):
                probe.pump(0.003)
                writes.drain()
                moving = moving or next((t for w, t, r in probe.configures
                                         if w == window and tuple(r[:2]) != ghost[:2]), None)
            writes.drain()
            writes.close()
            if len(probe.top_levels) <= known:
                raise RuntimeError("the second copy did not map its window")
            other, mapped = next((w, t) for w, t in probe.top_levels[known:]
                                 if absolute_geometry(display, w)[2:] != SCREEN_SIZE)
            probe.wait(0.5)
            written = writes.first_seen.get("visible-occupancy-v2.json")
            if not rects_intersect(absolute_geometry(display, other), ghost):
                print(f"  note: the second copy's window {absolute_geometry(display, other)} "
                      f"did not open over the ghost {ghost}")
            elif moving:
                values[REACTIONS[4]].append(1000 * (moving - mapped))
                if written:
                    values[REACTIONS[3]].append(1000 * (moving - written))
            else:
                print("  note: the ghost did not move away from the window opened over it")
            while processes:
                end_program(processes.pop())
            shutil.rmtree(home, ignore_errors=True)
    finally:
        for process in processes:
            end_program(process)
        probe.close()
        display.stop()
    return values


def bench_other_copies(command, count, seconds, runs, folder):
    """CPU % and wakeups/s per copy of another program, count copies open at rest."""
    rows = []
    for _ in range(runs):
        display = BenchDisplay(folder / "xvfb-copies.log", compositor=False)
        probe = XProbe(display.name)
        processes = []
        try:
            probe.motion(*FAR_AWAY)
            home = Path(tempfile.mkdtemp(prefix="home-", dir=folder))
            for _ in range(count):
                processes.append(start_program(display, probe, command, home)[0])
            time.sleep(1.0)
            cpu, ctx, _ = measure([p.pid for p in processes], seconds)
            rows.append({"CPU %/copy": statistics.mean(100 * c / seconds for c in cpu.values()),
                         "wakeups/s/copy": statistics.mean(ctx.values()) / seconds})
        finally:
            for process in processes:
                end_program(process)
            probe.close()
            display.stop()
    return rows


def snapshot(path, folder, wait=900):
    """A copy of a program that the benchmark keeps for the whole run (the
    original may be rebuilt meanwhile): waits until it exists and has not
    changed for 10 s."""
    path = Path(path).resolve()
    deadline = time.monotonic() + wait
    while True:
        try:
            if time.time() - path.stat().st_mtime > 10:
                break
        except FileNotFoundError:
            pass
        if time.monotonic() > deadline:
            sys.exit(f"{path} is missing")
        time.sleep(5)
    target = Path(tempfile.mkdtemp(prefix="velmor-bench-bin-", dir=folder)) / path.name
    shutil.copy2(path, target)
    return str(target)


COLUMNS = ("calculator", "baseline", "galculator", "xcalc")


def print_summary(summary_rows):
    """One table: a row per figure, a column per program."""
    columns = [c for c in COLUMNS if any(c in cells for cells in summary_rows.values())]
    width = max(len(r) for r in summary_rows) + 2
    print("\nsummary (median, min-max):")
    print(f"  {'':{width}s}" + "".join(f"{c:>24s}" for c in columns))
    for row, cells in summary_rows.items():
        digits = 2 if "CPU" in row else 1
        print(f"  {row:{width}s}" + "".join(f"{summary(cells.get(c, []), digits):>24s}" for c in columns))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--app", default=str(ROOT / "build" / "velmor-calculator"))
    parser.add_argument("--baseline", default=None, help="another build of the calculator, measured beside --app")
    parser.add_argument("--bare", default=None, help="the BareWindow program (default: beside --app, bench/BareWindow)")
    parser.add_argument("--seconds", type=float, default=10.0, help="length of each measurement at rest")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between the first paint (or the ghost) and the measurement at rest")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--keys", type=int, default=7, help="key presses timed per run")
    parser.add_argument("--trials", type=int, default=5, help="trials of each reaction timed")
    parser.add_argument("--copies", default="1,8,16")
    parser.add_argument("--only", choices=("programs", "frames", "copies", "moving", "reactions"), action="append")
    parser.add_argument("--compositor", action="store_true",
                        help="run picom on every Xvfb (the moving section runs without and with it anyway)")
    parser.add_argument("--window-manager", choices=WindowManager.NAMES, action="append", default=[],
                        help="run the programs section under this window manager too, beside the bare Xvfb")
    parser.add_argument("--accessibility-bus", action="store_true",
                        help="start a session bus and an accessibility bus (turned on, as a screen reader does) "
                             "on every Xvfb, before the programs")
    args = parser.parse_args()
    BenchDisplay.compositor = args.compositor
    BenchDisplay.accessibility_bus = args.accessibility_bus
    only = set(args.only or ("programs", "frames", "copies", "moving", "reactions"))
    for tool in ("Xvfb", "xdotool", "xev", "stdbuf", "convert", "xwininfo"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (apt-get install xvfb xdotool x11-utils coreutils imagemagick)")
    for name in args.window_manager:
        reason = WindowManager.unavailable(name)
        if reason:
            sys.exit(reason)

    folder = Path(tempfile.mkdtemp(prefix="velmor-bench-run-"))
    try:
        bare = args.bare or str(Path(args.app).resolve().parent / "bench" / "BareWindow")
        app = snapshot(args.app, folder)
        baseline = snapshot(args.baseline, folder) if args.baseline else None
        velmor_e2e.APP_PATH = app
        print(f"program: {Path(args.app).resolve()}; baseline: {args.baseline and Path(args.baseline).resolve()}; "
              f"{os.cpu_count()} CPUs; load average {os.getloadavg()[0]:.2f}; "
              f"{'with' if args.compositor else 'without'} a compositor")
        run_sections(args, only, app, baseline, bare, folder)
        print(f"load average at the end {os.getloadavg()[0]:.2f}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_sections(args, only, app, baseline, bare, folder):
    calculators = [("calculator", app)] + ([("baseline", baseline)] if baseline else [])
    others = [(name, [shutil.which(name)]) for name in ("galculator", "xcalc") if shutil.which(name)]
    table = {}

    def put(row, column, values):
        table.setdefault(row, {})[column] = list(values)

    if "programs" in only:
        desktops = [None] + args.window_manager
        results = bench_programs(app, bare, args.runs, args.seconds, args.keys, baseline, desktops, args.settle)
        print_programs(results, args.runs, args.seconds, args.settle)
        for desktop in desktops:
            prefix = f"{desktop}: " if desktop else ""
            where = desktop or "bare X"
            for state in ("open", "ghost"):
                for figure, short in (("wakeups/s at rest", "wakeups/s"), ("CPU at rest (%)", "CPU %")):
                    row = f"rest, {state}, {where}: {short}"
                    for name, _ in calculators:
                        put(row, name, results.get(f"{prefix}{name}, {'visible' if state == 'open' else 'ghost'}",
                                                   {}).get(figure, []))
                    if state == "open":
                        for name, _ in others:
                            put(row, name, results.get(f"{prefix}{name}", {}).get(figure, []))

    if "frames" in only:
        ghosting, revealing = bench_frames(app, args.runs)
        print(f"\ndistinct window frames over {args.runs} runs (between the start and the end rectangle):")
        for name, values in (("ghost animation (260 ms)", ghosting), ("reveal (130 ms)", revealing)):
            print(f"  {name:26s} median {statistics.median(values):5.1f}  min {min(values):3d}  max {max(values):3d}"
                  f"  runs {values}")

    if "moving" in only:
        programs = [(name, [path], True) for name, path in calculators] + [(n, c, False) for n, c in others]
        results = bench_moving(programs, args.runs, args.seconds, folder)
        print(f"\npointer circling elsewhere at 100 Hz, over {args.seconds:.0f} s, {args.runs} runs "
              "(the calculators as ghosts, the others open):")
        for (compositor, label), figures in results.items():
            where = "with picom" if compositor else "no compositor"
            print(f"  {label:12s} {where:14s} CPU % {summary(figures['CPU %'], 2):>20s}   "
                  f"wakeups/s {summary(figures['wakeups/s']):>20s}")
            for figure, short in (("wakeups/s", "wakeups/s"), ("CPU %", "CPU %")):
                put(f"pointer moving elsewhere, {where}: {short}", label, figures[figure])

    if "copies" in only:
        counts = [int(c) for c in args.copies.split(",")]
        figures = ["CPU %/copy", "wakeups/s/copy", "occupancy.json writes/s/ghost", "visible file writes/s/ghost"]
        for name, path in calculators:
            results = bench_copies(path, counts, args.seconds, args.runs, args.settle)
            print(f"\n{name}: copies sitting as ghosts, over {args.seconds:.0f} s, {args.runs} runs (median, min-max):")
            print(f"  {'copies':>6s}  " + "  ".join(f"{f:>30s}" for f in figures))
            for count, rows in results.items():
                print(f"  {count:6d}  " + "  ".join(f"{summary([r[f] for r in rows], 2):>30s}" for f in figures))
                put(f"{count} copies as ghosts: wakeups/s/copy", name, [r["wakeups/s/copy"] for r in rows])
                put(f"{count} copies as ghosts: CPU %/copy", name, [r["CPU %/copy"] for r in rows])
        velmor_e2e.APP_PATH = app
        for name, command in others:
            for count in counts:
                rows = bench_other_copies(command, count, args.seconds, args.runs, folder)
                put(f"{count} copies as ghosts: wakeups/s/copy", name, [r["wakeups/s/copy"] for r in rows])
                put(f"{count} copies as ghosts: CPU %/copy", name, [r["CPU %/copy"] for r in rows])

    if "reactions" in only:
        for name, path in calculators:
            values = bench_reactions(path, args.trials, folder)
            for reaction, delays in values.items():
                put(reaction, name, delays)
        print(f"\nreactions seen through X, {args.trials} trials each")

    if table:
        print_summary(table)
        print("  (galculator and xcalc: open windows where the calculators are ghosts)")


if __name__ == "__main__":
    main()
