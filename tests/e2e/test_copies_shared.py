"""Copies sharing one HOME never undo each other's settings and never freeze
each other: a change on one copy's settings panel shows in every running copy
and survives restarts; a copy stopped while open gives up the visible slot; a
process holding any of the locks leaves every copy responsive; SIGHUP quits
cleanly."""

import json
import re
import signal
import subprocess
import time
import unittest
from pathlib import Path

from velmor_e2e import STALE_AGE, WINDOW_SIZE, AppTestCase, read_json, rect_centre, wait_for

WINDOW_A = (100, 150) + WINDOW_SIZE
WINDOW_B = (1000, 150) + WINDOW_SIZE
# The ghost of the 420 x 620 window at a ghost scale of 0.3.
SMALL_GHOST = (126, 186)
# Where the face's background shows: left of the keypad, in content coordinates.
BACKGROUND_POINT = (12, 300)
# How soon another copy's settings change, or a typed key, must show: about a
# second (the change is looked for every 240 ms; a key must never wait for
# further input). Reading the screen takes a few tenths of a second itself on
# a busy machine, which the bound for the settings leaves room for.
SHOW_BOUND = 2.0
KEY_BOUND = 1.0
LEAVE_DELAY = 0.2
LOCKS = ["VELMOR-Visible-Occupancy-v2", "VELMOR-Ghost-Occupancy-v1", "VELMOR-Global-Ghost-v1", "VELMOR-Settings-v1"]


class CopiesTestCase(AppTestCase):
    def launch_at(self, home, window):
        """Starts a copy at the given window rectangle; the settings file keeps
        only the place (the appearance settings in it are kept)."""
        path = self.settings_file(home)
        data = self.read_settings_file(home) or {}
        data["visible"] = {"valid": True, "bounds": dict(zip(("x", "y", "width", "height"), window)),
                           "displayBounds": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "displayScale": 1.0}
        path.parent.mkdir(parents=True, exist_ok=True)
        temporary = path.with_name(path.name + ".tmp-e2e")
        temporary.write_text(json.dumps(data), encoding="utf-8")
        temporary.replace(path)
        app = self.launch(home)
        self.assertEqual(app.geometry(), window)
        return app

    @staticmethod
    def settings_file(home):
        return Path(home) / ".config" / "VELMOR" / "Core" / "org.velmor.calculator.json"

    def read_settings_file(self, home):
        return read_json(self.settings_file(home))

    def background(self, app, name):
        shot = self.display.screenshot(self.artefacts / f"{name}.png")
        return max(shot.pixel(*app.content_point(*BACKGROUND_POINT)))

    def background_now(self, app):
        """The brightness of the face's background, read from one pixel of the
        screen (quicker than a whole screenshot, so a change is seen sooner)."""
        x, y = app.content_point(*BACKGROUND_POINT)
        text = self.display.run("import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-")
        return max(int(v) for v in re.search(r"0,0: \((\d+),(\d+),(\d+)", text).groups())

    def wait_for_light_face(self, app, name, timeout):
        """Waits until the copy shows the light theme; returns when it was
        first seen (time.monotonic)."""
        wait_for(lambda: self.background_now(app) > 180, timeout, interval=0.01,
                 what=f"pid {app.pid} to show the light theme")
        seen = time.monotonic()
        self.assertGreater(self.background(app, name), 180)
        return seen


