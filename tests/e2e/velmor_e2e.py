"""End-to-end harness: the real velmor-calculator binary under an Xvfb of its own.

An XvfbDisplay is one private X server; an App is one running copy of the
program on such a display, with its own HOME (several copies may share one).
Input goes through xdotool (XTEST, like a real keyboard and mouse), output is
read back from the files the program writes, the window geometry and
screenshots. Every wait polls with a generous timeout.
"""

import fcntl
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

APP_PATH = os.environ.get("VELMOR_APP") or str(Path(__file__).resolve().parents[2] / "build" / "velmor-calculator")
ARTEFACT_ROOT = Path(os.environ.get("VELMOR_E2E_ARTEFACTS") or Path(tempfile.gettempdir()) / "velmor-e2e")
WINDOW_TITLE = "VELMOR Calculator"
DEFAULT_TIMEOUT = 10.0

# The content component covers the window exactly.
CONTENT_INSET = 0
HEADER_HEIGHT = 42

# The window and its ghost at the default ghost scale (0.5); ghosts keep this
# gap from every other copy's rectangle; a row older than STALE_AGE seconds is
# stale.
WINDOW_SIZE = (420, 620)
GHOST_SIZE = (210, 310)
GHOST_GAP = 12
STALE_AGE = 3.0

# Keypad labels by index (row * 4 + column).
KEYPAD = ["AC", "±", "%", "÷",
          "7", "8", "9", "×",
          "4", "5", "6", "−",
          "1", "2", "3", "+",
          "0", ".", "⌫", "="]


def key_rect(label, content_width):
    """(x, y, w, h) of a keypad key in the content's coordinates."""
    k = (content_width - 64) // 4
    row, column = divmod(KEYPAD.index(label), 4)
    return 20 + column * (k + 8), 176 + 76 * row, k, 68


# Controls of the settings and palette faces by name: their rectangles in the
# content's coordinates for a content of width w and height h.
SLIDERS = ["Ghost Scale", "Border Width", "Label Font Size"]
PANEL_CONTROLS = {
    "Border": lambda w, h: (110, 334, 92, 28),
    "Label": lambda w, h: (220, 334, 82, 28),
    "Animation": lambda w, h: (320, 334, 110, 28),
    "Dark theme": lambda w, h: (445, 334, 120, 28),
    "Border Color": lambda w, h: (110, 390, 130, 32),
    "Reset Baseline": lambda w, h: (260, 390, 140, 32),
    "Back": lambda w, h: (36, h - 58, 90, 32),
}


def panel_control_rect(name, width, height):
    """(x, y, w, h) of a settings or palette control in the content's
    coordinates: a slider's editable value box (58 x 22, at the slider's left),
    a toggle or button by its text, or a palette swatch by its text "1" to "12"."""
    if name in SLIDERS:
        m = min(width, 600)
        return width - m + 248, 130 + 64 * SLIDERS.index(name) + 6, 58, 22
    if name in PANEL_CONTROLS:
        return PANEL_CONTROLS[name](width, height)
    row, column = divmod(int(name) - 1, 4)
    return (width - 330) // 2 + 86 * column, 130 + 86 * row, 72, 72


def global_ghost_path(home):
    return Path(home) / ".config" / "VELMOR" / "Core" / "global-ghost.json"


def write_global_ghost(home, issued_at, command="ghost-all"):
    """Writes the global ghost file as another copy would: whole, through a
    sibling moved over it, so no reader ever sees half a file."""
    path = global_ghost_path(home)
    path.parent.mkdir(parents=True, exist_ok=True)
    temporary = path.with_name(path.name + ".tmp-e2e")
    temporary.write_text(json.dumps({"command": command, "issuedAt": issued_at}), encoding="utf-8")
    os.replace(temporary, path)


def centred_rect(rect, size):
    """A rectangle of the given size centred on rect (integer halves)."""
    x, y, w, h = rect
    return x + w // 2 - size[0] // 2, y + h // 2 - size[1] // 2, size[0], size[1]


