"""What the tests under real window managers need beyond desktop.py: a pointer
that moves like a mouse, what the X server and the window manager say about a
window, a window manager started with a configuration of the test's own (or
replacing the running one), and a full-screen window of another program.

The pointer moves through XTEST motion in small steps (tools/x_pointer.py, on
Debian's python3 with its python3-xlib): a warp, as `xdotool mousemove` does,
carries none of the raw motion a real mouse gives.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
from pathlib import Path

from desktop import WindowManager, root_property
from velmor_e2e import DEFAULT_TIMEOUT, AppTestCase, GeometrySampler, OwnRowChecks, end_process, wait_for

SYSTEM_PYTHON = "/usr/bin/python3"
X_POINTER = Path(__file__).resolve().parent / "tools" / "x_pointer.py"

# A place on the 1920 x 1080 screen where the pointer rests on nothing of the
# calculator's.
FAR_AWAY = (1900, 1060)


def pointer_unavailable():
    """Why the pointer cannot be moved like a mouse here, or None."""
    if not os.path.exists(SYSTEM_PYTHON):
        return f"{SYSTEM_PYTHON} is missing"
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import Xlib.ext.xtest"], capture_output=True)
    return "python3-xlib is not installed" if probe.returncode else None


class Pointer:
    """The X server's one pointer, moved in small XTEST steps."""

    def __init__(self, display):
        self.display = display

    def _run(self, *args):
        return subprocess.run([SYSTEM_PYTHON, str(X_POINTER), *map(str, args)], env=self.display.env, check=True,
                              capture_output=True, text=True, timeout=60).stdout

    def glide(self, point):
        """Moves to point (x, y) in steps of a few pixels, as a hand would."""
        self._run("glide", *point)

    def glide_in(self, point):
        """Moves onto point and makes the last few pixels slowly, so that the
        pointer comes to rest there."""
        x, y = point
        self.glide((x - 24, y - 12))
        self._run("glide", x, y, 3, 0.03)

    def where(self):
        """(x, y, child): the pointer's position on the screen and the root's
        child under it (the decimal id of a window manager's frame or of an
        unframed window; 0 over the bare root), as XQueryPointer answers."""
        x, y, child = self._run("where").split()
        return int(x), int(y), int(child)


def ask_window_manager(display, *args):
    """Sends the window manager a request through tools/x_pointer.py
    ("fullscreen W", "sticky W", "show-desktop 1|0")."""
    subprocess.run([SYSTEM_PYTHON, str(X_POINTER), *map(str, args)], env=display.env, check=True,
                   capture_output=True, timeout=60)


def make_full_screen(display, window):
    """Asks the window manager to show a window full-screen (_NET_WM_STATE)."""
    ask_window_manager(display, "fullscreen", window)


def map_state(display, window):
    """"IsViewable", "IsUnMapped" or "IsUnviewable" (mapped inside an unmapped
    frame), as xwininfo names the window's map state."""
    return re.search(r"Map State:\s*(\w+)", display.run("xwininfo", "-id", str(window))).group(1)


def icccm_state(display, window):
    """The window's WM_STATE ("Normal", "Iconic", "Withdrawn"), or None."""
    match = re.search(r"window state:\s*(\w+)", display.run("xprop", "-id", str(window), "WM_STATE", check=False))
    return match.group(1) if match else None


def net_wm_state(display, window):
    """The atoms of the window's _NET_WM_STATE, without the prefix (e.g. "HIDDEN")."""
    text = display.run("xprop", "-id", str(window), "_NET_WM_STATE", check=False)
    return re.findall(r"_NET_WM_STATE_(\w+)", text)


def net_wm_desktop(display, window):
    match = re.search(r"=\s*(\d+)", display.run("xprop", "-id", str(window), "_NET_WM_DESKTOP", check=False))
    return int(match.group(1)) if match else None


def frame_of(display, window):
    """The root's child holding a window (its window manager's frame, or the
    window itself when unframed), as a decimal id."""
    window = int(window)
    while True:
        text = display.run("xwininfo", "-children", "-id", str(window))
        parent = int(re.search(r"Parent window id:\s*(0x[0-9a-f]+)", text).group(1), 16)
        if "(the root window)" in re.search(r"Parent window id:.*", text).group(0):
            return window
        window = parent


def current_desktop(display):
    value = root_property(display, "_NET_CURRENT_DESKTOP")
    return int(value[0]) if value else None


def active_window(display):
    """The window the window manager names active (decimal id), or None."""
    value = root_property(display, "_NET_ACTIVE_WINDOW")
    if not value or not value[0].startswith("0x") or int(value[0], 16) == 0:
        return None
    return str(int(value[0], 16))


def window_manager_owner(display):
    """The window owning the WM_S0 selection (a window manager runs on screen 0
    exactly while some client owns it), or None."""
    text = subprocess.run([SYSTEM_PYTHON, "-c", "from Xlib import display; d = display.Display(); "
                           "o = d.get_selection_owner(d.intern_atom('WM_S0')); print(o.id if o else 0)"],
                          env=display.env, check=True, capture_output=True, text=True, timeout=60).stdout
    return int(text) or None


