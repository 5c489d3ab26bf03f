"""The desktop's scale as it publishes it, fractional scales honoured: a
font resolution of 144 dpi (what Xfce, MATE, LXQt and ~/.Xresources set for
150 %) draws the window one and a half times its size, and GNOME's way (a
whole Gdk/WindowScalingFactor with the rest in Gdk/UnscaledDPI) gives the
same. A scale at which the window would not fit the screen is lowered until
it does: the window is drawn smaller, whole, never cut."""

import subprocess
import unittest
from pathlib import Path

from compositing import Compositing
from desktop import WindowManager
from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, end_process

X_SETTINGS = Path(__file__).resolve().parent / "tools" / "x_settings.py"


def scaled(size, scale):
    return tuple(round(side * scale) for side in size)


class ScaleChecks:
    window_manager = "openbox"

    def setUp(self):
        reason = WindowManager.unavailable(self.window_manager)
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.wm = WindowManager(self.display, self.window_manager, self.artefacts)
        self.addCleanup(self.wm.stop)

    def set_font_dpi(self, dpi):
        self.display.run("sh", "-c", f"echo 'Xft.dpi: {dpi}' | xrdb -merge")

    def assert_on_screen(self, geometry, what):
        x, y, w, h = geometry
        width, height = (int(side) for side in self.screen_size.split("x")[:2])
        self.assertTrue(x >= 0 and y >= 0 and x + w <= width and y + h <= height,
                        f"{what} {geometry} is not wholly on the {width}x{height} screen")


class FractionalScaleTest(ScaleChecks, AppTestCase):
    screen_size = "1920x1080x24"

    def test_150_percent_draws_the_window_one_and_a_half_times_its_size(self):
        Compositing(self, self.display, self.artefacts).start_compositor()
        self.set_font_dpi(144)
        app = self.launch(painted=False)
        window = app.wait_for_geometry(lambda g: g[2:] == scaled(WINDOW_SIZE, 1.5),
                                       what="the window at one and a half times its size")
        self.assert_on_screen(window, "the window")
        self.screenshot("window-at-150-percent")

        app.enter_and_leave(inside=(window[0] + 200, window[1] + 30), outside=(1900, 1060))
        ghost = app.wait_for_ghost_of_size(scaled(GHOST_SIZE, 1.5))
        self.assert_on_screen(ghost, "the ghost")

    def test_a_change_of_the_desktops_scale_is_followed(self):
        self.set_font_dpi(144)
        app = self.launch(painted=False)
        app.wait_for_geometry(lambda g: g[2:] == scaled(WINDOW_SIZE, 1.5), what="the window at 150 %")

        self.set_font_dpi(120)
        window = app.wait_for_geometry(lambda g: g[2:] == scaled(WINDOW_SIZE, 1.25), what="the window at 125 %")
        self.assert_on_screen(window, "the window")

    def test_gnome_publishes_a_whole_factor_and_the_rest_in_the_unscaled_resolution(self):
        try:
            subprocess.run(["/usr/bin/python3", "-c", "import Xlib"], check=True, capture_output=True, timeout=30)
        except (OSError, subprocess.CalledProcessError):
            self.skipTest("needs /usr/bin/python3 with python3-xlib")

        # GNOME at 150 %: a window scale of 2 and 72 dpi unscaled (in 1024ths).
        manager = subprocess.Popen(["/usr/bin/python3", str(X_SETTINGS), "own", "1", "Gdk/WindowScalingFactor=2",
                                    f"Gdk/UnscaledDPI={72 * 1024}", f"Xft/DPI={144 * 1024}"],
                                   env=self.display.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   start_new_session=True)
        self.addCleanup(end_process, manager)
        self.assertEqual(manager.stdout.readline().strip(), "ready")

        app = self.launch(painted=False)
        window = app.wait_for_geometry(lambda g: g[2:] == scaled(WINDOW_SIZE, 1.5),
                                       what="the window at one and a half times its size")
        self.assert_on_screen(window, "the window")


class Xfwm4FractionalScaleTest(FractionalScaleTest):
    window_manager = "xfwm4"


class SmallScreenScaleTest(ScaleChecks, AppTestCase):
    screen_size = "1366x768x24"

    def test_a_scale_of_two_on_a_small_screen_draws_the_window_whole(self):
        self.set_font_dpi(192)
        app = self.launch(painted=False)
        # 620 logical pixels on 768: the scale is lowered to 768 / 620.
        expected = scaled(WINDOW_SIZE, 768 / 620)
        window = app.wait_for_geometry(lambda g: g[2:] == expected, what=f"the window at {expected}")
        self.assert_on_screen(window, "the window")
        self.screenshot("window-at-200-percent-on-1366x768")

        app.enter_and_leave(inside=(window[0] + 200, window[1] + 30), outside=(1300, 700))
        ghost = app.wait_for_ghost_of_size(scaled(GHOST_SIZE, 768 / 620))
        self.assert_on_screen(ghost, "the ghost")


if __name__ == "__main__":
    unittest.main()
