"""Quitting while another process holds a lock for a moment (as at logout,
when every copy quits at once): the final save and the removal of the copy's
rows wait for the lock, whether the copy is closed from its panel or sent
SIGTERM; and a row left behind by a copy that is gone (killed) holds nothing
up once its process has ended, whatever its age."""

import fcntl
import os
import signal
import threading
import time
import unittest
from pathlib import Path

from test_copies_shared import WINDOW_A, WINDOW_B, CopiesTestCase
from velmor_e2e import STALE_AGE, rect_centre, wait_for

# How long the other process keeps the lock once the copy starts quitting.
MOMENT = 0.3


class HeldLock:
    """A lock file of the program held by this test process (another process
    than the copy's), until released."""

    def __init__(self, home, name):
        path = Path(home) / ".config" / "VELMOR" / "Locks" / name
        path.parent.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.descriptor = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
        fcntl.flock(self.descriptor, fcntl.LOCK_EX)

    def release(self):
        if self.descriptor is not None:
            fcntl.flock(self.descriptor, fcntl.LOCK_UN)
            os.close(self.descriptor)
            self.descriptor = None

    def release_after(self, seconds):
        timer = threading.Timer(seconds, self.release)
        timer.start()
        return timer


class QuitWithBusyLockTest(CopiesTestCase):
    def hold(self, home, name):
        lock = HeldLock(home, name)
        self.addCleanup(lock.release)
        return lock

    def test_sigterm_removes_the_rows_when_a_lock_is_held_for_a_moment(self):
        for name in ("VELMOR-Visible-Occupancy-v2", "VELMOR-Ghost-Occupancy-v1"):
            with self.subTest(lock=name):
                home = self.new_home()
                app = self.launch_at(home, WINDOW_A)
                wait_for(lambda: app.own_rows(app.visible_rows()), what="the copy's visible row")

                lock = self.hold(home, name)
                timer = lock.release_after(MOMENT)
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait_exit(), 0)
                timer.join()

                self.assertEqual(app.own_rows(app.visible_rows()), [])
                self.assertEqual(app.own_rows(app.occupancy_rows()), [])

    def test_closing_from_the_panel_keeps_a_change_whose_save_found_the_lock_busy(self):
        home = self.new_home()
        app = self.launch_at(home, WINDOW_A)
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_geometry(lambda g: g[2:] != WINDOW_A[2:], what="the settings panel")

        # Another copy holds the settings lock while the theme is switched:
        # the change cannot be saved yet.
        lock = self.hold(home, "VELMOR-Settings-v1")
        app.click_at(*app.panel_control_centre("Dark theme"))
        time.sleep(0.8)
        self.assertTrue(app.settings()["settings"]["darkTheme"])

        # The window is closed while the lock is held a moment more.
        timer = lock.release_after(MOMENT)
        app.click_at(*app.header_button_centre("Close"))
        self.assertEqual(app.wait_exit(), 0)
        timer.join()
        self.assertFalse(app.settings()["settings"]["darkTheme"], "the change was lost at quit")

    def test_a_row_left_by_a_killed_copy_is_ignored_at_once(self):
        home = self.new_home()
        b = self.launch_at(home, WINDOW_B)
        b.enter_and_leave()
        ghost = b.wait_for_ghost()
        a = self.launch_at(home, WINDOW_A)

        # Killed right after refreshing its rows: they stay behind, fresh.
        wait_for(lambda: any(time.time() - row["updatedAt"] < 0.1 for row in a.own_rows(a.visible_rows())),
                 interval=0.01, what="a fresh visible row of the copy")
        os.kill(a.pid, signal.SIGKILL)
        a.process.wait(10)
        killed = time.monotonic()
        self.assertTrue(a.own_rows(a.visible_rows()), "the killed copy's row is still in the file")

        ghost = b.wait_for_ghost()
        b.hover(rect_centre(ghost))
        b.wait_for_full_window(timeout=STALE_AGE + 2.0)
        opened = time.monotonic() - killed
        print(f"the ghost opened {opened:.2f} s after the other copy was killed")
        # A row of a live copy would hold the slot until stale (3 s after its
        # last refresh).
        self.assertLess(opened, 2.0)


if __name__ == "__main__":
    unittest.main()
