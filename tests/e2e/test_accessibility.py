"""A screen reader finds, reads and drives the calculator over AT-SPI2, as
Orca does: each test starts its own session bus and accessibility bus, a
window manager, the program, and a client through libatspi. galculator,
through the same client, shows that the same checks pass for a GTK program."""

import shutil
import subprocess
import time
import unittest

import accessibility_bus
from accessibility_bus import AccessibilityBus
from desktop import WindowManager
from test_no_child_process import ChildWatch
from velmor_e2e import AppTestCase, wait_for

# The keypad as a screen reader reads it: the keys' names and shortcuts.
KEYS = {
    "clear": "Escape", "change sign": "F9", "percent": "percent", "divide": "slash",
    "7": "7", "8": "8", "9": "9", "times": "asterisk",
    "4": "4", "5": "5", "6": "6", "minus": "minus",
    "1": "1", "2": "2", "3": "3", "plus": "plus",
    "0": "0", "decimal point": "period", "backspace": "BackSpace", "equals": "Return",
}


def showing(tree, role=None, name=None):
    return [entry for entry in tree if "showing" in entry["states"] and (role is None or entry["role"] == role)
            and (name is None or entry["name"] == name)]


def display_text(tree):
    """What the calculator's display reads: the one read-only text showing."""
    texts = [entry["text"] for entry in showing(tree, "text") if "read-only" in entry["states"]]
    return texts[0] if len(texts) == 1 else None


class AccessibilityTestCase(AppTestCase):
    def setUp(self):
        reason = accessibility_bus.unavailable() or WindowManager.unavailable("openbox")
        if reason:
            self.skipTest(reason)
        super().setUp()
        self.bus = AccessibilityBus(self.display, self.artefacts)
        self.addCleanup(self.bus.stop)
        self.wm = WindowManager(self.display, "openbox", self.artefacts)
        self.addCleanup(self.wm.stop)


class ScreenReaderTest(AccessibilityTestCase):
    def test_the_application_its_frame_display_and_every_key_are_named(self):
        self.launch()
        tree = self.bus.tree()

        application, frame = tree[0], tree[1]
        self.assertEqual((application["role"], application["name"]), ("application", "VELMOR Calculator"))
        self.assertEqual((frame["role"], frame["name"]), ("frame", "VELMOR Calculator"))
        self.assertTrue(showing(tree, "panel", "Calculator"), "the calculator face is a panel named for it")
        self.assertEqual(display_text(tree), "0")

        for name, key in KEYS.items():
            with self.subTest(key=name):
                button, = showing(tree, "push button", name)
                self.assertEqual(button["actions"][0], "click")
                self.assertEqual(button["key"], key)

        pin, = showing(tree, "toggle button", "Pin")
        self.assertIn("checkable", pin["states"])
        self.assertTrue(showing(tree, "push button", "Settings"))
        self.assertTrue(showing(tree, "push button", "Close"))

    def test_keys_pressed_through_their_actions_compute(self):
        self.launch()
        self.bus.press("7", "plus", "8", "equals")
        wait_for(lambda: display_text(self.bus.tree()) == "15", what="the display to read 15")

    def test_typing_and_tab_tell_the_screen_reader(self):
        app = self.launch()
        self.bus.tree()  # a screen reader has read the window
        listener = self.bus.listen("object:text-changed", "object:state-changed:focused")
        self.addCleanup(listener.stop)
        self.display.xdotool("windowactivate", "--sync", app.window)
        app.wait_for_focus()

        typed = time.monotonic()
        self.display.xdotool("key", "9")
        inserted = listener.wait_for(lambda e: e["type"] == "object:text-changed:insert" and e["data"] == "9")
        self.assertLess(inserted["received"] - typed, 1.0)
        self.assertEqual(inserted["role"], "text")

        focused = []
        for _ in range(3):
            self.display.xdotool("key", "Tab")
            event = listener.wait_for(lambda e: e["type"] == "object:state-changed:focused" and e["detail1"] == 1)
            focused.append((event["role"], event["name"]))
        self.assertEqual(len(set(focused)), 3, f"Tab moved the focus from control to control: {focused}")

    def test_a_slider_set_through_its_value_changes_the_setting(self):
        app = self.launch()
        self.bus.press("Settings")
        wait_for(lambda: showing(self.bus.tree(), "panel", "Settings"), what="the settings face")

        slider, = showing(self.bus.tree(), "slider", "Ghost Scale")
        self.assertEqual((slider["value"]["minimum"], slider["value"]["maximum"]), (0.1, 0.8))
        self.assertAlmostEqual(slider["value"]["step"], 0.01)
        self.bus.client("set-value", accessibility_bus.APPLICATION, "Ghost Scale", 0.3)
        wait_for(lambda: (app.settings() or {}).get("settings", {}).get("ghostScale") == 0.3,
                 what="the ghost scale saved as 0.3")

        toggles = {entry["name"]: entry for entry in showing(self.bus.tree(), "check box")}
        self.assertEqual(set(toggles), {"Border", "Label", "Animation", "Dark theme"})
        self.assertIn("checked", toggles["Border"]["states"])

    def test_a_ghost_says_so_and_opens_when_the_screen_reader_activates_it(self):
        app = self.launch()
        self.display.xdotool("key", "ctrl+h")
        app.wait_for_ghost()
        ghost = wait_for(lambda: showing(self.bus.tree(), "panel", "Ghost"), what="the ghost face as a panel")
        self.assertEqual(ghost[0]["actions"], ["click"])

        self.bus.client("press-panel", accessibility_bus.APPLICATION, "Ghost")
        app.wait_for_full_window()
        wait_for(lambda: showing(self.bus.tree(), "panel", "Calculator"), what="the calculator face again")

    def test_no_child_process_with_a_screen_reader(self):
        app = self.launch()
        watch = ChildWatch(app)
        watch.start()
        self.addCleanup(watch.stop)
        self.bus.press("7", "times", "6", "equals")
        wait_for(lambda: display_text(self.bus.tree()) == "42", what="the display to read 42")
        watch.stop()
        self.assertEqual(watch.seen, {}, "the program started other programs")


class GalculatorControlTest(AccessibilityTestCase):
    """The same client and checks on a GTK calculator."""

    def test_the_same_checks_pass_for_galculator(self):
        if not shutil.which("galculator"):
            self.skipTest("galculator is not installed")
        home = self.new_home()
        process = subprocess.Popen(["galculator"], env=dict(self.bus.env, HOME=home), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(accessibility_bus.stop_process_group, process)

        tree = wait_for(lambda: self._tree_or_none("galculator"), 20, interval=0.5, what="galculator's tree")
        self.assertEqual(tree[1]["role"], "frame")
        self.bus.press("7", "+", "8", "=", application="galculator")
        texts = [e.get("text", "").strip() for e in self.bus.tree("galculator") if "Text" in e["interfaces"]]
        self.assertIn("15", texts)

    def _tree_or_none(self, application):
        try:
            return self.bus.tree(application)
        except AssertionError:
            return None


if __name__ == "__main__":
    unittest.main()
