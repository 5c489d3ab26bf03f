"""The decimal key on keyboards across Europe: the keypad's decimal key
enters the decimal point on every layout, whether it types a point
(KP_Decimal) or a comma (KP_Separator: de, and the other layouts whose
keypad writes decimal commas), and the main keyboard's comma does where the
user's locale writes decimals with a comma. Keys go in by keycode through
XTEST, as a keyboard's do."""

import shutil
import subprocess
import tempfile
import unittest

from velmor_e2e import AppTestCase, wait_for

# evdev keycodes of the keypad and the main keyboard (the same on every layout).
KEYCODES = {"KP_1": 87, "KP_5": 84, "KP_decimal": 91, "KP_Add": 86, "KP_Enter": 104, "Num_Lock": 77,
            "1": 10, "5": 14, "comma": 59}

PRESS_KEYCODES = """
import sys, time
from Xlib import X, display
from Xlib.ext import xtest
d = display.Display()
for code in map(int, sys.argv[1:]):
    xtest.fake_input(d, X.KeyPress, code); d.sync(); time.sleep(0.03)
    xtest.fake_input(d, X.KeyRelease, code); d.sync(); time.sleep(0.1)
"""


class KeyboardLayoutTest(AppTestCase):
    def press_keycodes(self, *names):
        subprocess.run(["/usr/bin/python3", "-c", PRESS_KEYCODES, *(str(KEYCODES[n]) for n in names)],
                       env=self.display.env, check=True, timeout=60)

    def assert_result(self, app, keys, expected):
        """Presses the keys (keycode names), then + 1 Enter on the keypad with
        Num Lock on (the keypad then types its number-pad symbols), and waits
        for the display to read expected."""
        self.press_keycodes("Num_Lock", *keys, "KP_Add", "KP_1", "KP_Enter", "Num_Lock")
        wait_for(lambda: (app.preferences() or {}).get("lastDisplay") == expected,
                 what=f"{keys} + 1 = to give {expected}; the display reads {(app.preferences() or {}).get('lastDisplay')}")

    def launch_focused(self):
        app = self.launch()
        app.wait_for_focus()
        return app

    def test_the_keypads_decimal_key_is_the_decimal_point_on_every_layout(self):
        for layout in ("us", "de", "fr"):
            with self.subTest(layout=layout):
                self.display.run("setxkbmap", layout)
                app = self.launch_focused()
                self.assert_result(app, ("KP_1", "KP_decimal", "KP_5"), "2.5")
                app.close()

    def test_the_main_keyboards_comma_follows_the_locale(self):
        if not shutil.which("localedef"):
            self.skipTest("localedef is not installed")
        locales = tempfile.mkdtemp(prefix="velmor-locales-")
        self.addCleanup(shutil.rmtree, locales, True)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", f"{locales}/de_DE.UTF-8"],
                              capture_output=True, timeout=120)
        if made.returncode not in (0, 1):  # 1: warnings only
            self.skipTest(f"the de_DE locale could not be made: {made.stderr!r}")

        self.display.env.update(LOCPATH=locales, LC_NUMERIC="de_DE.UTF-8")
        app = self.launch_focused()
        self.assert_result(app, ("1", "comma", "5"), "2.5")
        app.close()

        # Where decimals are written with a point, the comma types nothing.
        self.display.env.update(LC_NUMERIC="C")
        app = self.launch_focused()
        self.assert_result(app, ("1", "comma", "5"), "16")


if __name__ == "__main__":
    unittest.main()
