"""Where the desktop asks for no animations (XSETTINGS Gtk/EnableAnimations
0, as GNOME's and Xfce's settings daemons publish it), the window shrinks
into its ghost and grows back in one step each way, while the user's own
Animation setting stays as it was. The settings manager is the tests' own
(tools/x_settings.py); the steps are counted from the sizes the X server
reports the window taking (ConfigureNotify)."""

import subprocess
import time
import unittest
from pathlib import Path

from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, end_process, rect_centre, wait_for

X_SETTINGS = Path(__file__).resolve().parent / "tools" / "x_settings.py"


def xlib_unavailable():
    try:
        subprocess.run(["/usr/bin/python3", "-c", "import Xlib"], check=True, capture_output=True, timeout=30)
    except (OSError, subprocess.CalledProcessError):
        return "needs /usr/bin/python3 with python3-xlib"
    return None


class ReducedMotionTest(AppTestCase):
    def setUp(self):
        reason = xlib_unavailable()
        if reason:
            self.skipTest(reason)
        super().setUp()

    def start_settings_manager(self, animations):
        manager = subprocess.Popen(["/usr/bin/python3", str(X_SETTINGS), "own", str(animations)],
                                   env=self.display.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   start_new_session=True)
        self.addCleanup(end_process, manager)
        self.assertEqual(manager.stdout.readline().strip(), "ready")
        return manager

    def publish(self, manager, animations):
        manager.stdin.write(f"set {animations}\n")
        manager.stdin.flush()
        self.assertEqual(manager.stdout.readline().strip(), f"set {animations}")

    def sizes_through_ghost_and_back(self, app, name):
        """Ghosts the window and opens it again; returns every size it took."""
        log = self.artefacts / f"sizes-{name}.log"
        with open(log, "w") as output:
            watcher = subprocess.Popen(["/usr/bin/python3", str(X_SETTINGS), "watch", app.window],
                                       env=self.display.env, stdout=output, stderr=subprocess.STDOUT,
                                       start_new_session=True)
        try:
            wait_for(lambda: log.read_text().strip(), what="the watch to start")
            app.enter_and_leave()
            ghost = app.wait_for_ghost()
            app.hover(rect_centre(ghost))
            app.wait_for_full_window()
            time.sleep(0.3)
        finally:
            end_process(watcher)
        return [tuple(map(int, line.split())) for line in log.read_text().split("\n") if line.strip()]

    def test_the_desktop_asking_for_no_animations_makes_each_way_one_step(self):
        self.start_settings_manager(0)
        app = self.launch()
        sizes = self.sizes_through_ghost_and_back(app, "no-animations")
        self.assertEqual(sizes, [WINDOW_SIZE, GHOST_SIZE, WINDOW_SIZE])
        self.assertNotEqual(((app.settings() or {}).get("settings") or {}).get("animationEnabled"), False,
                            "the user's Animation setting was changed")

    def test_the_desktop_changing_its_mind_is_followed(self):
        manager = self.start_settings_manager(1)
        app = self.launch()
        animated = self.sizes_through_ghost_and_back(app, "animations")
        self.assertGreater(len(animated), 4, f"no glide with animations allowed: {animated}")

        self.publish(manager, 0)
        time.sleep(0.3)
        self.assertEqual(self.sizes_through_ghost_and_back(app, "no-animations"),
                         [WINDOW_SIZE, GHOST_SIZE, WINDOW_SIZE])

        self.publish(manager, 1)
        time.sleep(0.3)
        self.assertGreater(len(self.sizes_through_ghost_and_back(app, "animations-again")), 4)


if __name__ == "__main__":
    unittest.main()
