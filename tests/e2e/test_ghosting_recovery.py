"""Paths that used to strand the user, through the real program: a window that
reopens away from the pointer or at the settings panel's size, a ghost that
opens under a pointer that never moved, a first window cut off by a small
screen, and a frameless ghost that swallows clicks meant for the window below.
"""

import time
import unittest

from velmor_e2e import (GHOST_SIZE, WINDOW_SIZE, AppTestCase, GeometrySampler, rect_centre, wait_for)

DEFAULT_WINDOW = (100, 100) + WINDOW_SIZE
DEFAULT_GHOST = (205, 255) + GHOST_SIZE
FAR_AWAY = (1900, 1060)


def contains(rect, point):
    x, y, w, h = rect
    return x <= point[0] < x + w and y <= point[1] < y + h


class RecoveryTestCase(AppTestCase):
    def assert_stays(self, app, predicate, seconds, what):
        """Samples the window's geometry for a while; every sample must match."""
        sampler = GeometrySampler(app)
        sampler.start()
        try:
            time.sleep(seconds)
        finally:
            sampler.stop()
        wrong = [g for g in sampler.samples if not predicate(g)]
        self.assertFalse(wrong, f"{what}: {len(wrong)} of {len(sampler.samples)} samples, e.g. {wrong[:3]}")

    def assert_opens_around_pointer(self, app, pointer):
        """The window reopens under the pointer and stays open."""
        window = app.wait_for_full_window()
        self.assertTrue(contains(window, pointer), f"the window reopened at {window}, away from the pointer {pointer}")
        self.assert_stays(app, lambda g: g == window, 1.0, "the reopened window did not stay")
        return window

    def two_copies_ghosted_by_the_key(self, pointer):
        """Two copies at the default place, ghosted by the global key while the
        pointer rests at pointer; returns the copies with their ghosts."""
        home = self.new_home()
        self.display.xdotool("mousemove", "--sync", *FAR_AWAY)
        apps = [self.launch(home) for _ in range(2)]
        apps[-1].move_onto(apps[0].geometry())  # it opened beside the other
        apps[-1].wait_for_focus()
        apps[-1].move_pointer(*pointer)
        time.sleep(0.3)
        apps[-1].key("ctrl+shift+g")
        return [(app, app.wait_for_ghost()) for app in apps]


