"""A Wayland desktop: sway, with the calculator on its Xwayland and a native
Wayland terminal (foot) behind it, the pointer moved as a user's hand would
through a virtual pointer (wayvnc).

Xwayland stops updating the X pointer position while the pointer is over a
Wayland surface, so only the pointer's crossings of the window can say that it
has left: the calculator must ghost once the pointer rests on the terminal,
and open again when it rests on the ghost."""

import time
import unittest

from desktop_session import SwaySession, UserApp
from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, rect_centre, wait_for

# How soon the window must start to ghost once the pointer has left it: a
# correctness bound (the fault is that it never does). The engine notices at
# its next tick (250 ms) and waits the leave delay (200 ms).
LEAVE_BOUND = 1.0

# A point over the terminal, well away from the calculator.
OVER_THE_TERMINAL = (1700, 950)


class WaylandDesktopTest(AppTestCase):
    def setUp(self):
        super().setUp()
        self.session = SwaySession(self.artefacts)
        self.addCleanup(self.session.stop)
        # Screenshots show sway's screen, read through VNC.
        self.display = self.session

    def launch_on_sway(self):
        app = UserApp(self.session, self.session.home_for_copy(), self.artefacts, "app-1")
        self.addCleanup(app.close)
        app.wait_for_window()
        app.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE, what="the window at its own size")
        return app

    def test_leaving_onto_the_terminal_ghosts_and_resting_on_the_ghost_reveals(self):
        app = self.launch_on_sway()
        pointer = self.session.pointer
        view = wait_for(lambda: self.session.view("VELMOR Calculator"), what="sway to show the calculator")
        self.assertEqual(view["type"], "floating_con", "the calculator floats")
        self.assertEqual(view["border"], "csd", "sway draws no border or title bar around it")
        self.assertEqual(self.session.view("foot")["type"], "con", "the terminal lies behind, tiled")

        window = app.geometry()
        x, y = app.content_point(150, 20)
        pointer.glide(x, y)
        pointer.glide(x + 6, y + 6, steps=2)
        wait_for(lambda: "window:" + app.window in app.display.xdotool("getmouselocation"),
                 what="the X pointer over the calculator")

        pointer.glide(*OVER_THE_TERMINAL)
        left = time.monotonic()
        app.wait_for_geometry(lambda g: g != window, LEAVE_BOUND,
                              what="the window to start ghosting once the pointer rests on the terminal")
        print(f"the window started ghosting {time.monotonic() - left:.2f} s after the pointer left")
        ghost = app.wait_for_ghost()
        self.assertEqual(ghost[2:], GHOST_SIZE)
        self.screenshot("ghost-over-the-terminal")

        # The ghost stays while the pointer rests on the terminal.
        time.sleep(1.0)
        self.assertEqual(app.geometry(), ghost)

        pointer.glide(*rect_centre(ghost))
        app.wait_for_full_window()
        self.screenshot("revealed")


if __name__ == "__main__":
    unittest.main()
