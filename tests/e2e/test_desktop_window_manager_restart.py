"""The window manager replaced under six ghosts, as when the user restarts
it or it crashes and the session starts it again: openbox replaced by a new
openbox (`openbox --replace`), and openbox killed (SIGKILL: the X server
hands its windows back to the root) and started anew. Within moments every
copy's ghost row in occupancy.json agrees with where its window really is,
and every ghost opens under the resting pointer, one after another, where
its row said, and ghosts again once the pointer leaves. The user's other
window, where the keyboard goes back whenever a copy ghosts, is xev (see
desktop_session.KeySink)."""

import math
import time
import unittest

from desktop import rect_inside
from desktop_pointer import FAR_AWAY, PointerDesktopTestCase, frame_of, window_manager_owner
from desktop_session import KeySink, wait_until_active
from desktop_work_area import WorkAreaHelpers
from velmor_e2e import rect_centre, wait_for

AREA = (0, 0, 1920, 1080)

# How soon after the new window manager owns the screen every ghost's row
# must agree with its window.
SETTLE_BOUND = 2.0

# How long the ghosts must then stay where their rows say before the pointer
# sets out for them.
SETTLED = 0.5


def distance_to(rect, point):
    x, y, w, h = rect
    dx = max(x - point[0], 0, point[0] - (x + w))
    dy = max(y - point[1], 0, point[1] - (y + h))
    return math.hypot(dx, dy)


def free_point(rects):
    """A point of the screen as far as can be from every rectangle."""
    candidates = [(x, y) for x in range(30, 1920, 90) for y in range(30, 1080, 90)]
    return max(candidates, key=lambda p: min(distance_to(r, p) for r in rects))


class WindowManagerRestartTest(WorkAreaHelpers, PointerDesktopTestCase):
    window_manager = "openbox"

    def replace(self):
        """A new openbox replaces the running one, which lets go and exits."""
        old = self.wm
        self.wm = self.start_window_manager("openbox", log_folder="replacing", replace=True)
        old.process.wait(10)
        wait_for(lambda: window_manager_owner(self.display) is not None, what="the new openbox to own the screen")

    def kill_and_restart(self):
        self.wm.kill()
        self.wm = self.start_window_manager("openbox", log_folder="restarted")

    def wait_for_settled_ghosts(self, apps, deadline):
        """Waits until every ghost's row agrees with its window and the ghosts
        stay so for SETTLED seconds; that must begin by the deadline
        (monotonic time), which it returns."""
        while True:
            problems = self.ghost_problems(apps, AREA)
            if not problems:
                began = time.monotonic()
                ghosts = [app.geometry() for app in apps]
                time.sleep(SETTLED)
                problems = self.ghost_problems(apps, AREA)
                if not problems and [app.geometry() for app in apps] == ghosts:
                    return began
            if time.monotonic() > deadline:
                self.fail(f"the ghosts did not settle where their rows say in time: {problems}")
            time.sleep(0.05)

    def check_ghosts_survive(self, restart):
        self.pointer.glide(FAR_AWAY)
        home = self.new_home()
        apps = self.launch_copies(home, AREA)
        self.ghost_all(home)
        for app in apps:
            app.wait_for_ghost()
        self.wait_for_ghost_layout(apps, AREA)
        before = [app.geometry() for app in apps]
        sink = KeySink(self.display, self.artefacts, geometry="500x300+1300+700")
        self.addCleanup(sink.stop)
        # The copies opened side by side, so their ghosts may lie on part of
        # the sink: the click goes to its point farthest from every ghost.
        spot = max(((x, y) for x in range(1320, 1800, 20) for y in range(720, 1000, 20)),
                   key=lambda p: min(distance_to(g, p) for g in before))
        self.pointer.glide(spot)
        self.display.xdotool("click", "1")
        wait_until_active(self.display, sink.window)

        restart()
        restarted = time.monotonic()
        # The new openbox takes each window into a frame of its own; every row
        # agrees with its window, and the ghosts rest there.
        wait_for(lambda: all(frame_of(self.display, app.window) != int(app.window) for app in apps), SETTLE_BOUND,
                 what="the new openbox to frame every copy's window")
        framed = time.monotonic() - restarted
        agreed = self.wait_for_settled_ghosts(apps, restarted + SETTLE_BOUND) - restarted
        after = [app.geometry() for app in apps]
        print(f"openbox framed every window {framed:.2f} s after the restart, the ghosts rested where their rows "
              f"say from {agreed:.2f} s on; "
              f"ghosts before {before}, after {after}")
        self.screenshot("ghosts-after-the-restart")

        for app in apps:
            ghost = app.consistent_geometry()
            self.pointer.glide_in(rect_centre(ghost))
            try:
                window = app.wait_for_full_window()
            except AssertionError as error:
                raise AssertionError(f"{error}; the pointer rests at {self.pointer.where()[:2]}, set out for the "
                                     f"ghost at {ghost}; its rows are {self.own_rows(app)}") from None
            self.wait_for_rows(app, [("visible", window)], [("visible", window)])
            self.assertTrue(rect_inside(rect_centre(ghost) + (1, 1), window) and rect_inside(window, AREA),
                            f"pid {app.pid} opened at {window}, away from its ghost {ghost} or off the screen")
            self.pointer.glide(free_point([window] + [other.geometry() for other in apps]))
            app.wait_for_ghost()
            self.wait_for_ghost_layout(apps, AREA)

    def test_ghosts_survive_openbox_replaced(self):
        self.check_ghosts_survive(self.replace)

    def test_ghosts_survive_openbox_killed_and_started_again(self):
        self.check_ghosts_survive(self.kill_and_restart)


if __name__ == "__main__":
    unittest.main()