class ConfiguredWindowManager(WindowManager):
    """A window manager of desktop.py's started with a command line of the
    test's own: openbox with a configuration file (openbox_config, the XML
    inside <openbox_config>) or replacing the one running (replace), xfwm4
    with its compositor on."""

    def __init__(self, display, name, artefacts, openbox_config=None, replace=False, compositor=False):
        self.openbox_config = openbox_config
        self.replace = replace
        self.compositor = compositor
        super().__init__(display, name, artefacts)

    def command(self):
        if self.name == "openbox":
            command = ["openbox", "--sm-disable"]
            if self.openbox_config is not None:
                path = self.home / "rc.xml"
                path.write_text('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">'
                                f"{self.openbox_config}</openbox_config>\n", encoding="utf-8")
                command += ["--config-file", str(path)]
            return command + ["--replace"] * self.replace
        if self.name == "xfwm4" and self.compositor:
            return ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=on", "--sm-client-disable"]
        return super().command()

    def _ready(self):
        # The root's properties outlive a window manager that was killed: only
        # the selection says one runs.
        return super()._ready() and window_manager_owner(self.display) is not None

    def kill(self):
        """Kills it as a crash would (SIGKILL, no chance to let go of the
        windows), and waits until the X server has let go of its selection."""
        os.killpg(self.process.pid, signal.SIGKILL)
        self.process.wait(DEFAULT_TIMEOUT)
        wait_for(lambda: window_manager_owner(self.display) is None, what=f"the killed {self.name} to be gone")


class FullScreenWindow:
    """Another program's window (xterm) shown full-screen by the window manager."""

    def __init__(self, display, artefacts):
        self.display = display
        self._log = open(Path(artefacts) / "xterm.log", "wb")
        self.process = subprocess.Popen(["xterm", "-title", "full-screen", "-geometry", "80x24+600+300",
                                         "-e", "sleep", "3600"], env=display.env, stdin=subprocess.DEVNULL,
                                        stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        self.window = wait_for(self._window, what="the xterm window")
        make_full_screen(display, self.window)

    def _window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"xterm exited with code {self.process.returncode}")
        ids = self.display.xdotool("search", "--onlyvisible", "--name", "^full-screen$", check=False).split()
        return ids[0] if ids else None

    def stop(self):
        end_process(self.process)
        self._log.close()

    @staticmethod
    def unavailable():
        return None if shutil.which("xterm") else "xterm is not installed"


class Watch:
    """Watches a copy while the test does something: its window's geometry
    read over and over, and each probe (a function) called every 100 ms.

        with Watch(app, desktop=lambda: current_desktop(display)) as watch:
            ...
        watch.check("desktop", lambda d: d == 1, "the desktop changed")
        test.assert_watched_well(watch)
    """

    def __init__(self, app, **probes):
        self._sampler = GeometrySampler(app)
        self._probes = probes
        self.seen = {name: [] for name in probes}
        self.problems = []
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self._stopping.is_set():
            for name, probe in self._probes.items():
                self.seen[name].append(probe())
            self._stopping.wait(0.1)

    def __enter__(self):
        self._sampler.start()
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stopping.set()
        self._thread.join(30)
        self._sampler.stop()
        return False

    @property
    def geometries(self):
        return self._sampler.samples

    def check(self, name, predicate, what):
        """Notes a problem when a value seen of a probe (or of the geometry,
        name "geometry") does not match predicate; problems lists them."""
        values = self.geometries if name == "geometry" else self.seen[name]
        wrong = [v for v in values if not predicate(v)]
        if not values:
            self.problems.append(f"no sample of {name}")
        elif wrong:
            first = values.index(wrong[0])
            self.problems.append(f"{what}: {len(wrong)} of {len(values)} samples of {name}, from sample {first} "
                                 f"on, e.g. {wrong[0]} (the first sample was {values[0]}, the last {values[-1]})")


class PointerDesktopTestCase(OwnRowChecks, AppTestCase):
    """An AppTestCase with a pointer that moves like a mouse and, when the
    class names one (window_manager, with openbox_config or compositor, see
    ConfiguredWindowManager), that window manager running."""

    window_manager = None
    openbox_config = None
    compositor = False

    def setUp(self):
        reason = pointer_unavailable()
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.pointer = Pointer(self.display)
        self.wm = self.start_window_manager(self.window_manager) if self.window_manager else None

    def assert_watched_well(self, watch):
        if watch.problems:
            self.fail("\n".join(watch.problems))

    def start_window_manager(self, name, log_folder=None, **options):
        """Starts a window manager (see ConfiguredWindowManager), its log in
        the artefacts or in a folder of them named log_folder."""
        reason = WindowManager.unavailable(name)
        if reason:
            self.skipTest(reason)
        options.setdefault("openbox_config", self.openbox_config)
        options.setdefault("compositor", self.compositor)
        artefacts = self.artefacts / log_folder if log_folder else self.artefacts
        artefacts.mkdir(exist_ok=True)
        manager = ConfiguredWindowManager(self.display, name, artefacts, **options)
        self.addCleanup(manager.stop)
        return manager

    def ghost(self, app, away=FAR_AWAY):
        """The pointer enters the window (its header) and leaves to away: the
        window shrinks into its ghost; returns the ghost's place."""
        self.pointer.glide_in(app.content_point(150, 20))
        self.pointer.glide(away)
        return app.wait_for_ghost()

