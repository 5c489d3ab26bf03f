"""The calculator face of the real program driven by keyboard and mouse.

The display cannot be read back from pixels reliably, so the calculator
preferences file is the oracle: every key saves it, with "lastDisplay" equal to
what the display shows ("0" while it shows "Error"). Each trace lists the
display after every single key.
"""

import signal
import unittest

from velmor_e2e import AppTestCase, wait_for

# (keys as X keysym names, the display after each key)
TYPED_TRACES = [
    ("digits, + and =", "1 2 plus 7 equal", "1 12 12 7 19"),
    ("-, *, / and Return, evaluated left to right",
     "9 minus 4 asterisk 3 slash 5 Return", "9 9 4 5 3 15 5 3"),
    ("decimal point", "0 period 1 plus 0 period 2 equal", "0 0. 0.1 0.1 0 0. 0.2 0.3"),
    ("percent of the entry", "5 0 asterisk 1 0 percent equal", "5 50 50 1 10 0.1 5"),
    ("Escape clears the pending operation too", "4 plus 5 Escape 2 equal", "4 4 5 0 2 2"),
    ("BackSpace, Delete and keypad Delete", "1 2 3 4 BackSpace Delete KP_Delete", "1 12 123 1234 123 12 1"),
    ("keypad digits, * and Enter", "KP_7 KP_Multiply KP_6 KP_Enter", "7 7 6 42"),
    ("keypad point, + and =", "KP_1 KP_Decimal KP_5 KP_Add KP_2 KP_Equal", "1 1. 1.5 1.5 2 3.5"),
    ("keypad - and /", "KP_9 KP_Subtract KP_1 KP_Divide KP_4 KP_Enter", "9 9 1 8 4 2"),
]

# Every keypad key clicked once: (label, the display after the click).
CLICKED_TRACE = [
    ("7", "7"), ("8", "78"), ("9", "789"), ("⌫", "78"), ("±", "-78"), ("+", "-78"),
    ("4", "4"), ("5", "45"), ("6", "456"), ("−", "378"), ("1", "1"), ("2", "12"), ("3", "123"),
    ("×", "255"), ("0", "0"), (".", "0."), ("5", "0.5"), ("÷", "127.5"), ("2", "2"), ("5", "25"),
    ("%", "0.25"), ("=", "510"), ("AC", "0"),
]

# (how, key, the display after it): clicks and typing mixed.
MIXED_TRACE = [
    ("click", "7", "7"), ("type", "8", "78"), ("click", "×", "78"), ("type", "2", "2"),
    ("type", "Return", "156"), ("click", "=", "312"), ("type", "Escape", "0"), ("type", "5", "5"),
]


class CalculatorKeysTest(AppTestCase):
    def launch_focused(self, home=None):
        app = self.launch(home)
        app.wait_for_focus()
        return app

    def assert_typed_trace(self, app, keys, displays):
        shown = [app.press(key) for key in keys.split()]
        self.assertEqual(shown, displays.split(), f"after the keys {keys}")

    def test_typed_keys_change_the_display_and_every_key_saves_it(self):
        app = self.launch_focused()
        self.assertIsNone(app.preferences())
        app.press("Escape")
        self.assertEqual(app.preferences(), {"version": 1, "previousDisplay": True, "lastDisplay": "0"})
        for name, keys, displays in TYPED_TRACES:
            with self.subTest(name):
                self.assert_typed_trace(app, keys, displays)
                self.assertEqual(app.press("Escape"), "0")
        self.screenshot("after-typing")

    def test_error_shows_on_screen_while_the_file_keeps_zero(self):
        app = self.launch_focused()
        self.display.xdotool("mousemove", "--sync", 5, 5)
        # The display label's inside; its antialiased rim may differ by a
        # shade between a full and a partial repaint.
        x, y = app.content_point(20 + 4, 57 + 4)
        display_box = (x, y, app.content_width() - 40 - 8, 80 - 8)

        def display_pixels(name):
            shot = self.screenshot(name)
            # Only a painted display has its white digits on the dark fill.
            return shot.region(*display_box) if b"\xff\xff\xff" in shot.region(*display_box) else None

        zero = wait_for(lambda: display_pixels("zero"), what="the display to be painted")

        self.assert_typed_trace(app, "5 slash 0 Return", "5 5 0 0")
        wait_for(lambda: display_pixels("error") not in (None, zero),
                 what="the display to show something other than 0 (Error)")
        self.assertEqual(app.preferences()["lastDisplay"], "0")

        # Error ignores operators; a digit starts afresh, Escape shows 0 again.
        self.assert_typed_trace(app, "plus 7 Escape", "0 7 0")
        wait_for(lambda: display_pixels("zero-again") == zero, what="the display to show 0 exactly as at start")

    def test_previous_display_comes_back_after_a_restart(self):
        home = self.new_home()
        app = self.launch_focused(home)
        self.assert_typed_trace(app, "1 2 period 5", "1 12 12. 12.5")
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)

        # BackSpace cannot edit a restored display, so it only saves what is
        # shown; the next digit starts a new number.
        app = self.launch_focused(home)
        self.assert_typed_trace(app, "BackSpace 3 period 5", "12.5 3 3. 3.5")
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)

        # The restored display is the left operand of the next operation.
        app = self.launch_focused(home)
        self.assert_typed_trace(app, "plus 3 equal", "3.5 3 6.5")
        self.assertEqual(app.preferences()["previousDisplay"], True)

    def test_previous_display_off_starts_at_zero_and_stays_off(self):
        home = self.new_home()
        app = self.launch_focused(home)
        self.assert_typed_trace(app, "4 2", "4 42")
        toggle = app.content_point(22 + 60, 565 + 14)
        app.saving(lambda: app.click_at(*toggle))
        self.assertEqual(app.preferences(), {"version": 1, "previousDisplay": False, "lastDisplay": "42"})
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(), 0)

        app = self.launch_focused(home)
        self.assert_typed_trace(app, "BackSpace", "0")
        self.assertEqual(app.preferences()["previousDisplay"], False)

    def test_return_after_clicking_a_header_button_or_toggle_reaches_the_calculator(self):
        app = self.launch_focused()
        self.assert_typed_trace(app, "2 plus 3", "2 2 3")
        app.click_at(*app.header_button_centre("Pin"))
        self.assertEqual(app.press("Return"), "5")

        toggle = app.content_point(22 + 60, 565 + 14)
        app.saving(lambda: app.click_at(*toggle))
        self.assertEqual(app.press("Return"), "8", "Return repeats the last operation")
        self.assertEqual(app.preferences()["previousDisplay"], False, "Return must not flip the toggle back")

    def test_every_keypad_key_works_with_the_mouse(self):
        app = self.launch()
        shown = [(label, app.click_key(label)) for label, _ in CLICKED_TRACE]
        self.assertEqual(shown, CLICKED_TRACE)
        self.screenshot("after-clicks")

    def test_typing_keeps_working_after_clicks(self):
        app = self.launch_focused()
        shown = [(how, key, app.click_key(key) if how == "click" else app.press(key))
                 for how, key, _ in MIXED_TRACE]
        self.assertEqual(shown, MIXED_TRACE)


if __name__ == "__main__":
    unittest.main()
