"""The keyboard alone reaches the calculator and gives itself back.

Under openbox and xfwm4: Alt+Tab from the user's other window (xev, standing
for a terminal, see desktop_session.KeySink) opens the ghost, the keys typed
next are the calculator's, and the ghost keys (Ctrl+H, Ctrl+Shift+G) put it
away with the keyboard back in the other window. Under a bare X server: Tab
walks the controls (header first, then the keypad in reading order) with a
focus ring, Space presses the focused one, Return stays "=", and the Ctrl
keys reach the header.
"""

import time
import unittest

from desktop_pointer import PointerDesktopTestCase
from desktop_session import KeySink, wait_until_active
from velmor_e2e import KEYPAD, WINDOW_SIZE, AppTestCase, key_rect, wait_for

# Tab presses from the content to the first keypad key: pin, settings, close.
HEADER_STOPS = 3


class GhostKeysGiveTheKeyboardBackTest(PointerDesktopTestCase):
    @staticmethod
    def wait_for_typed(sink, expected):
        """Waits until the other window got the expected keys, modifiers aside
        (it sees the Alt of Alt+Tab before the window manager switches)."""
        def typed():
            return [k for k in sink.keys() if not k.endswith(("_L", "_R"))]
        wait_for(lambda: typed() == expected, what=f"the other window to get {expected}; it got {typed()}")

    def check_round_trip(self, window_manager, **options):
        self.start_window_manager(window_manager, **options)
        sink = KeySink(self.display, self.artefacts)
        self.addCleanup(sink.stop)

        # The user types in the other window, then starts the calculator,
        # which the window manager gives the keyboard.
        self.display.xdotool("mousemove", "--sync", *sink.centre)
        self.display.xdotool("click", "1")
        wait_until_active(self.display, sink.window)
        app = self.launch()
        wait_until_active(self.display, app.window)
        expected = []

        for opening, ghost_key in ((None, "ctrl+shift+g"), ("alt+Tab", "ctrl+h"), ("alt+Tab", "ctrl+shift+g")):
            with self.subTest(opening=opening, ghost_key=ghost_key):
                if opening:
                    # Alt+Tab to the ghost opens it with the keys.
                    app.key(opening)
                    app.wait_for_full_window()
                    wait_until_active(self.display, app.window)
                # The pointer rests on the calculator's display while the user types.
                app.move_pointer(*app.content_point(60, 100))
                self.assertEqual([app.press(k) for k in ("7", "asterisk", "6", "Return")], ["7", "7", "6", "42"])
                self.screenshot(f"{window_manager}-{opening}-{ghost_key}-open")

                # The ghost key puts it away; the next key is the other window's.
                app.key(ghost_key)
                app.wait_for_ghost()
                wait_until_active(self.display, sink.window)
                app.key("9")
                expected.append("9")
                self.wait_for_typed(sink, expected)
                self.assertEqual(app.preferences()["lastDisplay"], "42")

    def test_under_openbox(self):
        self.check_round_trip("openbox")

    def test_under_xfwm4(self):
        self.check_round_trip("xfwm4")

    def test_under_xfwm4_with_its_compositor(self):
        self.check_round_trip("xfwm4", compositor=True)


class TabWalksTheControlsTest(AppTestCase):
    def launch_focused(self):
        app = self.launch()
        app.wait_for_focus()
        return app

    def test_tab_reaches_every_key_in_reading_order_and_space_presses_it(self):
        app = self.launch_focused()

        # Clicked first: a click leaves no key to press again, and no ring.
        self.assertEqual(app.click_key("5"), "5")
        self.assertEqual(app.press("Escape"), "0")
        app.move_pointer(*app.content_point(60, 100))  # on the display: nothing highlighted, no ghosting
        x, y, w, h = key_rect("7", app.content_width())
        ox, oy = app.content_point(x, y)

        def ring_pixels(name):
            """The pixels of the gap left and above the key "7", where a ring is drawn."""
            shot = self.screenshot(name)
            return [shot.pixel(ox - d, oy + h // 2) for d in range(1, 6)] + \
                   [shot.pixel(ox + w // 2, oy - d) for d in range(1, 6)]

        def ring_seen(pixels):
            panel = pixels[0]
            return sum(max(abs(a - b) for a, b in zip(p, panel)) > 80 for p in pixels) >= 2

        self.assertFalse(ring_seen(ring_pixels("after-a-click")), "a click left a focus ring")
        app.key(*["Tab"] * (HEADER_STOPS + KEYPAD.index("7") + 1))
        wait_for(lambda: ring_seen(ring_pixels("focus-on-7")), what="a focus ring beside the key")

        self.assertEqual(app.press("space"), "7")
        self.assertEqual([app.press(k) for k in ("asterisk", "6", "Return")], ["7", "6", "42"],
                         "Return pressed the focused key")

        # From "7" on, every key in reading order: Tab, then Space presses it.
        # (label, the display after its press)
        trace = [("8", "8"), ("9", "89"), ("×", "89"), ("4", "4"), ("5", "45"), ("6", "456"), ("−", "40584"),
                 ("1", "1"), ("2", "12"), ("3", "123"), ("+", "40461"), ("0", "0"), (".", "0."), ("⌫", "0"),
                 ("=", "40461")]
        shown = []
        for label, _ in trace:
            app.key("Tab")
            shown.append((label, app.press("space")))
        self.assertEqual(shown, trace)

        # On round: the Previous Display toggle, then the header and AC.
        app.key("Tab")
        previous = app.preferences()["previousDisplay"]
        self.assertEqual(app.saving(lambda: app.key("space")) and app.preferences()["previousDisplay"],
                         not previous)
        app.key("Tab", "space")  # round to the pin
        app.wait_for_settings({"pinned": True})
        app.key("Tab", "space")  # the settings button
        wait_for(lambda: app.geometry()[2] > WINDOW_SIZE[0], what="the settings to open from Space")
        self.screenshot("settings-from-the-keyboard")

    def test_the_ctrl_keys_reach_the_header_and_escape_steps_back(self):
        app = self.launch_focused()
        app.key("ctrl+p")
        app.wait_for_settings({"pinned": True})
        app.key("ctrl+p")
        app.wait_for_settings({"pinned": False})

        app.key("ctrl+comma")
        wait_for(lambda: app.geometry()[2] > WINDOW_SIZE[0], what="Ctrl+, to open the settings")
        app.key("Escape")
        wait_for(lambda: app.geometry()[2:] == WINDOW_SIZE, what="Escape to close the settings")

        self.assertEqual([app.press(k) for k in ("4", "F9")], ["4", "-4"])
        app.key("ctrl+h")
        app.wait_for_ghost()


if __name__ == "__main__":
    unittest.main()
