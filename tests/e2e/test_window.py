"""The main window of the real program: where it opens, what it shows, the
header drag and the ways to quit."""

import signal
import subprocess
import unittest
from pathlib import Path

from velmor_e2e import APP_PATH, HEADER_HEIGHT, KEYPAD, WINDOW_TITLE, AppTestCase, key_rect, wait_for

DESKTOP_ENTRY = Path(__file__).resolve().parents[2] / "packaging" / "org.velmor.calculator.desktop"
ICON_128 = Path(APP_PATH).parent / "packaging" / "hicolor" / "128x128" / "apps" / "org.velmor.calculator.png"

OPERATOR_FILL = (255, 159, 47)
DIGIT_FILL = (41, 41, 41)
FUNCTION_FILL = (85, 92, 104)
# The look-and-feel shades button fills a little (saturation, hover), so the
# keys are matched against their theme colours with some slack.
COLOUR_TOLERANCE = 28


def key_fill(label):
    if label in ("÷", "×", "−", "+", "="):
        return OPERATOR_FILL
    if label in ("AC", "±", "%", "⌫"):
        return FUNCTION_FILL
    return DIGIT_FILL


def close_to(actual, expected, tolerance=COLOUR_TOLERANCE):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def key_problem(shot, origin, content_width, label):
    """Why the key is not painted as expected, or None if it is. Digit keys share
    the panel's colour, so every key must also show a label in its middle."""
    x, y, w, h = key_rect(label, content_width)
    x, y = origin[0] + x, origin[1] + y
    fill = shot.pixel(x + 12, y + 12)  # clear of the rounded corner and the label
    if not close_to(fill, key_fill(label)):
        return f"{label}: fill {fill}, expected about {key_fill(label)}"
    middle = [shot.pixel(x + w // 2 + dx, y + h // 2 + dy) for dx in range(-12, 13) for dy in range(-12, 13)]
    if all(close_to(p, fill, 100) for p in middle):
        return f"{label}: no label drawn on fill {fill}"
    return None


class WindowTest(AppTestCase):
    def test_opens_borderless_at_default_bounds_with_focus(self):
        app = self.launch()

        self.assertEqual(app.window_name(), WINDOW_TITLE)
        # No window manager runs, so any title bar or frame would have to be
        # part of the X window itself: it must be exactly the content size.
        self.assertEqual(app.geometry(), (100, 100, 420, 620))
        app.wait_for_focus()

    def test_window_carries_the_menu_entrys_class_and_icon(self):
        app = self.launch()

        wm_class = self.display.run("xprop", "-id", app.window, "WM_CLASS")
        startup_class = next(line.split("=", 1)[1] for line in DESKTOP_ENTRY.read_text().splitlines()
                             if line.startswith("StartupWMClass="))
        self.assertIn(f'"{startup_class}"', wm_class)

        # _NET_WM_ICON: width, height, then one ARGB value per pixel, row by row.
        values = self.display.run("xprop", "-id", app.window, "-notype", "32c", "_NET_WM_ICON")
        numbers = [int(v) for v in values.split("=", 1)[1].replace(" ", "").split(",")]
        self.assertEqual(numbers[:2], [128, 128])
        icon = numbers[2:]
        self.assertEqual(len(icon), 128 * 128)

        rgba = subprocess.run(["convert", str(ICON_128), "-depth", "8", "rgba:-"], check=True,
                              capture_output=True, timeout=60).stdout
        self.assertEqual(len(rgba), 128 * 128 * 4)
        differing = 0
        for i, argb in enumerate(icon):
            a, r, g, b = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
            pa, pr, pg, pb = rgba[4 * i + 3], rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]
            colour_matters = a > 16
            if abs(a - pa) > 2 or (colour_matters and max(abs(r - pr), abs(g - pg), abs(b - pb)) > 3):
                differing += 1
        self.assertEqual(differing, 0, "the window's icon differs from the installed 128 px icon")
        self.assertGreater(sum(1 for argb in icon if (argb >> 24) & 255 == 255), 128 * 128 // 4,
                           "the icon is mostly transparent")

    def test_screenshot_shows_the_calculator_face(self):
        app = self.launch()
        self.display.xdotool("mousemove", "--sync", 5, 5)  # no key hovered

        origin, width = app.content_origin(), app.content_width()
        problems = ["no screenshot taken"]

        def keypad_painted():
            shot = self.screenshot("calculator-face")
            problems[:] = [p for p in (key_problem(shot, origin, width, label) for label in KEYPAD) if p]
            return not problems

        try:
            wait_for(keypad_painted, timeout=15, interval=0.5, what="the keypad to be painted")
        except AssertionError:
            self.fail("keypad not shown as expected: " + "; ".join(problems))

    def test_dragging_the_header_strip_moves_the_window(self):
        # (where the button goes down in content coordinates, whether it drags)
        cases = [
            ("title", lambda w: (150, 20), True),
            ("gap between pin and settings", lambda w: (w - 92, 20), True),
            ("last header row", lambda w: (10, HEADER_HEIGHT - 1), True),
            ("display, below the header", lambda w: (150, HEADER_HEIGHT + 30), False),
        ]
        app = self.launch()
        for name, where, drags in cases:
            with self.subTest(name):
                x0, y0, w, h = app.geometry()
                start = app.content_point(*where(app.content_width()))
                app.drag(start, (start[0] + 150, start[1] + 80))
                if drags:
                    wait_for(lambda: app.geometry() == (x0 + 150, y0 + 80, w, h),
                             what=f"the window to move by (150, 80); it is at {app.geometry()}")
                else:
                    # Input is handled in order: once a later header drag has
                    # moved the window, this one would have moved it already.
                    title = app.content_point(150, 20)
                    app.drag(title, (title[0] + 10, title[1] + 10))
                    wait_for(lambda: app.geometry() == (x0 + 10, y0 + 10, w, h),
                             what=f"only the header drag to move the window; it is at {app.geometry()}")
        self.screenshot("after-drags")
        app.assert_running()

    def test_close_button_quits_with_exit_code_zero(self):
        app = self.launch()
        self.assertIsNone(app.preferences())
        app.click_at(*app.header_button_centre("Close"))

        self.assertEqual(app.wait_exit(), 0)
        self.assertEqual(app.leftovers_after_exit(), [])
        # The shutdown ran: it saved the calculator preferences.
        self.assertEqual(app.preferences()["lastDisplay"], "0")

    def test_termination_signals_quit_with_exit_code_zero(self):
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal.Signals(signum).name):
                app = self.launch()
                app.wait_for_focus()
                app.key("4", "2")
                wait_for(lambda: (app.preferences() or {}).get("lastDisplay") == "42",
                         what="the typed 42 to be saved")
                saved_while_running = app.preferences_identity()
                app.signal(signum)

                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.leftovers_after_exit(), [])
                # The shutdown ran: it saved the calculator preferences once more.
                self.assertNotEqual(app.preferences_identity(), saved_while_running)
                self.assertEqual(app.preferences()["lastDisplay"], "42")


if __name__ == "__main__":
    unittest.main()
