"""Desktops for the end-to-end tests: a real window manager on a test's own X
server, and a panel of the tests' own (a dock window reserving a strip along
one edge of the screen through its EWMH struts, tools/test-panel.c).

DesktopTestCase gives each test an X server with the window manager its class
names already running; a window manager that is not installed, or cannot run
here, skips the test with the reason.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from velmor_e2e import DEFAULT_TIMEOUT, AppTestCase, wait_for

PANEL_PATH = os.environ.get("VELMOR_TEST_PANEL") or str(
    Path(__file__).resolve().parents[2] / "build" / "tests" / "velmor-test-panel")

# The configuration i3 is started with; a test may add lines of its own.
I3_CONFIG = """# i3 config file (v4)
font pango:monospace 8
focus_follows_mouse no
"""

# An i3 rule that floats the calculator's windows whatever they ask for, for
# tests about something else than how the window asks to float.
I3_FLOAT_CALCULATOR = 'for_window [title="^VELMOR Calculator$"] floating enable'


def root_property(display, name):
    """The values of a property of the root window as xprop prints them
    (numbers or window ids as text), or None while it is not set."""
    out = display.run("xprop", "-root", "-notype", name, check=False)
    if "=" not in out and "#" not in out:
        return None
    values = out.split("=", 1)[1] if "=" in out else out.split("#", 1)[1]
    return [v.strip() for v in values.split(",") if v.strip()]


def published_work_area(display):
    """The work area the window manager publishes for the current desktop
    (_NET_WORKAREA) as (x, y, width, height), or None when it publishes none."""
    areas = root_property(display, "_NET_WORKAREA")
    if not areas or len(areas) < 4:
        return None
    desktop = root_property(display, "_NET_CURRENT_DESKTOP")
    index = int(desktop[0]) if desktop else 0
    if len(areas) < 4 * (index + 1):
        index = 0
    return tuple(int(v) for v in areas[4 * index:4 * index + 4])


class WindowManager:
    """One window manager on an X server, started by the test and ended by
    stop() (its whole process group: dbus-run-session starts a bus beside
    it)."""

    NAMES = ("openbox", "xfwm4", "mutter", "i3")

    def __init__(self, display, name, artefacts, i3_rules=()):
        self.display = display
        self.name = name
        self.i3_rules = list(i3_rules)
        self.home = Path(tempfile.mkdtemp(prefix=f"velmor-{name}-"))
        artefacts = Path(artefacts)
        env = dict(display.env, HOME=str(self.home), XDG_CONFIG_HOME=str(self.home / ".config"),
                   XDG_CACHE_HOME=str(self.home / ".cache"), XDG_DATA_HOME=str(self.home / ".local" / "share"))
        for variable in ("DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"):
            env.pop(variable, None)
        self._log = open(artefacts / f"{name}.log", "wb")
        self.process = subprocess.Popen(self.command(), env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        try:
            wait_for(self._ready, 30, interval=0.1, what=f"{name} to manage the screen")
        except BaseException:
            self.stop()
            raise

    @staticmethod
    def unavailable(name):
        """Why the window manager cannot be started here, or None."""
        program = {"openbox": "openbox", "xfwm4": "xfwm4", "mutter": "mutter", "i3": "i3"}[name]
        if not shutil.which(program):
            return f"{program} is not installed"
        if name in ("xfwm4", "mutter") and not shutil.which("dbus-run-session"):
            return "dbus-run-session is not installed"
        return None

    def command(self):
        if self.name == "openbox":
            return ["openbox", "--sm-disable"]
        if self.name == "xfwm4":
            return ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off", "--sm-client-disable"]
        if self.name == "mutter":
            return ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"]
        if self.name == "i3":
            config = self.home / "i3.config"
            config.write_text(I3_CONFIG + "".join(rule + "\n" for rule in self.i3_rules), encoding="utf-8")
            return ["i3", "-c", str(config)]
        raise ValueError(f"unknown window manager {self.name}")

    def _ready(self):
        if self.process.poll() is not None:
            raise AssertionError(f"{self.name} exited with code {self.process.returncode}")
        check = root_property(self.display, "_NET_SUPPORTING_WM_CHECK")
        if not check:
            return False
        # The ones that keep a work area publish it once they manage the screen.
        return self.name == "i3" or published_work_area(self.display) is not None

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(DEFAULT_TIMEOUT)
        self._log.close()
        shutil.rmtree(self.home, ignore_errors=True)


class Panel:
    """A dock along one edge of the screen ("top", "bottom", "left" or
    "right"), thickness pixels thick, reserving that strip."""

    def __init__(self, display, edge, thickness):
        self.display = display
        self.process = subprocess.Popen([PANEL_PATH, edge, str(thickness)], env=display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, bufsize=1, start_new_session=True)
        self._expect("mapped")
        self.edge, self.thickness = edge, thickness

    def _expect(self, word):
        line = self.process.stdout.readline().strip()
        if line != word:
            raise AssertionError(f"the test panel answered {line!r} instead of {word!r}")

    def move(self, edge, thickness):
        """Moves the panel and its struts to another edge or thickness."""
        self.process.stdin.write(f"{edge} {thickness}\n")
        self.process.stdin.flush()
        self._expect("moved")
        self.edge, self.thickness = edge, thickness

    def rect(self, screen):
        """The strip it covers on a screen of (width, height)."""
        width, height = screen
        t = self.thickness
        return {"top": (0, 0, width, t), "bottom": (0, height - t, width, t),
                "left": (0, 0, t, height), "right": (width - t, 0, t, height)}[self.edge]

    def work_area(self, screen):
        """What it leaves of a screen of (width, height)."""
        width, height = screen
        t = self.thickness
        return {"top": (0, t, width, height - t), "bottom": (0, 0, width, height - t),
                "left": (t, 0, width - t, height), "right": (0, 0, width - t, height)}[self.edge]

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(DEFAULT_TIMEOUT)
        self.process.stdout.close()


def rect_inside(inner, outer):
    ix, iy, iw, ih = inner
    ox, oy, ow, oh = outer
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def rects_intersect(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class DesktopTestCase(AppTestCase):
    """An AppTestCase whose X server runs the window manager named by the
    class attribute window_manager (one of WindowManager.NAMES)."""

    window_manager = None
    i3_rules = ()

    def setUp(self):
        reason = WindowManager.unavailable(self.window_manager)
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.wm = WindowManager(self.display, self.window_manager, self.artefacts, self.i3_rules)
        self.addCleanup(self.wm.stop)

    @property
    def screen(self):
        width, height, _ = self.screen_size.split("x")
        return int(width), int(height)

    def start_panel(self, edge, thickness):
        """Starts a panel and waits until the window manager has taken it
        into its work area (where it publishes one)."""
        panel = Panel(self.display, edge, thickness)
        self.addCleanup(panel.stop)
        self.wait_for_work_area(panel)
        return panel

    def move_panel(self, panel, edge, thickness):
        """Moves a panel; returns when the window manager publishes the new
        work area (monotonic time of that moment)."""
        panel.move(edge, thickness)
        self.wait_for_work_area(panel)
        return time.monotonic()

    def wait_for_work_area(self, panel):
        expected = panel.work_area(self.screen)
        if self.window_manager == "i3":
            return
        wait_for(lambda: published_work_area(self.display) == expected, interval=0.02,
                 what=f"{self.window_manager} to publish the work area {expected}")
