"""The real program with HOME on a small file system that is full: bookkeeping
writes that fail never take the calculator away. Ghosts still open on hover,
one at a time, a settings change made meanwhile is saved once there is room
again, and no file is left broken or half written.

Needs root (the test mounts a tmpfs of its own) and is skipped otherwise."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from velmor_e2e import APP_PATH, GHOST_SIZE, WINDOW_SIZE, AppTestCase, centred_rect, read_json, rect_centre, wait_for

SAVED_WINDOW = (750, 230) + WINDOW_SIZE


def fill_up(filler):
    """Writes to the end of the filler until the file system holding it is full."""
    with open(filler, "ab", buffering=0) as out:
        for size in (65536, 1):
            try:
                while True:
                    out.write(b"\0" * size)
            except OSError:
                pass


def fill(folder):
    """Writes a file into folder until the file system holding it is full;
    returns the file."""
    filler = Path(folder) / "filler"
    filler.write_bytes(b"")
    fill_up(filler)
    return filler


class FullDiskTest(AppTestCase):
    def mount_small_home(self):
        if os.geteuid() != 0 or not shutil.which("mount"):
            self.skipTest("mounting a tmpfs needs root")
        home = tempfile.mkdtemp(prefix="velmor-full-home-")
        self.addCleanup(shutil.rmtree, home, True)
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m,mode=0700", "tmpfs", home],
                                capture_output=True, text=True)
        if result.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs here: {result.stderr.strip()}")
        # Registered before the copies start, so it runs after they have quit.
        self.addCleanup(subprocess.run, ["umount", "-l", home], capture_output=True)
        return home

    def assert_files_whole(self, app):
        """Every file the program keeps is valid JSON of its kind, and no
        temporary of a write is left beside it."""
        self.assertIsInstance(app.settings(), dict)
        for path, lock in ((app.occupancy_path, app.occupancy_lock_path),
                           (app.visible_occupancy_path, app.visible_occupancy_lock_path)):
            self.assertIsInstance(read_json(path, lock), list, path)

        def leftovers():
            return [p.name for p in app.config_dir.rglob("*") if ".tmp-" in p.name]

        # A write in flight has its temporary for a moment (the copies save
        # as soon as there is room again); one left behind stays.
        try:
            wait_for(lambda: not leftovers(), 5, what="the writes in flight to end")
        except AssertionError:
            pass
        self.assertEqual(leftovers(), [])

    def test_ghosts_open_and_settings_are_saved_once_there_is_room(self):
        home = self.mount_small_home()
        self.write_settings(home, SAVED_WINDOW)
        first, second = self.launch(home), self.launch(home)

        subprocess.run([APP_PATH, "--ghost-all"], env=dict(self.display.env, HOME=home), check=True,
                       capture_output=True, timeout=30)
        ghosts = [first.wait_for_ghost(), second.wait_for_ghost()]
        self.assertNotEqual(ghosts[0], ghosts[1])

        filler = fill(home)
        self.addCleanup(lambda: filler.unlink(missing_ok=True))
        before = first.settings()

        # Each ghost opens on hover while nothing can be written, one after
        # the other: the first ghosts again when the pointer leaves it.
        for app, ghost in ((first, ghosts[0]), (second, ghosts[1])):
            app.hover(rect_centre(ghost))
            opened = app.wait_for_full_window()
            self.assertEqual(opened, centred_rect(ghost, WINDOW_SIZE))
            self.screenshot(f"open-pid-{app.pid}")
            if app is first:
                app.move_pointer(1900, 1060)
                app.wait_for_ghost()

        # A change of the settings while the disk is full is not lost.
        second.click_at(*second.header_button_centre("Settings"))
        second.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel")
        second.click_at(*second.panel_control_centre("Dark theme"))
        time.sleep(1.0)
        self.assertEqual(first.settings(), before, "the settings file changed on a full disk")

        filler.unlink()
        second.wait_for_settings({"darkTheme": False})
        first.assert_running()
        second.assert_running()
        self.assert_files_whole(first)

        # The rows are written again: the open window is recorded as such.
        wait_for(lambda: [r["pid"] for r in second.visible_rows()] == [second.pid],
                 what="the open window's row in the visible file")

        # A copy that quits while the disk is full again ends at once and
        # takes its rows along; the files stay whole. A copy still holding
        # an occupancy file another copy has replaced lets it go, and its
        # room, at its next heartbeat: the disk is filled again after that.
        filler = fill(home)
        time.sleep(2.0)
        fill_up(filler)
        first.process.terminate()
        self.assertEqual(first.wait_exit(), 0)
        self.assertEqual(first.own_rows(first.occupancy_rows()), [])
        second.assert_running()
        self.assert_files_whole(second)
        # Whichever copy saved last, the user's theme stays: every copy's
        # save keeps a setting another copy changed.
        self.assertEqual((second.settings()["settings"] or {}).get("darkTheme"), False)


if __name__ == "__main__":
    unittest.main()
