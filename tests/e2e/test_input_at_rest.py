"""A window at rest still shows what is typed, and a key typed while the
program is busy is applied once it is free, with no further input.

At rest the program paints nothing and wakes up rarely: a repaint must still
reach the screen at once, and an input event that arrived while the message
thread was busy must not wait for the next X event to be handled."""

import fcntl
import os
import threading
import time
import unittest
from pathlib import Path

from velmor_e2e import AppTestCase, wait_for

# How soon a typed key must show: a correctness bound (a frame or an event
# left waiting shows only after the next X event, i.e. never here).
SHOW_BOUND = 1.0

# The ghost occupancy file's lock, which a visible copy takes to refresh its
# row (at least once a second).
GHOST_LOCK = "VELMOR-Ghost-Occupancy-v1"

NANOSLEEP_SYSCALLS = ("35", "230")  # x86-64 nanosleep, clock_nanosleep


def display_region(app):
    """(x, y, w, h) on screen of the calculator's display, below the header."""
    x, y = app.content_point(20, 50)
    return x, y, app.content_width() - 40, 120


def waiting_for_lock(pid):
    """The process's main thread sleeps between two tries of a lock: the
    message loop itself only ever sleeps in poll()."""
    try:
        return Path(f"/proc/{pid}/syscall").read_text().split()[0] in NANOSLEEP_SYSCALLS
    except (OSError, IndexError):
        return False


class InputAtRestTest(AppTestCase):
    def test_a_key_typed_after_a_rest_shows_on_screen_at_once(self):
        app = self.launch()
        app.wait_for_focus()
        self.assertEqual(app.press("7"), "7")
        region = display_region(app)
        for digit, shown in (("8", "78"), ("9", "789")):
            time.sleep(1.5)  # nothing to paint: the program rests
            before = self.screenshot(f"before-{digit}").region(*region)
            app.key(digit)
            wait_for(lambda: self.display.screenshot(self.artefacts / f"after-{digit}.png").region(*region) != before,
                     SHOW_BOUND, interval=0.01, what=f"the key {digit} typed at rest to change the display on screen")
            self.assertEqual(wait_for(app.preferences)["lastDisplay"], shown)

    def test_a_key_typed_while_the_program_waits_for_a_lock_is_applied_once_free(self):
        # The pointer sweeps over two keys until the program blocks, so that
        # frames of their hover highlight are in flight: once free, the program
        # collects their completion from the X connection, and with it the key.
        app = self.launch()
        app.wait_for_focus()
        keys = app.key_centre("7"), app.key_centre("8")
        app.move_pointer(*keys[0])
        app.press("1")
        self.assertEqual(app.press("2"), "12")

        sweeping = threading.Event()
        sweeping.set()

        def sweep():
            while sweeping.is_set():
                for point in keys:
                    self.display.xdotool("mousemove", *point)

        lock_folder = app.config_dir / "Locks"
        lock_folder.mkdir(parents=True, exist_ok=True)
        descriptor = os.open(lock_folder / GHOST_LOCK, os.O_RDWR | os.O_CREAT, 0o644)
        self.addCleanup(os.close, descriptor)
        sweeper = threading.Thread(target=sweep)
        sweeper.start()
        fcntl.flock(descriptor, fcntl.LOCK_EX)
        try:
            # The program waits a moment for the lock, then gives up and goes
            # on; the key is typed while it waits.
            try:
                wait_for(lambda: waiting_for_lock(app.pid), 5, interval=0.001,
                         what="the program to wait for the ghost occupancy lock")
                app.key("3")
            finally:
                sweeping.clear()
                sweeper.join()
            wait_for(lambda: (app.preferences() or {}).get("lastDisplay") == "123", SHOW_BOUND, interval=0.01,
                     what="the key typed while the program was busy to be applied without further input")
            time.sleep(1.0)
        finally:
            fcntl.flock(descriptor, fcntl.LOCK_UN)
        # Typing goes on as usual once the lock is free.
        self.assertEqual(app.press("4"), "1234")


if __name__ == "__main__":
    unittest.main()