class SharedSettingsTest(CopiesTestCase):
    def test_a_change_in_one_copy_shows_in_the_other_and_survives_restarting_both(self):
        home = self.new_home()
        a = self.launch_at(home, WINDOW_A)
        b = self.launch_at(home, WINDOW_B)
        self.assertLess(self.background(a, "a-dark"), 90)

        b.click_at(*b.header_button_centre("Settings"))
        b.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
        b.set_slider("Ghost Scale", 0.3)
        b.click_at(*b.panel_control_centre("Dark theme"))
        b.wait_for_settings({"ghostScale": 0.3, "darkTheme": False})
        saved = time.monotonic()
        seen = self.wait_for_light_face(a, "a-light", SHOW_BOUND)
        print(f"copy A shows B's theme {seen - saved:.2f} s after B saved it")

        b.click_at(*b.header_button_centre("Settings"))
        b.wait_for_full_window()
        b.enter_and_leave()
        b.wait_for_ghost_of_size(SMALL_GHOST)

        # A ghosts with B's scale and reopens in B's theme; its saves keep both.
        a.enter_and_leave()
        ghost = a.wait_for_ghost_of_size(SMALL_GHOST)
        a.hover(rect_centre(ghost))
        self.assertEqual(a.wait_for_full_window(), WINDOW_A)
        # The face is painted a moment after the window took its full size.
        self.wait_for_light_face(a, "a-reopened", SHOW_BOUND)
        a.wait_for_settings({"ghostScale": 0.3, "darkTheme": False})

        for app in (a, b):
            app.signal(signal.SIGTERM)
            self.assertEqual(app.wait_exit(), 0)
        a.wait_for_settings({"ghostScale": 0.3, "darkTheme": False})

        for name in ("a-restarted", "b-restarted"):
            again = self.launch(home)
            self.assertGreater(self.background(again, name), 180)
            again.enter_and_leave()
            again.wait_for_ghost_of_size(SMALL_GHOST)

    def test_two_copies_changing_two_settings_at_once_keep_both(self):
        home = self.new_home()
        a = self.launch_at(home, WINDOW_A)
        b = self.launch_at(home, WINDOW_B)
        # Pinned, neither ghosts while the pointer goes to the other.
        for app in (a, b):
            app.click_at(*app.header_button_centre("Pin"))
            app.wait_for_settings({"pinned": True})
            app.click_at(*app.header_button_centre("Settings"))
            app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")

        label = a.panel_control_centre("Label")
        theme = b.panel_control_centre("Dark theme")
        self.display.xdotool("mousemove", "--sync", *label, "click", "1", "mousemove", "--sync", *theme, "click", "1")

        a.wait_for_settings({"labelEnabled": False, "darkTheme": False})
        time.sleep(1.0)
        a.wait_for_settings({"labelEnabled": False, "darkTheme": False, "borderEnabled": True})
        # Closing the panels saves both copies again: both changes stay.
        for app, name in ((a, "a"), (b, "b")):
            app.click_at(*app.header_button_centre("Settings"))
            app.wait_for_full_window()
            self.wait_for_light_face(app, f"{name}-light", SHOW_BOUND)
        time.sleep(0.5)
        a.wait_for_settings({"labelEnabled": False, "darkTheme": False, "borderEnabled": True})


    def test_a_value_being_typed_survives_another_copys_change(self):
        home = self.new_home()
        a = self.launch_at(home, WINDOW_A)
        a.click_at(*a.header_button_centre("Settings"))
        a.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
        a.click_at(*a.panel_control_centre("Ghost Scale"))
        a.key("ctrl+a")
        self.display.xdotool("type", "--delay", "30", "0.8")

        # Another copy switches the theme and the border width meanwhile.
        data = self.read_settings_file(home)
        data["settings"].update(darkTheme=False, borderWidth=4.0)
        temporary = self.settings_file(home).with_name("other-copy.tmp")
        temporary.write_text(json.dumps(data), encoding="utf-8")
        temporary.replace(self.settings_file(home))
        self.wait_for_light_face(a, "typing-light", SHOW_BOUND)
        time.sleep(0.5)
        self.screenshot("typing-after-the-change")

        a.key("Return")
        a.wait_for_settings({"ghostScale": 0.8, "darkTheme": False, "borderWidth": 4.0})


class StoppedCopyTest(CopiesTestCase):
    def test_a_copy_stopped_while_open_lets_another_open_and_gives_way_when_continued(self):
        home = self.new_home()
        b = self.launch_at(home, WINDOW_B)
        b.enter_and_leave()
        ghost = b.wait_for_ghost()
        a = self.launch_at(home, WINDOW_A)

        a.signal(signal.SIGSTOP)
        stopped = time.monotonic()
        try:
            b.hover(rect_centre(ghost))
            b.wait_for_full_window(timeout=10)
            print(f"B opened {time.monotonic() - stopped:.2f} s after A was stopped")
            self.assertLessEqual(time.monotonic() - stopped, STALE_AGE + 1.0 + 0.5)
            self.assertIn(a.pid, [row["pid"] for row in a.visible_rows()], "the stopped copy keeps its row")
        finally:
            a.signal(signal.SIGCONT)
        continued = time.monotonic()

        both_open = []
        deadline = continued + 3.0
        while time.monotonic() < deadline:
            if a.geometry()[2:] == WINDOW_SIZE and b.geometry()[2:] == WINDOW_SIZE:
                both_open.append(time.monotonic() - continued)
            time.sleep(0.01)
        print(f"both open until {max(both_open, default=0.0):.3f} s after SIGCONT")
        self.assertLessEqual(max(both_open, default=0.0), LEAVE_DELAY + 0.1)

        a.wait_for_ghost()
        self.assertEqual(b.geometry(), WINDOW_B)
        self.assertEqual([(row["pid"], row["kind"]) for row in b.visible_rows()], [(b.pid, "visible")])


