"""A settings file that cannot be read (a typo left by a hand edit, or empty
for a moment while an editor rewrites it) is never replaced by the defaults of
a copy that could not read it: a copy started and closed meanwhile leaves the
file and every copy's settings as they were, and the next change the user
makes, in any copy, is kept by every copy together with the user's other
values. The text that could not be read stays beside the file."""

import signal
import time
import unittest

from test_copies_shared import CopiesTestCase
from velmor_e2e import WINDOW_SIZE

WINDOW_A = (1000, 150) + WINDOW_SIZE
# A hand edit that lost the closing brace.
TYPO = b'{"settings": {"ghostScale": 0.7, "darkTheme": false}'
USER_VALUES = {"ghostScale": 0.7, "darkTheme": False}
DARK, LIGHT = 90, 180


class UnreadableSettingsTest(CopiesTestCase):
    def test_copies_that_cannot_read_the_file_never_replace_the_users_settings(self):
        # The change is made in the copy that cannot read the file (after the
        # typo), and in the copy that read it earlier (after the empty file).
        for name, text, change_in_blind_copy in (("typo", TYPO, True), ("empty", b"", False)):
            with self.subTest(name):
                self.display.xdotool("mousemove", "--sync", 1900, 1060)
                home = self.new_home()
                self.write_appearance(home, WINDOW_A, **USER_VALUES)
                a = self.launch(home)
                self.assertEqual(a.geometry(), WINDOW_A)
                path = a.settings_path
                path.write_bytes(text)

                # A copy started and closed while the file cannot be read: it
                # runs on the defaults (dark) and writes nothing; the first
                # copy keeps the user's light theme.
                b = self.launch(home)
                time.sleep(1.0)
                self.assertEqual(path.read_bytes(), text)
                self.assertLess(self.background_now(b), DARK)
                self.assertGreater(self.background_now(a), LIGHT)
                b.signal(signal.SIGTERM)
                self.assertEqual(b.wait_exit(), 0)
                time.sleep(0.5)
                self.assertEqual(path.read_bytes(), text, "a copy that could not read the file saved over it")
                self.assertGreater(self.background(a, f"{name}-a-after-b"), LIGHT)

                # The user switches the label off in one copy: every copy
                # keeps it with the user's other values.
                c = self.launch(home)
                changer = c if change_in_blind_copy else a
                changer.click_at(*changer.header_button_centre("Settings"))
                changer.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
                changer.click_at(*changer.panel_control_centre("Label"))
                a.wait_for_settings(dict(USER_VALUES, labelEnabled=False, borderEnabled=True))
                changer.click_at(*changer.header_button_centre("Settings"))
                changer.wait_for_full_window()
                for app, which in ((a, "a"), (c, "c")):
                    self.wait_for_light_face(app, f"{name}-{which}-light", 2.0)
                time.sleep(0.5)
                a.wait_for_settings(dict(USER_VALUES, labelEnabled=False, borderEnabled=True))

                kept = path.with_name(path.name + ".unreadable")
                if text:
                    self.assertEqual(kept.read_bytes(), text)
                else:
                    self.assertFalse(kept.exists(), "an empty file has nothing to keep")
                for app in (a, c):
                    app.close()


if __name__ == "__main__":
    unittest.main()
