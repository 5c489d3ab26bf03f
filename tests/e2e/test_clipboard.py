"""Copy and paste of the calculator display through the X clipboard of the real
program, with xclip as the other application.

Ctrl+C is read back with xclip; what a paste did is read from the calculator
preferences file, whose "lastDisplay" every key (and every accepted paste)
rewrites with what the display shows."""

import unittest

from velmor_e2e import AppTestCase, wait_for


class ClipboardTest(AppTestCase):
    def launch_focused(self):
        app = self.launch()
        app.wait_for_focus()
        return app

    def typed(self, app, keys):
        return [app.press(key) for key in keys.split()]

    def paste(self, app, text):
        """Puts text on the clipboard and pastes it; returns the display saved
        by the paste."""
        self.put_on_clipboard(text)
        return app.saving(lambda: app.key("ctrl+v"), f"pasting {text!r}")

    def test_ctrl_c_copies_the_display_as_shown(self):
        app = self.launch_focused()
        self.assertIsNone(self.display.clipboard_text())
        self.assertEqual(self.typed(app, "1 2 period 5 asterisk 3 equal"),
                         ["1", "12", "12.", "12.5", "12.5", "3", "37.5"])
        app.key("ctrl+c")
        wait_for(lambda: self.display.clipboard_text() == "37.5",
                 what=f"37.5 on the clipboard; it holds {self.display.clipboard_text()!r}")

        # The copy takes over from another owner too, and copies a typed entry as shown.
        self.put_on_clipboard("other text")
        self.assertEqual(self.typed(app, "minus 0 period 5"), ["37.5", "0", "0.", "0.5"])
        app.key("ctrl+c")
        wait_for(lambda: self.display.clipboard_text() == "0.5",
                 what=f"0.5 on the clipboard; it holds {self.display.clipboard_text()!r}")

    def test_a_pasted_number_with_thousands_separators_becomes_the_entry(self):
        app = self.launch_focused()
        self.assertEqual(self.paste(app, "1,234.5"), "1234.5")
        self.assertEqual(self.typed(app, "plus 1 equal"), ["1234.5", "1", "1235.5"])

        # Thousands grouped by a space, a no-break space (office suites) and a
        # narrow no-break space (the French locale's own).
        for space in (" ", "\u00a0", "\u202f"):
            with self.subTest(space=hex(ord(space))):
                self.assertEqual(self.paste(app, f"1{space}234,5"), "1234.5")

    def test_pasted_text_that_is_no_number_changes_nothing(self):
        app = self.launch_focused()
        self.assertEqual(self.typed(app, "7"), ["7"])
        self.put_on_clipboard("hello")
        app.key("ctrl+v")
        # The entry typed before the paste goes on.
        self.assertEqual(self.typed(app, "2 plus 1 equal"), ["72", "72", "1", "73"])

        # Pasting works here: a number does replace the entry.
        self.assertEqual(self.paste(app, "5"), "5")

    def test_a_pasted_number_keeps_the_digit_limit(self):
        app = self.launch_focused()
        self.assertEqual(self.paste(app, "12345678901234567890"), "1234567890123456")
        self.assertEqual(self.typed(app, "7 period"), ["1234567890123456", "1234567890123456."])


if __name__ == "__main__":
    unittest.main()
