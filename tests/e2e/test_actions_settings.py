"""Settings changed on the settings panel of the real program: each change is
written to the settings file at once, shows in the next ghost (its size, frame
and label) and on the calculator face (the theme), and survives a restart."""

import signal
import time
import unittest

from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, centred_rect, rect_centre

WINDOW = (750, 230) + WINDOW_SIZE
# The ghost of the 420 x 620 window at a ghost scale of 0.3.
SMALL_GHOST = (126, 186)

# Where the face's background shows: left of the keypad, in the content's
# coordinates.
BACKGROUND_POINT = (12, 300)


def brightness(pixel):
    return max(pixel)


class GhostLook:
    """What a screenshot shows of a ghost: whether its frame is drawn at its
    edges, and whether label text is drawn around its centre."""

    def __init__(self, shot, ghost):
        gx, gy, gw, gh = ghost
        edges = [(gx + d, gy + gh // 2) for d in range(4)] + [(gx + gw // 2, gy + d) for d in range(4)]
        self.frame = all(any(brightness(shot.pixel(*p)) > 100 for p in edges[i:i + 4]) for i in (0, 4))
        cx, cy = rect_centre(ghost)
        self.label = sum(brightness(shot.pixel(x, y)) > 100
                         for x in range(cx - 40, cx + 40) for y in range(cy - 8, cy + 8)) > 20

    def __repr__(self):
        return f"GhostLook(frame={self.frame}, label={self.label})"


class SettingsChangesTest(AppTestCase):
    def ghost_and_look(self, app, name, size):
        """Ghosts the window, checks the ghost's size and place, screenshots it."""
        window = app.geometry()
        app.enter_and_leave()
        ghost = app.wait_for_ghost_of_size(size)
        self.assertEqual(ghost, centred_rect(window, size))
        return ghost, GhostLook(self.screenshot(name), ghost)

    def face_background(self, app, name):
        return app_pixel(self.screenshot(name), app, BACKGROUND_POINT)

    def test_changes_on_the_panel_show_in_the_next_ghost_and_survive_a_restart(self):
        home = self.new_home()
        self.write_settings(home, WINDOW)
        app = self.launch(home)
        self.assertLess(brightness(self.face_background(app, "calculator-dark")), 90)
        ghost, look = self.ghost_and_look(app, "ghost-frame-and-label", GHOST_SIZE)
        self.assertEqual((look.frame, look.label), (True, True), look)
        app.hover(rect_centre(ghost))
        self.assertEqual(app.wait_for_full_window(), WINDOW)

        # Ghost scale 0.3, the label off, the light theme: each saved at once.
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
        app.set_slider("Ghost Scale", 0.3)
        app.wait_for_settings({"ghostScale": 0.3, "labelEnabled": True})
        app.click_at(*app.panel_control_centre("Label"))
        app.wait_for_settings({"ghostScale": 0.3, "labelEnabled": False, "borderEnabled": True})
        app.click_at(*app.panel_control_centre("Dark theme"))
        app.wait_for_settings({"ghostScale": 0.3, "labelEnabled": False, "darkTheme": False})
        self.screenshot("settings-panel-light")
        app.click_at(*app.header_button_centre("Settings"))
        self.assertEqual(app.wait_for_full_window(), WINDOW)
        self.assertGreater(brightness(self.face_background(app, "calculator-light")), 180)

        ghost, look = self.ghost_and_look(app, "ghost-frame-only", SMALL_GHOST)
        self.assertEqual((look.frame, look.label), (True, False), look)

        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)
        stored = app.settings()["settings"]
        self.assertEqual((stored["ghostScale"], stored["labelEnabled"], stored["borderEnabled"], stored["darkTheme"]),
                         (0.3, False, True, False))

        again = self.launch(home)
        # The copy quit as a ghost; it reopens as the window the ghost stood for.
        self.assertEqual(again.geometry(), WINDOW)
        self.assertGreater(brightness(self.face_background(again, "calculator-light-after-restart")), 180)
        ghost, look = self.ghost_and_look(again, "ghost-frame-only-after-restart", SMALL_GHOST)
        self.assertEqual((look.frame, look.label), (True, False), look)
        again.wait_for_settings({"ghostScale": 0.3, "labelEnabled": False, "darkTheme": False})

    def test_a_ghost_with_the_label_only_takes_the_pointer_only_on_its_label(self):
        home = self.new_home()
        self.write_settings(home, WINDOW)
        app = self.launch(home)
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
        app.click_at(*app.panel_control_centre("Border"))
        app.wait_for_settings({"borderEnabled": False, "labelEnabled": True})
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_full_window()

        ghost, look = self.ghost_and_look(app, "ghost-label-only", GHOST_SIZE)
        self.assertEqual((look.frame, look.label), (False, True), look)
        # Resting inside the ghost's rectangle but off its label: nothing there
        # takes the pointer, the ghost stays.
        gx, gy, _, _ = ghost
        app.hover((gx + 20, gy + 20))
        time.sleep(0.8)
        self.assertEqual(app.geometry(), ghost)
        app.hover(rect_centre(ghost))
        self.assertEqual(app.wait_for_full_window(), WINDOW)


def app_pixel(shot, app, point):
    return shot.pixel(*app.content_point(*point))


if __name__ == "__main__":
    unittest.main()