class HeldLockTest(CopiesTestCase):
    def hold(self, home, name, seconds):
        """Another process holding a lock file, as a copy stopped inside a locked update would."""
        path = Path(home) / ".config" / "VELMOR" / "Locks" / name
        holder = subprocess.Popen(["flock", "--exclusive", str(path), "sleep", str(seconds)],
                                  stdin=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        wait_for(lambda: subprocess.run(["flock", "--nonblock", str(path), "true"]).returncode != 0,
                 what=f"{name} to be held")
        return holder

    def test_every_copy_stays_responsive_while_another_process_holds_each_lock(self):
        home = self.new_home()
        apps = [self.launch_at(home, WINDOW_A), self.launch_at(home, WINDOW_B)]
        # Pinned, both stay open while the pointer goes from one to the other.
        for app in apps:
            app.click_at(*app.header_button_centre("Pin"))
            app.wait_for_settings({"pinned": True})
        shown = {app.pid: "" for app in apps}

        def applied(app, action, digit, what):
            """Runs an input on app; it must be handled (the display saved) and
            painted within KEY_BOUND, with no further input."""
            x, y = app.content_point(20, 50)
            before_shot = self.display.screenshot(self.artefacts / "display-before.png").region(x, y, 380, 120)
            before = app.preferences_identity()
            shown[app.pid] = "" if digit is None else (shown[app.pid] + digit)
            expected = shown[app.pid] or "0"
            action()
            wait_for(lambda: app.preferences_identity() not in (None, before)
                     and (app.preferences() or {}).get("lastDisplay") == expected,
                     KEY_BOUND, interval=0.01, what=f"{what} to be applied")
            wait_for(lambda: self.display.screenshot(self.artefacts / "display-after.png").region(x, y, 380, 120)
                     != before_shot, KEY_BOUND, interval=0.01, what=f"{what} to be painted")

        for name in LOCKS:
            with self.subTest(lock=name):
                holder = self.hold(home, name, 10)
                held = time.monotonic()
                while time.monotonic() - held < 7.0:
                    for app in apps:
                        # A click gives the window the keyboard focus, then a typed key.
                        applied(app, lambda: app.click_at(*app.key_centre("7")), "7", f"a click with {name} held")
                        applied(app, lambda: app.key("2"), "2", f"a typed key with {name} held")
                        if len(shown[app.pid]) >= 6:
                            applied(app, lambda: app.key("Escape"), None, f"Escape with {name} held")
                holder.wait(10)

                # Coordination resumes: both rows fresh again in both files.
                wait_for(lambda: all(time.time() - row["updatedAt"] < 1.5
                                     for row in apps[0].visible_rows() + apps[0].occupancy_rows())
                         and len(apps[0].visible_rows()) == 2 and len(apps[0].occupancy_rows()) == 2,
                         what=f"the rows to be refreshed once {name} is free")

        # A save that found the settings lock taken is written once it is free.
        b = apps[1]
        b.click_at(*b.header_button_centre("Pin"))
        b.wait_for_settings({"pinned": False})
        holder = self.hold(home, "VELMOR-Settings-v1", 4)
        b.enter_and_leave()
        place = b.wait_for_ghost()
        self.assertIsNone(holder.poll(), "the ghost settled while the lock was held")
        holder.wait(10)
        wait_for(lambda: ((self.read_settings_file(home) or {}).get("ghost") or {}).get("bounds")
                 == dict(zip(("x", "y", "width", "height"), place)), what="B's ghost placement to be saved")


class HangupTest(AppTestCase):
    def test_sighup_quits_cleanly_and_leaves_no_rows(self):
        for ghosted in (False, True):
            with self.subTest(ghosted=ghosted):
                app = self.launch()
                if ghosted:
                    app.enter_and_leave()
                    app.wait_for_ghost()
                app.signal(signal.SIGHUP)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.own_rows(app.occupancy_rows()), [])
                self.assertEqual(app.own_rows(app.visible_rows()), [])
                self.assertIsNotNone(app.settings())


if __name__ == "__main__":
    unittest.main()
