"""The header buttons Pin and Settings through the real program: a pinned
window stays open while the pointer is away, an unpinned one ghosts again; the
settings panel opens anchored at the window's right edge, its palette opens and
closes, and the Settings button closes the panel back to the calculator window.
Every copy has a HOME of its own."""

import time
import unittest

from velmor_e2e import WINDOW_SIZE, AppTestCase, row_rect, wait_for

PANEL_MIN = (640, 580)


def is_red(pixel):
    r, g, b = pixel
    return r > 180 and g < 110 and b < 110


class PinTest(AppTestCase):
    def assert_own_visible_kind(self, app, kind):
        wait_for(lambda: [r["kind"] for r in app.own_rows(app.visible_rows())] == [kind],
                 what=f"a {kind} row in visible-occupancy-v2.json; rows: {app.visible_rows()}")

    def assert_stays_open(self, app, window, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(app.geometry(), window, "the pinned window moved or shrank")
            time.sleep(0.1)

    def test_a_pinned_window_stays_open_and_unpinning_lets_it_ghost(self):
        app = self.launch()
        window = app.geometry()
        app.click_at(*app.header_button_centre("Pin"))
        app.wait_for_settings({"pinned": True})
        self.assert_own_visible_kind(app, "pinned")

        app.move_pointer(1900, 1060)
        self.assert_stays_open(app, window, 3.0)

        app.click_at(*app.header_button_centre("Pin"))
        app.wait_for_settings({"pinned": False})
        self.assert_own_visible_kind(app, "visible")
        app.move_pointer(1900, 1060)
        app.wait_for_ghost()

    def test_the_global_ghost_key_unpins_a_pinned_window_and_ghosts_it(self):
        app = self.launch()
        app.click_at(*app.header_button_centre("Pin"))
        app.wait_for_settings({"pinned": True})
        app.move_pointer(1900, 1060)
        app.wait_for_focus()
        app.key("ctrl+shift+g")
        app.wait_for_ghost()
        app.wait_for_settings({"pinned": False})
        self.assertEqual([r["kind"] for r in app.own_rows(app.occupancy_rows())], ["ghost"])


class SettingsPanelTest(AppTestCase):
    def open_panel(self, app):
        app.click_at(*app.header_button_centre("Settings"))
        return app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel to open")

    def test_the_settings_button_opens_the_panel_at_the_right_edge_and_closes_it(self):
        # (case, calculator window, the panel expected: its right edge and top
        # are the window's unless that would leave the screen)
        cases = [("room on the left", (750, 230) + WINDOW_SIZE, (530, 230, 640, 620)),
                 ("at the left edge", (100, 100) + WINDOW_SIZE, (0, 100, 640, 620))]
        for name, window, panel in cases:
            with self.subTest(name):
                home = self.new_home()
                self.write_settings(home, window)
                app = self.launch(home)
                self.assertEqual(app.geometry(), window)
                saved_before = app.settings()["visible"]

                opened = self.open_panel(app)
                self.assertEqual(opened, panel)
                self.assertGreaterEqual(opened[2:], PANEL_MIN)
                # The panel is no calculator placement: nothing is saved for it,
                # but the rows say what the window covers, so no ghost parks on it.
                time.sleep(0.5)
                self.assertEqual(app.settings()["visible"], saved_before)
                self.assertEqual([(r["kind"], row_rect(r)) for r in app.own_rows(app.visible_rows())],
                                 [("visible", panel)])
                # The panel does not ghost while the pointer is inside.
                app.hover(app.content_point(300, 500))
                time.sleep(0.5)
                self.assertEqual(app.geometry(), panel)

                app.click_at(*app.header_button_centre("Settings"))
                closed = app.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE, what="the panel to close")
                if name == "room on the left":
                    self.assertEqual(closed, window)
                app.close()

    def test_closing_a_panel_moved_inside_the_screen_puts_the_window_where_its_rows_say(self):
        # The panel of a window at x 100 is pushed inside the screen to x 0;
        # closing it anchors the calculator at the panel's right edge (x 220),
        # and the saved placement and the visible row follow the window there.
        window = (100, 100) + WINDOW_SIZE
        home = self.new_home()
        self.write_settings(home, window)
        app = self.launch(home)
        self.open_panel(app)
        app.click_at(*app.header_button_centre("Settings"))
        closed = app.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE, what="the panel to close")
        self.assertEqual(closed, (220, 100) + WINDOW_SIZE)
        time.sleep(1.0)  # a few heartbeats
        row = [row_rect(r) for r in app.own_rows(app.visible_rows())]
        saved = app.settings()["visible"]["bounds"]
        self.assertEqual((row, (saved["x"], saved["y"], saved["width"], saved["height"])), ([closed], closed))

    def test_the_palette_opens_from_the_panel_and_its_swatch_sets_the_border_colour(self):
        home = self.new_home()
        self.write_settings(home, (750, 230) + WINDOW_SIZE)
        app = self.launch(home)
        self.screenshot("calculator-dark")
        panel = self.open_panel(app)
        self.screenshot("settings-panel")

        app.click_at(*app.panel_control_centre("Border Color"))
        swatch = app.panel_control_centre("5")  # red
        wait_for(lambda: is_red(self.display.screenshot(self.artefacts / "palette-probe.png").pixel(*swatch)),
                 what="the palette with its red swatch")
        self.assertEqual(app.geometry(), panel)
        self.screenshot("palette")
        app.click_at(*swatch)
        app.wait_for_settings({"baseColour": "e6ff4040", "darkTheme": True, "ghostScale": 0.5})

        # Back shows the settings face again, in the same panel.
        app.click_at(*app.panel_control_centre("Back"))
        wait_for(lambda: not is_red(self.display.screenshot(self.artefacts / "back-probe.png").pixel(*swatch)),
                 what="the settings face after Back")
        self.assertEqual(app.geometry(), panel)

        # The Settings button on the palette closes the whole panel.
        app.click_at(*app.panel_control_centre("Border Color"))
        wait_for(lambda: is_red(self.display.screenshot(self.artefacts / "palette-probe.png").pixel(*swatch)),
                 what="the palette again")
        app.click_at(*app.header_button_centre("Settings"))
        self.assertEqual(app.wait_for_full_window(), (750, 230) + WINDOW_SIZE)
        app.wait_for_settings({"baseColour": "e6ff4040"})


if __name__ == "__main__":
    unittest.main()