class GhostingRecoveryTest(RecoveryTestCase):
    def test_the_global_key_on_the_settings_face_keeps_the_calculator_size(self):
        home = self.new_home()
        app = self.launch(home)
        app.click_at(*app.header_button_centre("Settings"))
        panel = app.wait_for_geometry(lambda g: g[2] >= 640, what="the settings panel")
        app.key("ctrl+shift+g")
        app.move_pointer(*FAR_AWAY)
        ghost = app.wait_for_ghost()
        self.assertEqual(ghost, DEFAULT_GHOST, f"ghosted from the panel {panel}")

        app.hover(rect_centre(ghost))
        window = self.assert_opens_around_pointer(app, rect_centre(ghost))
        self.assertEqual(window, DEFAULT_WINDOW)

        app.close()
        self.assertEqual(self.launch(home).geometry(), DEFAULT_WINDOW, "the restarted window")

    def test_a_ghost_displaced_by_the_global_key_reopens_around_the_pointer(self):
        ghosts = self.two_copies_ghosted_by_the_key(FAR_AWAY)
        displaced = [(app, g) for app, g in ghosts if g != DEFAULT_GHOST]
        self.assertEqual(len(displaced), 1, f"ghosts {[g for _, g in ghosts]}")
        app, ghost = displaced[0]
        app.hover(rect_centre(ghost))
        window = self.assert_opens_around_pointer(app, rect_centre(ghost))
        self.assertEqual(rect_centre(window), rect_centre(ghost))

    def test_a_ghost_gliding_under_a_resting_pointer_stays_closed(self):
        # Where the displaced ghost lands, found once; then the pointer waits
        # there while the ghost shrinks and glides in under it. The fault showed
        # in about one run of three, so twelve runs leave a miss to chance less
        # than once in a hundred.
        ghosts = self.two_copies_ghosted_by_the_key(FAR_AWAY)
        landing = next(g for _, g in ghosts if g != DEFAULT_GHOST)
        for app, _ in ghosts:
            app.close()

        for run in range(12):
            with self.subTest(run=run):
                ghosts = self.two_copies_ghosted_by_the_key(rect_centre(landing))
                arrived = [app for app, g in ghosts if g == landing]
                self.assertEqual(len(arrived), 1, f"ghosts {[g for _, g in ghosts]}")
                self.assert_stays(arrived[0], lambda g: g == landing, 1.5,
                                  "the ghost opened under the resting pointer")
                for app, _ in ghosts:
                    app.close()

    def test_a_shift_drop_onto_another_ghost_does_not_open_it(self):
        ghosts = self.two_copies_ghosted_by_the_key(FAR_AWAY)
        (dragged, ghost), (_, target) = sorted(ghosts, key=lambda pair: pair[1] == DEFAULT_GHOST)
        for run in range(4):
            with self.subTest(run=run):
                sampler = GeometrySampler(dragged)
                sampler.start()
                try:
                    self.display.xdotool("keydown", "shift")
                    try:
                        dragged.drag(rect_centre(ghost), rect_centre(target))
                    finally:
                        self.display.xdotool("keyup", "shift")
                    # The pointer rests at the drop point.
                    time.sleep(1.5)
                finally:
                    sampler.stop()
                opened = [g for g in sampler.samples if g[2:] != GHOST_SIZE]
                self.assertFalse(opened, f"the dropped ghost opened: {opened[:3]}")
                ghost = dragged.wait_for_ghost()
                self.assertNotEqual(ghost, target)
                dragged.move_pointer(*FAR_AWAY)

    def test_a_window_parked_off_the_screen_reopens_around_its_ghost(self):
        # 81 pixels left visible at the right edge, and a place saved on a
        # display that is gone (recovered with 32 pixels visible).
        for saved, display in (((1839, 300) + WINDOW_SIZE, (0, 0, 1920, 1080)),
                               ((2600, 300) + WINDOW_SIZE, (1920, 0, 1920, 1080))):
            with self.subTest(saved=saved):
                home = self.new_home()
                self.write_settings(home, saved, display)
                app = self.launch(home, painted=False)
                # Its face is drawn off the screen: give it time to come up.
                time.sleep(1.0)
                start = app.geometry()
                self.assertGreater(start[0], 1920 - 100, "most of the window is off the screen")
                app.enter_and_leave(inside=(start[0] + 20, start[1] + 20))
                ghost = app.wait_for_ghost()
                self.assertLessEqual(ghost[0] + ghost[2], 1920, "the ghost is on the screen")
                app.hover(rect_centre(ghost))
                window = self.assert_opens_around_pointer(app, rect_centre(ghost))
                self.assertLessEqual(window[0] + window[2], 1920, "the reopened window is on the screen")
                app.close()


class SmallScreenTest(RecoveryTestCase):
    screen_size = "800x600x24"

    def test_the_first_window_is_wholly_on_a_small_screen(self):
        app = self.launch()
        self.assertEqual(app.geometry(), (100, 0, 420, 600))
        self.screenshot("first-start-800x600")


class TinyScreenTest(RecoveryTestCase):
    screen_size = "400x300x24"

    def test_the_first_window_keeps_its_header_on_a_tiny_screen(self):
        app = self.launch()
        self.assertEqual(app.geometry(), (0, 0, 400, 300))


class LabelOnlyGhostTest(RecoveryTestCase):
    def test_clicks_beside_the_label_reach_the_window_below(self):
        home = self.new_home()
        self.write_appearance(home, borderEnabled=False, labelEnabled=True)
        # Another program's window under where the ghost will be; its button
        # lies inside the ghost's rectangle, away from the label.
        below, (mx, my, mw, mh) = self.window_with_button((215, 265))

        self.screenshot("window-below")

        app = self.launch(home)
        app.enter_and_leave()
        ghost = app.wait_for_ghost()
        self.assertTrue(contains(ghost, (mx + 10, my + mh - 10)), f"ghost {ghost}, window below {mx, my, mw, mh}")
        self.screenshot("label-only-ghost-over-another-window")

        # The button sits at the bottom left of the message window.
        app.click_at(mx + 12, my + mh - 12)
        self.assertEqual(below.wait(5), 7, "the click beside the label did not reach the button below")
        # The label itself still takes the pointer.
        app.hover(rect_centre(ghost))
        app.wait_for_full_window()


if __name__ == "__main__":
    unittest.main()