def rect_centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def rect_separation(a, b):
    """How far apart two rectangles lie along the axis that separates them best:
    negative when they overlap, 0 when they touch."""
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return max(bx - (ax + aw), ax - (bx + bw), by - (ay + ah), ay - (by + bh))


def row_rect(row):
    return row["x"], row["y"], row["width"], row["height"]


def read_json(path, lock_path=None):
    """The JSON in a file, or None while it is missing or not (yet) valid.
    With a lock, read as a copy reads the file: under its lock, since copies
    refresh their rows over the occupancy files' own bytes and a reader
    without the lock may catch a part of such a write. Where another process
    keeps the lock (a test holding it on purpose), read without it after a
    second."""
    descriptor = None
    if lock_path is not None:
        try:
            descriptor = os.open(lock_path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC, 0o600)
        except OSError:
            pass  # no lock folder yet: no copy has written
    try:
        deadline = time.monotonic() + 1.0
        while descriptor is not None:
            try:
                fcntl.flock(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    break
                time.sleep(0.005)
        return json.loads(Path(path).read_text(encoding="utf-8"))
    except (FileNotFoundError, ValueError):
        return None
    finally:
        if descriptor is not None:
            os.close(descriptor)


def settings_text(visible, display=(0, 0, 1920, 1080)):
    """A settings file whose saved window placement is visible (x, y, w, h) on
    the given display, everything else at its default."""
    def rect(r):
        return dict(zip(("x", "y", "width", "height"), r))
    placement = {"valid": True, "bounds": rect(visible), "displayBounds": rect(display), "displayScale": 1.0}
    return json.dumps({"schemaVersion": 1, "visible": placement})


def appearance_settings_text(visible, **settings):
    """Like settings_text, with some values of the "settings" object given too,
    e.g. darkTheme=False, baseColour="e6ff4040" (hex ARGB), borderWidth=4.0."""
    data = json.loads(settings_text(visible))
    data["settings"] = settings
    return json.dumps(data)


def premultiplied(argb):
    """The RGB an ARGB colour leaves on the black screen of a bare X server: a
    translucent window's pixels reach the screen premultiplied by their alpha."""
    alpha = (argb >> 24) & 0xFF
    return tuple(round(((argb >> shift) & 0xFF) * alpha / 255) for shift in (16, 8, 0))


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def end_process(process):
    """Ends a helper program the test started: SIGTERM, then SIGKILL."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(DEFAULT_TIMEOUT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(DEFAULT_TIMEOUT)


def absolute_geometry(display, window):
    """(x, y, width, height) of a window on the screen, as the server says
    (xdotool misplaces windows that a window manager framed)."""
    fields = dict(line.strip().split(":", 1) for line in display.run("xwininfo", "-id", str(window)).splitlines()
                  if ":" in line)
    return tuple(int(fields[k].strip()) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def wait_for(probe, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls probe() until it returns something truthy and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class Screenshot:
    """A PNG of the whole screen plus its pixels, read through ImageMagick."""

    def __init__(self, path):
        self.path = Path(path)
        ppm = subprocess.run(["convert", str(self.path), "-depth", "8", "ppm:-"],
                             check=True, capture_output=True, timeout=60).stdout
        # The header ends with one whitespace byte after the maximum value;
        # the pixels start right after it, even with a first byte that looks
        # like whitespace (a dark background's 0x0a to 0x0d, for example).
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        if not header:
            raise ValueError(f"unexpected image format in {self.path}")
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self._data = ppm[header.end():]

    def pixel(self, x, y):
        offset = 3 * (y * self.width + x)
        return tuple(self._data[offset:offset + 3])

    def region(self, x, y, w, h):
        """The raw RGB bytes of a rectangle, for comparing two shots."""
        return b"".join(self._data[3 * (row * self.width + x):3 * (row * self.width + x + w)]
                        for row in range(y, y + h))


class XvfbDisplay:
    """A private X server; the server picks a free display number itself."""

    def __init__(self, log_path, size="1920x1080x24", extra_args=()):
        # -noreset: the server would otherwise reset whenever its last client
        # leaves, refusing a copy started right after another ended.
        self._start_server(log_path, lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", size,
                                                 "-nolisten", "tcp", "-noreset", *extra_args])

    def _start_server(self, log_path, command, env=None):
        """Starts an X server (command(fd) gives its arguments, to announce its
        display number on fd) and waits until it listens."""
        read_end, write_end = os.pipe()
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen(command(write_end), env=env, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                        stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.name = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("XAUTHORITY", None)

    def _read_display_number(self, read_end):
        text = b""
        deadline = time.monotonic() + 30
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or self.process.poll() is not None:
                raise RuntimeError("Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], remaining)
            if ready:
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError("Xvfb closed its display pipe without a number")
                text += chunk
        return int(text)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True, text=True,
                              timeout=60).stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *map(str, args), check=check)

    def clipboard_text(self):
        """The text on the CLIPBOARD selection as another client reads it, or
        None while no client owns it."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                                text=True, timeout=30)
        return result.stdout if result.returncode == 0 else None

    def screenshot(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run("import", "-window", "root", str(path))
        return Screenshot(path)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self._log.close()


class App:
    """One running copy of the calculator with the given HOME; its output and
    start-up screenshot go to the artefact folder under the given name."""

    def __init__(self, display, home, artefacts, name="app"):
        self.display = display
        self.home = Path(home)
        self.artefacts = Path(artefacts)
        self.name = name
        env = dict(display.env, HOME=str(self.home))
        env.pop("XDG_CONFIG_HOME", None)
        self._log = open(self.artefacts / f"{name}.log", "wb")
        self.process = subprocess.Popen([APP_PATH], env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.process.pid
        self.window = None

    # ---- files -------------------------------------------------------------
    @property
    def preferences_path(self):
        return self.home / ".config" / "VELMOR" / "Calculator" / "org.velmor.calculator.json"

    def preferences(self):
        """The calculator preferences as written, or None while there is no file."""
        try:
            return json.loads(self.preferences_path.read_text(encoding="utf-8"))
        except FileNotFoundError:
            return None

    @property
    def config_dir(self):
        return self.home / ".config" / "VELMOR"

    @property
    def occupancy_path(self):
        return self.config_dir / "GhostLayout" / "occupancy.json"

    @property
    def visible_occupancy_path(self):
        return self.config_dir / "GhostLayout" / "visible-occupancy-v2.json"

    @property
    def settings_path(self):
        return self.config_dir / "Core" / "org.velmor.calculator.json"

    def settings(self):
        """The settings file as written, or None while it is missing or unreadable."""
        return read_json(self.settings_path)

    def wait_for_settings(self, expected, timeout=DEFAULT_TIMEOUT):
        """Waits until the "settings" object of the settings file holds the
        expected values (a dict of some of its keys); returns the whole file."""
        last = [None]

        def probe():
            last[0] = self.settings()
            stored = (last[0] or {}).get("settings") or {}
            return last[0] if all(stored.get(k) == v for k, v in expected.items()) else None

        try:
            return wait_for(probe, timeout, what=f"the settings file to hold {expected}")
        except AssertionError as error:
            raise AssertionError(f"{error}; it holds {(last[0] or {}).get('settings')}") from None

    @property
    def occupancy_lock_path(self):
        return self.config_dir / "Locks" / "VELMOR-Ghost-Occupancy-v1"

    @property
    def visible_occupancy_lock_path(self):
        return self.config_dir / "Locks" / "VELMOR-Visible-Occupancy-v2"

    def occupancy_rows(self):
        """Rows of "occupancy.json" (every running copy, any kind)."""
        rows = read_json(self.occupancy_path, self.occupancy_lock_path)
        return rows if isinstance(rows, list) else []

    def visible_rows(self):
        """Rows of "visible-occupancy-v2.json" (copies shown as a window)."""
        rows = read_json(self.visible_occupancy_path, self.visible_occupancy_lock_path)
        return rows if isinstance(rows, list) else []

    def own_rows(self, rows):
        return [row for row in rows if row.get("pid") == self.pid]

    def preferences_identity(self):
        """Changes with every save: each one moves a freshly written sibling over
        the file, which so gets a new inode."""
        try:
            return self.preferences_path.stat().st_ino
        except FileNotFoundError:
            return None

    # ---- window ------------------------------------------------------------
    def wait_for_window(self, timeout=DEFAULT_TIMEOUT):
        def find():
            self.assert_running()
            ids = self.display.xdotool("search", "--onlyvisible", "--pid", self.pid, check=False).split()
            return ids[0] if ids else None
        self.window = wait_for(find, timeout, interval=0.1, what=f"a visible window of pid {self.pid}")
        return self.window

    def wait_until_painted(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the calculator face is on screen (header and keypad drawn).
        Input sent while the program is still starting can stay unhandled in
        its X event queue, so nothing is sent before this."""
        ox, oy = self.content_origin()
        divide_x, divide_y, _, _ = key_rect("÷", self.content_width())
        probes = [(ox + self.content_width() // 2, oy + HEADER_HEIGHT // 2),
                  (ox + divide_x + 12, oy + divide_y + 12)]

        def painted():
            self.assert_running()
            shot = self.display.screenshot(self.artefacts / f"{self.name}-start.png")
            header, divide = (shot.pixel(*p) for p in probes)
            return header != (0, 0, 0) and divide[0] > 200 and divide[2] < 120

        wait_for(painted, timeout, interval=0.1, what="the calculator face to be painted")

    def window_name(self):
        return self.display.xdotool("getwindowname", self.window).strip()

    def geometry(self):
        """(x, y, width, height) of the X window in screen coordinates."""
        fields = dict(line.split("=", 1) for line in
                      self.display.xdotool("getwindowgeometry", "--shell", self.window).split())
        return tuple(int(fields[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def consistent_geometry(self, attempts=5):
        """Like geometry(), for a window that may be moving: xdotool reads the
        size and the position with separate requests, so a move between them
        gives a rectangle the window never had (the old size at the new
        place). Reads until two readings in a row agree."""
        reading = self.geometry()
        for _ in range(attempts):
            again = self.geometry()
            if again == reading:
                break
            reading = again
        return reading

    def wait_for_geometry(self, expected, timeout=DEFAULT_TIMEOUT, what=None):
        """Waits until the window has the geometry expected: a tuple
        (x, y, width, height), or a predicate on that tuple."""
        matches = expected if callable(expected) else (lambda g: g == tuple(expected))
        last = [None]

        def probe():
            self.assert_running()
            last[0] = self.geometry()
            return last[0] if matches(last[0]) else None

        try:
            return wait_for(probe, timeout, what=what or f"the window geometry {expected}")
        except AssertionError as error:
            raise AssertionError(f"{error}; it is {last[0]}") from None

    def wait_for_ghost(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the window has shrunk to its ghost and settled in its
        place (two equal readings 100 ms apart); returns that geometry."""
        def settled(g):
            if g[2:] != GHOST_SIZE:
                return False
            time.sleep(0.1)
            return self.geometry() == g
        return self.wait_for_geometry(settled, timeout, what=f"pid {self.pid} to become a settled ghost")

    def wait_for_ghost_of_size(self, size, timeout=DEFAULT_TIMEOUT):
        """Like wait_for_ghost, for a ghost of the given (width, height), as
        another ghost scale gives."""
        def settled(g):
            if g[2:] != tuple(size):
                return False
            time.sleep(0.1)
            return self.geometry() == g
        return self.wait_for_geometry(settled, timeout, what=f"pid {self.pid} to become a settled {size} ghost")

    def wait_for_full_window(self, timeout=DEFAULT_TIMEOUT):
        return self.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE, timeout,
                                      what=f"pid {self.pid} to show its full window")

    def focused_window(self):
        return self.display.xdotool("getwindowfocus", "-f", check=False).strip()

    def wait_for_focus(self, timeout=DEFAULT_TIMEOUT):
        """Waits until the window holds the X keyboard focus, which the program
        takes itself at start-up (no window manager hands it over here)."""
        wait_for(lambda: self.focused_window() == self.window, timeout, interval=0.1,
                 what="the window to take the keyboard focus")

    def content_origin(self):
        """Screen position of the content component's top-left corner."""
        wx, wy, _, _ = self.geometry()
        return wx + CONTENT_INSET, wy + CONTENT_INSET

    def content_point(self, x, y):
        """Screen position of a point given in the content component's coordinates."""
        ox, oy = self.content_origin()
        return ox + x, oy + y

    def content_width(self):
        return self.geometry()[2] - 2 * CONTENT_INSET

    def key_centre(self, label):
        x, y, w, h = key_rect(label, self.content_width())
        return self.content_point(x + w // 2, y + h // 2)

    def header_button_centre(self, name):
        offset = {"Pin": 130, "Settings": 88, "Close": 46}[name]
        return self.content_point(self.content_width() - offset + 17, 6 + 15)

    def panel_control_centre(self, name):
        """Screen position of a settings or palette control (see panel_control_rect)."""
        _, _, w, h = self.geometry()
        x, y, cw, ch = panel_control_rect(name, w - 2 * CONTENT_INSET, h - 2 * CONTENT_INSET)
        return self.content_point(x + cw // 2, y + ch // 2)

    # ---- input -------------------------------------------------------------
    def click_at(self, x, y):
        self.display.xdotool("mousemove", "--sync", x, y)
        self.display.xdotool("click", "1")

    def move_pointer(self, x, y):
        self.display.xdotool("mousemove", "--sync", x, y)

    def enter_and_leave(self, inside=None, outside=(1900, 1060)):
        """Moves the pointer into the window (its header by default), then far
        away: the window starts ghosting once the leave delay has run out."""
        x, y = inside or self.content_point(150, 20)
        self.move_pointer(x, y)
        self.move_pointer(x + 4, y + 4)
        self.move_pointer(*outside)

    def move_onto(self, rect):
        """Moves the open window to rect's place as the user would (a copy
        opens beside the other copies' windows, never on them), and waits
        until it is there."""
        self.display.xdotool("windowmove", str(self.window), rect[0], rect[1])
        geometry = self.wait_for_geometry(tuple(rect), what=f"the window to be moved onto {rect}")
        # The other copies learn of the move from this copy's rows: until they
        # say so, the others still see the window where it opened.
        wait_for(lambda: all(row_rect(row) == tuple(rect)
                             for rows in (self.occupancy_rows(), self.visible_rows()) for row in self.own_rows(rows))
                 and self.own_rows(self.visible_rows()),
                 what=f"pid {self.pid}'s rows to record the window at {rect}")
        return geometry

    def hover(self, point):
        """Moves the pointer onto point in small steps and lets it rest there."""
        x, y = point
        for dx, dy in ((-12, -6), (-6, -3), (0, 0)):
            self.move_pointer(x + dx, y + dy)

    def drag(self, start, end, steps=5):
        """Presses the left button at start, moves to end in steps, releases."""
        self.display.xdotool("mousemove", "--sync", *start)
        self.display.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.display.xdotool("mousemove", "--sync",
                                 start[0] + (end[0] - start[0]) * i // steps,
                                 start[1] + (end[1] - start[1]) * i // steps)
        self.display.xdotool("mouseup", "1")

    def shift_drag(self, start, end, steps=8):
        """Drags with Shift held from start to end (how a ghost is moved); the
        pointer then leaves the drop point while Shift is still down, so that it
        rests on no ghost with Shift released."""
        self.display.xdotool("keydown", "shift")
        try:
            self.drag(start, end, steps)
            self.move_pointer(1900, 1060)
        finally:
            self.display.xdotool("keyup", "shift")

    def set_slider(self, name, value):
        """Types a value into a slider's value box on the settings face."""
        self.click_at(*self.panel_control_centre(name))
        self.key("ctrl+a")
        self.display.xdotool("type", "--delay", "30", str(value))
        self.key("Return")

    def key(self, *keysyms):
        """Types keys (X keysym names) into whatever window has the keyboard focus."""
        self.display.xdotool("key", *keysyms)

    def saving(self, action, what="the action", timeout=DEFAULT_TIMEOUT):
        """Runs action (a key or click), waits until it has saved the preferences
        once more, and returns the "lastDisplay" of that save."""
        before = self.preferences_identity()
        action()
        wait_for(lambda: self.preferences_identity() not in (None, before), timeout,
                 what=f"{what} to save the preferences file")
        return wait_for(self.preferences, timeout, what="a readable preferences file")["lastDisplay"]

    def press(self, keysym):
        return self.saving(lambda: self.key(keysym), f"the key {keysym}")

    def click_key(self, label):
        return self.saving(lambda: self.click_at(*self.key_centre(label)), f"a click on the key {label}")

    # ---- process -----------------------------------------------------------
    def running(self):
        return self.process.poll() is None

    def assert_running(self):
        if not self.running():
            raise AssertionError(f"the app exited early with code {self.process.returncode}")

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the app (pid {self.pid}) did not exit within {timeout:.0f} s") from None

    def signal(self, signum):
        self.process.send_signal(signum)

    def leftover_processes(self):
        """Processes in the app's process group (it leads the group, so anything
        it started is there too), as "pid (name) state" strings."""
        found = []
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
            except (OSError, ValueError):
                continue
            name_end = stat.rindex(")")
            if int(stat[name_end + 2:].split()[2]) == self.pid:
                found.append(stat[:name_end + 1] + " " + stat[name_end + 2])
        return found

    def leftovers_after_exit(self, timeout=DEFAULT_TIMEOUT):
        """After the app has exited: what is still in its process group once its
        helpers had time to end (an exited helper is only gone once the system
        has reaped it)."""
        try:
            wait_for(lambda: not self.leftover_processes(), timeout, interval=0.1)
        except AssertionError:
            pass
        return self.leftover_processes()

    def close(self):
        """Ends the app whatever its state: SIGTERM, then SIGKILL if it hangs.
        Raises when it had to be killed or left processes behind."""
        problems = []
        if self.running():
            self.signal(signal.SIGTERM)
            try:
                self.process.wait(DEFAULT_TIMEOUT)
            except subprocess.TimeoutExpired:
                problems.append("ignored SIGTERM and was killed")
        leftovers = [] if self.running() else self.leftovers_after_exit()
        if self.running() or leftovers:
            if not problems:
                problems.append(f"left processes behind: {leftovers}")
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait(DEFAULT_TIMEOUT)
        self._log.close()
        if problems:
            raise AssertionError(f"app pid {self.pid} " + " and ".join(problems))


class GeometrySampler(threading.Thread):
    """Reads one window's geometry over and over until stopped."""

    def __init__(self, app):
        super().__init__(daemon=True)
        self.app = app
        self.samples = []
        self._stopping = threading.Event()

    def run(self):
        while not self._stopping.is_set():
            self.samples.append(self.app.geometry())

    def stop(self):
        self._stopping.set()
        self.join(30)


class OwnRowChecks:
    """Reads a copy's own rows in the occupancy files, for test cases."""

    def own_rows(self, app):
        """The copy's rows: [(kind, rect)] in occupancy.json and in
        visible-occupancy-v2.json."""
        return ([(r["kind"], row_rect(r)) for r in app.own_rows(app.occupancy_rows())],
                [(r["kind"], row_rect(r)) for r in app.own_rows(app.visible_rows())])

    def wait_for_rows(self, app, occupancy, visible, timeout=DEFAULT_TIMEOUT):
        """Waits until the copy's rows are these lists of (kind, rect)."""
        last = [None]

        def probe():
            last[0] = self.own_rows(app)
            return last[0] == (occupancy, visible)

        try:
            wait_for(probe, timeout, what=f"the rows {occupancy} and visible rows {visible}")
        except AssertionError as error:
            raise AssertionError(f"{error}; they are {last[0]}") from None


class AppTestCase(unittest.TestCase):
    """Gives every test its own X server and artefact folder; everything a test
    starts through it is ended when the test ends, pass or fail."""

    # The size of the test's screen (Xvfb's WxHxDepth).
    screen_size = "1920x1080x24"

    # More arguments for the test's Xvfb.
    display_args = ()

    def setUp(self):
        # One folder per test and run, named "<test id>@<pid>"; the folders of
        # earlier, finished runs of the same test are replaced.
        for old in ARTEFACT_ROOT.glob(f"{self.id()}@*"):
            if not process_alive(int(old.name.rpartition("@")[2])):
                shutil.rmtree(old, ignore_errors=True)
        self.artefacts = ARTEFACT_ROOT / f"{self.id()}@{os.getpid()}"
        self.artefacts.mkdir(parents=True, exist_ok=True)
        self._launches = 0
        self.display = XvfbDisplay(self.artefacts / "xvfb.log", self.screen_size, self.display_args)
        self.addCleanup(self.display.stop)

    def new_home(self):
        home = tempfile.mkdtemp(prefix="velmor-home-")
        self.addCleanup(shutil.rmtree, home, True)
        return home

    def launch(self, home=None, painted=True):
        """Starts a copy (with a fresh HOME unless one is given) and waits until
        its window is up and, unless painted is false (a window placed mostly
        off the screen), painted."""
        self._launches += 1
        app = App(self.display, home or self.new_home(), self.artefacts, f"app-{self._launches}")
        self.addCleanup(app.close)
        app.wait_for_window()
        if painted:
            app.wait_until_painted()
        return app

    def write_settings(self, home, visible, display=(0, 0, 1920, 1080)):
        """Writes a settings file into home whose saved window placement is
        visible (x, y, width, height), recorded on the given display."""
        path = Path(home) / ".config" / "VELMOR" / "Core" / "org.velmor.calculator.json"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(settings_text(visible, display), encoding="utf-8")

    def write_appearance(self, home, visible=(100, 100) + WINDOW_SIZE, **settings):
        """Writes a settings file into home with a saved window placement and
        the given appearance settings (see appearance_settings_text)."""
        path = Path(home) / ".config" / "VELMOR" / "Core" / "org.velmor.calculator.json"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(appearance_settings_text(visible, **settings), encoding="utf-8")

    def put_on_clipboard(self, text):
        """Makes xclip, as another application, own the CLIPBOARD selection with
        text, and waits until it serves it. xclip stays in the foreground
        (-quiet) until another client takes the selection or the test ends."""
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], env=self.display.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True)
        self.addCleanup(self._end_clipboard_owner, owner)
        owner.stdin.write(text.encode("utf-8"))
        owner.stdin.close()
        wait_for(lambda: self.display.clipboard_text() == text, what=f"xclip to own the clipboard with {text!r}")
        return owner

    @staticmethod
    def _end_clipboard_owner(owner):
        end_process(owner)

    def window_with_button(self, position, code=7):
        """Another program's window (xmessage) at position (x, y) whose one
        button, at its bottom left, makes it exit with code when clicked.
        Returns the process and the window's (x, y, width, height) on the
        screen."""
        process = subprocess.Popen(["xmessage", "-buttons", f"Below:{code}", "-geometry", "+%d+%d" % position,
                                    "window below"], env=self.display.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(end_process, process)
        window = wait_for(lambda: self.display.xdotool("search", "--onlyvisible", "--classname", "xmessage",
                                                       check=False).split(), what="the window below")[0]
        return process, absolute_geometry(self.display, window)

    def screenshot(self, name):
        shot = self.display.screenshot(self.artefacts / f"{name}.png")
        print(f"screenshot: {shot.path}")
        return shot
