"""Under KDE's kwin_wayland 5.27, started headless by the test (see
desktop_shells.py), the calculator on its Xwayland beside a native Wayland
window (zenity).

kwin tells the X window nothing when the pointer goes from it onto a Wayland
window: no LeaveNotify, and XQueryPointer keeps naming the last place the
pointer had inside the window. What says the user has gone is the click into
the other window: kwin activates it, and the calculator loses the keyboard
focus (FocusOut) and the active window (_NET_ACTIVE_WINDOW none). The
calculator must ghost then, and open again when the pointer comes to rest on
its ghost.
"""

import time
import unittest

from desktop_shells import KwinWayland, ShellTestCase
from velmor_e2e import WINDOW_SIZE, rect_centre, wait_for

# How soon the calculator must start to ghost once the user has clicked
# into the other window.
LEAVE_BOUND = 1.5

ZENITY_TITLE = "Another program"


class KwinWaylandTest(ShellTestCase):
    session_class = KwinWayland

    def test_clicking_into_a_wayland_window_ghosts_and_the_ghost_opens_again(self):
        zenity = self.session.start_zenity(ZENITY_TITLE)
        self.addCleanup(self.session.end, zenity)
        other = wait_for(lambda: self.session.window(ZENITY_TITLE), 30, interval=0.3, what="kwin to show zenity")

        # Started last, the calculator is the active window; the user clicks
        # a key in it.
        app = self.launch()
        calculator = wait_for(lambda: self.session.window("VELMOR Calculator"), what="kwin to list the calculator")
        self.assertTrue(calculator["active"], "the calculator, started last, is active")
        self.pointer.glide_in(app.key_centre("7"))
        self.assertEqual(app.saving(self.pointer.click, "a click on the key 7"), "7")
        window = app.geometry()

        target = rect_centre((other["x"], other["y"], other["width"], other["height"]))
        self.pointer.glide(target)
        time.sleep(0.3)
        print(f"over zenity, X says the pointer is at {self.session.xdotool('getmouselocation').strip()}; "
              f"the window is {app.geometry()}")
        self.pointer.click()
        clicked = time.monotonic()
        try:
            app.wait_for_geometry(lambda g: g != window, LEAVE_BOUND,
                                  what="the calculator to start ghosting after the click into zenity")
        except AssertionError as error:
            raise AssertionError(f"{error}; kwin's windows: {self.session.windows()}; _NET_ACTIVE_WINDOW "
                                 f"{self.session.root_property('_NET_ACTIVE_WINDOW')}") from None
        print(f"the calculator started ghosting {time.monotonic() - clicked:.2f} s after the click")
        ghost = app.wait_for_ghost()
        self.wait_for_rows(app, [("ghost", ghost)], [])
        self.assertTrue(self.session.window(ZENITY_TITLE)["active"], "zenity took the keyboard")

        self.pointer.glide_in(rect_centre(ghost))
        self.assertEqual(app.wait_for_full_window()[2:], WINDOW_SIZE)


if __name__ == "__main__":
    unittest.main()
