"""The program starts no other program: not at start, not at rest, not when
the screen changes, under window managers that publish a work area (which is
when the toolkit used to ask gsettings for the desktop's scale, and gsettings
without a session bus left dbus-launch behind). The desktop's scale comes from
what it publishes to X clients: a font resolution of 192 dpi is a scale of two.

The screen is a resizable Xephyr inside the test's Xvfb, so that xrandr can
change its size as a user's display settings would."""

import os
import threading
import time
import unittest
from pathlib import Path

from desktop import WindowManager
from test_display_changes import XephyrDisplay
from velmor_e2e import WINDOW_SIZE, AppTestCase, wait_for


class ChildWatch(threading.Thread):
    """Looks, every few milliseconds, for any process in an app's session
    other than the app itself (the app starts its own session), and keeps
    the command line of each one seen."""

    def __init__(self, app):
        super().__init__(daemon=True)
        self.app = app
        self.seen = {}
        self._stopping = threading.Event()

    def run(self):
        while not self._stopping.is_set():
            for entry in Path("/proc").iterdir():
                if not entry.name.isdigit() or int(entry.name) == self.app.pid:
                    continue
                try:
                    stat = (entry / "stat").read_text()
                    session = int(stat[stat.rindex(")") + 2:].split()[3])
                    if session == self.app.pid:
                        command = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
                        self.seen.setdefault(int(entry.name), command.strip() or stat.split()[1])
                except (OSError, ValueError, IndexError):
                    continue
            time.sleep(0.003)

    def stop(self):
        self._stopping.set()
        self.join(30)


class NoChildProcessChecks:
    window_manager = None
    screen_size = "2000x1200x24"

    def setUp(self):
        reason = WindowManager.unavailable(self.window_manager)
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.outer = self.display
        self.display = XephyrDisplay(self.artefacts / "xephyr.log", self.outer, (1920, 1080))
        self.addCleanup(self.display.stop)
        self.wm = WindowManager(self.display, self.window_manager, self.artefacts)
        self.addCleanup(self.wm.stop)

    def test_no_child_process_at_start_at_rest_or_at_a_display_change(self):
        app = self.launch()
        watch = ChildWatch(app)
        watch.start()
        self.addCleanup(watch.stop)

        app.enter_and_leave(inside=app.content_point(150, 20), outside=(5, 900))
        app.wait_for_ghost()
        time.sleep(1.0)
        self.display.run("xrandr", "-s", "1024x768")
        app.wait_for_geometry(lambda g: g[0] + g[2] <= 1024 and g[1] + g[3] <= 768,
                              what="the ghost to come onto the smaller screen")
        time.sleep(1.0)
        watch.stop()

        self.assertEqual(watch.seen, {}, "the program started other programs")

        # Every activation request names the user's input that caused it (a
        # window manager logs a request with the time 0 as a buggy client's).
        log = (self.artefacts / f"{self.window_manager}.log").read_text(errors="replace")
        self.assertNotIn("Buggy client", log)


class OpenboxNoChildProcessTest(NoChildProcessChecks, AppTestCase):
    window_manager = "openbox"


class ScaleFromTheDesktopTest(AppTestCase):
    screen_size = "3840x2160x24"

    def test_the_scale_comes_from_the_desktops_font_resolution(self):
        self.wm = WindowManager(self.display, "openbox", self.artefacts)
        self.addCleanup(self.wm.stop)

        # What GNOME's and KDE's settings daemons publish at a scale of two.
        self.display.run("sh", "-c", "echo 'Xft.dpi: 192' | xrdb -merge")
        app = self.launch(painted=False)
        wait_for(lambda: tuple(app.geometry()[2:]) == (WINDOW_SIZE[0] * 2, WINDOW_SIZE[1] * 2),
                 what="the window at twice its size")


class MutterNoChildProcessTest(NoChildProcessChecks, AppTestCase):
    window_manager = "mutter"


if __name__ == "__main__":
    unittest.main()
