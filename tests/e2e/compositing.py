"""Pieces of a real desktop that end-to-end tests start on their own Xvfb
beside a window manager: a compositing manager and plain windows of other
programs behind the calculator; and what the X server says about them.

Everything started here is ended when the test ends, pass or fail.
"""

import ctypes
import ctypes.util
import subprocess
import time
from pathlib import Path

from velmor_e2e import DEFAULT_TIMEOUT, end_process, wait_for

# Other programs start slowly on a busy machine.
STARTUP_TIMEOUT = 30.0

# picom on Xvfb: no vsync (there is no display to sync with), nothing of its
# own drawn around windows (shadows, fades), so a screenshot shows exactly
# what the windows paint.
PICOM_CONFIG = """\
backend = "xrender";
vsync = false;
shadow = false;
fading = false;
"""


class _Xlib:
    """The few Xlib calls the tests need that no command-line tool offers,
    through ctypes (no extra Python package)."""

    _library = None

    @classmethod
    def library(cls):
        if cls._library is None:
            lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
            lib.XOpenDisplay.restype = ctypes.c_void_p
            lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
            lib.XInternAtom.restype = ctypes.c_ulong
            lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
            lib.XGetSelectionOwner.restype = ctypes.c_ulong
            lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
            lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
            cls._library = lib
        return cls._library

    @classmethod
    def selection_owner(cls, display_name, selection):
        lib = cls.library()
        display = lib.XOpenDisplay(display_name.encode())
        if not display:
            raise RuntimeError(f"cannot open X display {display_name}")
        try:
            return lib.XGetSelectionOwner(display, lib.XInternAtom(display, selection.encode(), 0))
        finally:
            lib.XCloseDisplay(display)


def selection_owner(display_name, selection):
    """The window that owns an X selection on a display, or 0 for none."""
    return _Xlib.selection_owner(display_name, selection)


class Compositing:
    """Compositing and other programs on one test's XvfbDisplay. test is the running TestCase:
    everything started here is registered with its cleanups."""

    def __init__(self, test, display, artefacts):
        self.test = test
        self.display = display
        self.artefacts = Path(artefacts)
        self.compositor = None

    def _start(self, name, args):
        log = open(self.artefacts / f"{name}.log", "wb")
        process = subprocess.Popen(args, env=self.display.env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        self.test.addCleanup(self._end, process, log)
        return process

    @staticmethod
    def _end(process, log):
        end_process(process)
        log.close()

    # ---- compositing manager -----------------------------------------------
    def compositor_running(self):
        """Whether a compositing manager owns the _NET_WM_CM_S0 selection."""
        return selection_owner(self.display.name, "_NET_WM_CM_S0") != 0

    def start_compositor(self):
        """Starts picom and waits until it owns the compositing selection."""
        config = self.artefacts / "picom.conf"
        config.write_text(PICOM_CONFIG, encoding="utf-8")
        self.compositor = self._start("picom", ["picom", "--config", str(config)])
        wait_for(self.compositor_running, timeout=STARTUP_TIMEOUT, what="picom to own _NET_WM_CM_S0")
        return time.monotonic()

    def stop_compositor(self):
        """Stops picom and waits until the compositing selection has no owner."""
        self.compositor.terminate()
        self.compositor.wait(DEFAULT_TIMEOUT)
        wait_for(lambda: not self.compositor_running(), what="the compositing selection to be released")
        return time.monotonic()

    # ---- other programs' windows -------------------------------------------
    def solid_window(self, colour, geometry):
        """A window of another program filled with one colour (xlogo with its
        logo in the background colour); geometry is X's WxH+X+Y."""
        return self._window("backdrop", ["xlogo", "-bg", colour, "-fg", colour, "-geometry", geometry])

    def busy_window(self, geometry):
        """A window of another program with something to see in it."""
        return self._window("busy", ["xlogo", "-bg", "#f0e0a0", "-fg", "#802020", "-geometry", geometry])

    def _window(self, name, args):
        """Starts an X toolkit program under its own instance name and returns its window."""
        instance = f"velmor-test-{name}"
        self._start(name, [args[0], "-name", instance, *args[1:]])

        def shown():
            return self.display.xdotool("search", "--onlyvisible", "--classname", instance, check=False).split()

        made = wait_for(lambda: self.display.xdotool("search", "--classname", instance, check=False).split(),
                        timeout=STARTUP_TIMEOUT, what=f"the {name} window")
        try:
            return wait_for(shown, timeout=3.0)[0]
        except AssertionError:
            # A window mapped while the window manager was still starting can
            # be left unmapped by it: map it again.
            self.display.xdotool("windowmap", made[0], check=False)
            return wait_for(shown, timeout=STARTUP_TIMEOUT, what=f"the {name} window to be shown")[0]

    def window_is_shaped(self, window):
        """Whether the window has a bounding shape of its own (X SHAPE)."""
        report = self.display.run("xwininfo", "-shape", "-id", str(window))
        return "No window shape defined" not in report
