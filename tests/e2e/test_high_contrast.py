"""Where the desktop publishes a high-contrast theme (XSETTINGS Net/ThemeName
"HighContrast" or "HighContrastInverse"), the calculator and its ghost turn
to black and white of their own, and back to the user's theme when the
desktop changes back, the settings file untouched. The settings manager is
the tests' own (tools/x_settings.py)."""

import subprocess
import time
import unittest
from pathlib import Path

from desktop_pointer import SYSTEM_PYTHON, pointer_unavailable
from velmor_e2e import WINDOW_SIZE, AppTestCase, end_process, key_rect, panel_control_rect, rect_centre, wait_for

X_SETTINGS = Path(__file__).resolve().parent / "tools" / "x_settings.py"
WHITE, BLACK = (255, 255, 255), (0, 0, 0)


class HighContrastTest(AppTestCase):
    def setUp(self):
        reason = pointer_unavailable()
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.manager = subprocess.Popen([SYSTEM_PYTHON, str(X_SETTINGS), "own", "1"], env=self.display.env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        start_new_session=True)
        self.addCleanup(self.manager.stdout.close)
        self.addCleanup(self.manager.stdin.close)
        self.addCleanup(end_process, self.manager)
        self.assertEqual(self.manager.stdout.readline().strip(), "ready")

    def publish_theme(self, name=None):
        line = f"theme {name}" if name else "theme"
        self.manager.stdin.write(line + "\n")
        self.manager.stdin.flush()
        self.assertEqual(self.manager.stdout.readline().strip(), line)

    def settings_bytes(self, app):
        return app.settings_path.read_bytes() if app.settings_path.exists() else None

    def window_shot(self, app, name):
        """A screenshot and the window's pixels in it."""
        shot = self.screenshot(name)
        return shot, shot.region(*app.geometry())

    def wait_for_pixel(self, app, point, colour, what):
        def probe():
            return self.display.screenshot(self.artefacts / "probe.png").pixel(*point) == colour
        wait_for(probe, what=what)

    def test_each_high_contrast_theme_is_followed_and_left(self):
        app = self.launch()
        settings_before = self.settings_bytes(app)
        _, usual = self.window_shot(app, "usual")
        divide = app.content_point(*key_rect("÷", app.content_width())[:2])
        divide = (divide[0] + 12, divide[1] + 12)
        header = app.content_point(app.content_width() // 2, 20)

        for theme, paper, ink in (("HighContrast", WHITE, BLACK), ("HighContrastInverse", BLACK, WHITE),
                                  ("Adwaita-HighContrast", WHITE, BLACK)):
            with self.subTest(theme=theme):
                self.publish_theme(theme)
                # The operator keys lose their orange fill: every key is the paper.
                self.wait_for_pixel(app, divide, paper, f"the keys to turn {paper} under {theme}")
                shot, _ = self.window_shot(app, f"calculator-{theme}")
                self.assertEqual(shot.pixel(*header), paper, "the header is not the high-contrast paper")
                # The display's text is the ink: some of its pixels are exactly that.
                x, y = app.content_point(30, 80)
                display = shot.region(x, y, app.content_width() - 60, 60)
                ink_pixels = sum(1 for i in range(0, len(display), 3) if tuple(display[i:i + 3]) == ink)
                self.assertGreater(ink_pixels, 20, f"no text in {ink} on the display under {theme}")

        self.publish_theme()
        wait_for(lambda: self.window_shot(app, "probe-back")[1] == usual,
                 what="the window to look as it did before the high-contrast themes")
        self.assertEqual(self.settings_bytes(app), settings_before, "the settings file was changed")

    def test_the_ghost_label_is_ink_on_a_plate(self):
        app = self.launch()
        settings_before = self.settings_bytes(app)
        self.publish_theme("HighContrast")
        time.sleep(0.3)
        app.enter_and_leave()
        ghost = app.wait_for_ghost()
        time.sleep(0.3)
        shot = self.screenshot("ghost-HighContrast")
        # The middle of the label, well inside its plate: black text on white,
        # whatever the screen shows around the ghost.
        cx, cy = rect_centre(ghost)
        label = shot.region(cx - 25, cy - 3, 50, 6)
        colours = {tuple(label[i:i + 3]) for i in range(0, len(label), 3)}
        self.assertIn(WHITE, colours, "the label has no white plate")
        self.assertIn(BLACK, colours, "the label has no black text")
        self.assertEqual(self.settings_bytes(app), settings_before, "the settings file was changed")

    def test_the_palette_shows_its_colours_as_rings(self):
        app = self.launch()
        self.publish_theme("HighContrastInverse")
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel to open")
        time.sleep(0.3)
        self.screenshot("settings-HighContrastInverse")

        app.click_at(*app.panel_control_centre("Border Color"))
        h = app.geometry()[3]
        x, y, sw, sh = panel_control_rect("5", app.content_width(), h)  # red
        fill = app.content_point(x + 8, y + sh // 2)
        ring = app.content_point(x - 4, y + sh // 2)
        self.wait_for_pixel(app, fill, BLACK, "the palette's swatches filled with the paper")
        shot = self.screenshot("palette-HighContrastInverse")
        r, g, b = shot.pixel(*ring)
        self.assertTrue(r > 180 and g < 110 and b < 110, f"the red swatch's ring is {(r, g, b)}")


if __name__ == "__main__":
    unittest.main()
