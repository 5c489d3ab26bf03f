"""The keyboard follows a reveal under real window managers.

Under a window manager the keyboard focus is the window manager's: a window
that grows back under the pointer gets what the user types only if it asks
for the focus, and the window the user was typing in gets it back when the
calculator ghosts again. The user's other window is xev, standing for a
terminal: it records every key it gets. Under a bare X server nothing asks for
the focus: the calculator keeps the one it took at start-up.
"""

import unittest

from desktop_session import KeySink, WindowManager, active_window, wait_until_active
from velmor_e2e import AppTestCase, rect_centre


class KeyboardFollowsRevealTest(AppTestCase):
    def start_desktop(self, window_manager=None):
        if window_manager:
            manager = WindowManager(self.display, window_manager, self.artefacts)
            self.addCleanup(manager.stop)
        sink = KeySink(self.display, self.artefacts)
        self.addCleanup(sink.stop)
        return sink

    def check_keys_follow_the_reveal(self, window_manager):
        sink = self.start_desktop(window_manager)
        app = self.launch()

        # The user types in the other window.
        app.click_at(*sink.centre)
        wait_until_active(self.display, sink.window)
        app.key("7")
        sink.wait_for_keys(["7"])

        # The pointer passes over the calculator and rests on the other
        # window: the calculator ghosts, and the keys stay where they were.
        app.enter_and_leave(outside=sink.centre)
        ghost = app.wait_for_ghost()
        self.assertEqual(active_window(self.display), sink.window)

        # Resting on the ghost opens the calculator, which gets the keys.
        app.hover(rect_centre(ghost))
        app.wait_for_full_window()
        wait_until_active(self.display, app.window)
        self.assertEqual(app.press("4"), "4")
        self.assertEqual(app.press("2"), "42")
        self.screenshot(f"{window_manager}-revealed")

        # It ghosts again: the keys go back to the other window.
        app.move_pointer(*sink.centre)
        app.wait_for_ghost()
        wait_until_active(self.display, sink.window)
        app.key("9")
        sink.wait_for_keys(["7", "9"])
        self.assertEqual(app.preferences()["lastDisplay"], "42")

    def test_under_openbox(self):
        self.check_keys_follow_the_reveal("openbox")

    def test_under_mutter(self):
        self.check_keys_follow_the_reveal("mutter")

    def test_under_xfwm4(self):
        self.check_keys_follow_the_reveal("xfwm4")

    def test_under_i3(self):
        self.check_keys_follow_the_reveal("i3")

    def test_under_a_bare_x_server_the_calculator_keeps_the_focus_it_took(self):
        sink = self.start_desktop()
        app = self.launch()
        app.wait_for_focus()
        self.assertEqual(app.press("1"), "1")

        app.enter_and_leave(outside=sink.centre)
        ghost = app.wait_for_ghost()
        app.hover(rect_centre(ghost))
        app.wait_for_full_window()
        self.assertEqual(app.press("2"), "12")

        app.move_pointer(*sink.centre)
        app.wait_for_ghost()
        self.assertEqual(app.focused_window(), app.window)
        self.assertEqual(sink.keys(), [])


if __name__ == "__main__":
    unittest.main()
