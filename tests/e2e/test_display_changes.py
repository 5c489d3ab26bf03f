"""The screen changes size while copies run (a monitor unplugged, another
resolution): every copy brings its ghost or window back where the pointer
reaches it. The screen is a resizable Xephyr inside the test's Xvfb, resized
with xrandr as a user's display settings would."""

import unittest

from velmor_e2e import GHOST_GAP, WINDOW_SIZE, AppTestCase, XvfbDisplay, rect_centre, rect_separation

LARGE = (1920, 1080)
SMALL = (1024, 768)


class XephyrDisplay(XvfbDisplay):
    """A resizable Xephyr server shown on another display; picks a free number itself."""

    def __init__(self, log_path, outer, size):
        self._start_server(log_path, lambda fd: ["Xephyr", "-displayfd", str(fd), "-screen", "%dx%d" % size,
                                                 "-resizeable", "-nolisten", "tcp", "-noreset"], outer.env)


def inside(rect, size):
    x, y, w, h = rect
    return x >= 0 and y >= 0 and x + w <= size[0] and y + h <= size[1]


class DisplayChangeTest(AppTestCase):
    screen_size = "2000x1200x24"

    def setUp(self):
        super().setUp()
        self.outer = self.display
        self.display = XephyrDisplay(self.artefacts / "xephyr.log", self.outer, LARGE)
        self.addCleanup(self.display.stop)

    def resize_screen(self, size):
        self.display.run("xrandr", "-s", "%dx%d" % size)

    def test_a_ghost_and_a_window_left_outside_a_smaller_screen_come_back_onto_it(self):
        home = self.new_home()
        self.write_settings(home, (1480, 440) + WINDOW_SIZE)
        ghosted = self.launch(home)
        ghosted.enter_and_leave(outside=(10, 10))
        ghost = ghosted.wait_for_ghost()
        self.assertFalse(inside(ghost, SMALL), f"the ghost {ghost} should start where the smaller screen ends")

        shown = self.launch(home)
        self.assertFalse(inside(shown.geometry(), SMALL))

        self.resize_screen(SMALL)
        ghost = ghosted.wait_for_geometry(lambda g: inside(g, SMALL), what="the ghost to come onto the smaller screen")
        shown.wait_for_geometry(lambda g: inside(g, SMALL), what="the window to come onto the smaller screen")

        # Both are reachable: the window ghosts inside the screen, clear of the
        # other ghost, and the first ghost opens where the pointer rests.
        shown.enter_and_leave(inside=shown.content_point(150, 20), outside=(2, 2))
        second = shown.wait_for_ghost()
        self.assertTrue(inside(second, SMALL), f"the window ghosted outside the screen at {second}")
        ghost = ghosted.wait_for_ghost()
        self.assertGreaterEqual(rect_separation(second, ghost), GHOST_GAP)
        ghosted.hover(rect_centre(ghost))
        reopened = ghosted.wait_for_full_window()
        self.assertTrue(inside(reopened, SMALL), f"the window opened outside the screen at {reopened}")


if __name__ == "__main__":
    unittest.main()
