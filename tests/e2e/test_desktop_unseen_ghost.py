"""A ghost the user cannot see does not open, under openbox: a ghost left on
another desktop (openbox unmaps the windows of the desktops not shown), or
one under another program's full-screen window. The pointer resting where
such a ghost lies leaves it a ghost and leaves the user where they were: on
the desktop they chose, with the keyboard in their window. Where the ghost
can be seen again, resting on it opens it as ever.

The pointer moves like a mouse (see desktop_pointer.py)."""

import time
import unittest

from desktop_pointer import (FAR_AWAY, FullScreenWindow, PointerDesktopTestCase, Watch, active_window,
                             current_desktop, frame_of, icccm_state, map_state, net_wm_desktop, net_wm_state)
from velmor_e2e import absolute_geometry, rect_centre, wait_for

# How long the pointer rests where the ghost lies: longer than any hover delay.
REST = 1.5


class UnseenGhostTestCase(PointerDesktopTestCase):
    window_manager = "openbox"

    def rest_on_unseen_ghost(self, app, ghost, **probes):
        """The pointer moves onto the ghost's place and rests there; returns
        the Watch of that time, with the ghost's geometry and rows checked."""
        with Watch(app, rows=lambda: self.own_rows(app), **probes) as watch:
            self.pointer.glide_in(rect_centre(ghost))
            time.sleep(REST)
        watch.check("geometry", lambda g: g == ghost, "the unseen ghost opened or moved")
        watch.check("rows", lambda rows: rows == ([("ghost", ghost)], []), "the unseen ghost's rows changed")
        return watch

    def assert_opens_again(self, app, ghost):
        """Hovering the ghost once it can be seen again opens it."""
        self.assertEqual(app.geometry(), ghost)
        self.pointer.glide_in(rect_centre(ghost))
        window = app.wait_for_full_window()
        self.wait_for_rows(app, [("visible", window)], [("visible", window)])


class GhostOnAnotherDesktopTest(UnseenGhostTestCase):
    openbox_config = "<desktops><number>2</number></desktops>"

    def test_a_ghost_left_on_another_desktop_stays_a_ghost_under_the_resting_pointer(self):
        app = self.launch()
        ghost = self.ghost(app)
        self.wait_for_rows(app, [("ghost", ghost)], [])

        self.display.xdotool("set_desktop", 1)
        wait_for(lambda: current_desktop(self.display) == 1, what="openbox to show the second desktop")
        print(f"on the other desktop the ghost's window is {map_state(self.display, app.window)}, WM_STATE "
              f"{icccm_state(self.display, app.window)}, _NET_WM_STATE {net_wm_state(self.display, app.window)}, "
              f"_NET_WM_DESKTOP {net_wm_desktop(self.display, app.window)}")

        watch = self.rest_on_unseen_ghost(app, ghost, desktop=lambda: current_desktop(self.display))
        print(f"XQueryPointer over the hidden ghost's place (x, y, child): {self.pointer.where()}")
        watch.check("desktop", lambda d: d == 1, "the user was taken to the ghost's desktop")
        self.assert_watched_well(watch)
        self.assertEqual(net_wm_desktop(self.display, app.window), 0, "the ghost left its desktop")

        # Back on its desktop, the ghost opens under the pointer.
        self.pointer.glide(FAR_AWAY)
        self.display.xdotool("set_desktop", 0)
        wait_for(lambda: current_desktop(self.display) == 0, what="openbox to show the first desktop")
        wait_for(lambda: map_state(self.display, app.window) == "IsViewable", what="the ghost to be shown again")
        self.assert_opens_again(app, ghost)


class GhostUnderFullScreenWindowTest(UnseenGhostTestCase):
    def setUp(self):
        reason = FullScreenWindow.unavailable()
        if reason:
            self.skipTest(reason)
        super().setUp()

    def test_a_ghost_under_a_full_screen_window_stays_a_ghost_and_leaves_it_the_keyboard(self):
        app = self.launch()
        ghost = self.ghost(app)
        self.wait_for_rows(app, [("ghost", ghost)], [])

        other = FullScreenWindow(self.display, self.artefacts)
        self.addCleanup(other.stop)
        wait_for(lambda: absolute_geometry(self.display, other.window) == (0, 0, 1920, 1080),
                 what="the xterm to fill the screen")
        wait_for(lambda: active_window(self.display) == other.window, what="the full-screen xterm to be active")
        self.screenshot("full-screen-window-over-the-ghost")

        frame = frame_of(self.display, other.window)
        watch = self.rest_on_unseen_ghost(app, ghost, active=lambda: active_window(self.display),
                                          top=lambda: self.pointer.where()[2])
        print(f"XQueryPointer's child over the ghost's place under the full-screen window: {watch.seen['top'][:1]}, "
              f"the xterm's frame being {frame}")
        watch.check("active", lambda w: w == other.window, "the full-screen window lost the keyboard")
        watch.check("top", lambda child: child == frame, "the full-screen window did not stay on top of the ghost")
        self.assert_watched_well(watch)

        # With the full-screen window gone, the ghost opens under the pointer.
        self.pointer.glide(FAR_AWAY)
        other.stop()
        self.assert_opens_again(app, ghost)


if __name__ == "__main__":
    unittest.main()
