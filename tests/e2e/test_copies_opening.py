"""A copy started while other copies' windows are open, under openbox, from the
same HOME (so from the same saved window place): it opens beside them, never
over them, and the pointer leaving it ghosts it without uncovering a window
that was hidden below. Where the screen has no room left, the window it opens
over steps aside into its ghost."""

import time
import unittest

from desktop import DesktopTestCase, rect_inside, rects_intersect
from velmor_e2e import GHOST_GAP, WINDOW_SIZE, GeometrySampler, rect_separation

SCREEN = (0, 0, 1920, 1080)
SAVED_WINDOW = (750, 230) + WINDOW_SIZE
FAR_AWAY = (1900, 1060)


def covered_share(window, other):
    """The share of window's area that other lies on."""
    x, y, w, h = window
    ox, oy, ow, oh = other
    width = min(x + w, ox + ow) - max(x, ox)
    height = min(y + h, oy + oh) - max(y, oy)
    return max(0, width) * max(0, height) / (w * h)


class CopiesOpeningTest(DesktopTestCase):
    window_manager = "openbox"

    def start_copy(self, home):
        """Starts a copy as the menu does, the pointer resting far away."""
        self.display.xdotool("mousemove", "--sync", *FAR_AWAY)
        app = self.launch(home)
        return app, app.consistent_geometry()

    def test_a_second_copy_opens_beside_the_first_and_ghosts_without_uncovering_it(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        first, window = self.start_copy(home)
        self.assertEqual(window, SAVED_WINDOW, "a copy started alone opens at its saved place")

        time.sleep(2.0)  # the user starts the second copy a moment later
        second, beside = self.start_copy(home)
        self.screenshot("two-copies-open")
        print(f"first window {SAVED_WINDOW}, second window {beside}")
        self.assertEqual(beside[2:], WINDOW_SIZE)
        self.assertTrue(rect_inside(beside, SCREEN), f"the second window {beside} is off the screen")
        self.assertLessEqual(covered_share(SAVED_WINDOW, beside), 0.5)
        self.assertGreaterEqual(rect_separation(SAVED_WINDOW, beside), GHOST_GAP)
        self.assertEqual(first.consistent_geometry(), SAVED_WINDOW)
        self.assertEqual(sorted((row["pid"], row["kind"]) for row in first.visible_rows()),
                         sorted([(first.pid, "visible"), (second.pid, "visible")]))

        # The pointer rests on the second window, then leaves it: it ghosts,
        # and the first window stays open where it was seen all along.
        sampler = GeometrySampler(first)
        sampler.start()
        try:
            second.enter_and_leave(outside=FAR_AWAY)
            ghost = second.wait_for_ghost()
            time.sleep(1.0)
        finally:
            sampler.stop()
        self.screenshot("second-ghosted")
        self.assertEqual(set(sampler.samples), {SAVED_WINDOW}, "the first window moved or ghosted")
        self.assertGreaterEqual(rect_separation(ghost, SAVED_WINDOW), GHOST_GAP,
                                f"the ghost {ghost} lies on the first window")
        self.assertEqual([(row["pid"], row["kind"]) for row in first.visible_rows()], [(first.pid, "visible")])

    def test_with_no_room_left_the_window_opened_over_steps_aside_into_its_ghost(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        apps, windows = [], []
        for _ in range(6):
            app, window = self.start_copy(home)
            self.assertEqual(window[2:], WINDOW_SIZE)
            self.assertTrue(rect_inside(window, SCREEN), f"window {window} opened off the screen")
            under = [a for a, w in zip(apps, windows) if rects_intersect(w, window)]
            apps.append(app)
            windows.append(window)
            if under:
                break
        else:
            self.fail(f"six windows found room: {windows}")
        print(f"opened at {windows}")

        # Only the window the last copy opened over ghosts, clear of every
        # open window; the open windows lie apart.
        self.assertEqual(len(under), 1, f"the last window {windows[-1]} lies on several: {windows}")
        ghost = under[0].wait_for_ghost()
        self.screenshot("screen-full-of-copies")
        opened = [a for a in apps if a is not under[0]]
        for app, window in zip(apps, windows):
            if app is not under[0]:
                self.assertEqual(app.consistent_geometry(), window)
        for i, a in enumerate(opened):
            self.assertFalse(rects_intersect(windows[apps.index(a)], ghost), f"the ghost {ghost} lies on a window")
            for b in opened[i + 1:]:
                self.assertFalse(rects_intersect(windows[apps.index(a)], windows[apps.index(b)]),
                                 f"open windows overlap: {windows}")
        self.assertEqual(sorted(row["pid"] for row in apps[0].visible_rows()), sorted(a.pid for a in opened))


if __name__ == "__main__":
    unittest.main()
