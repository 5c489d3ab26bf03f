"""A ghost on every workspace is on the current one: made sticky (xfwm4's
"Always on Visible Workspace", a _NET_WM_STATE_STICKY request as its window
menu makes; i3's `sticky enable`), the window's _NET_WM_DESKTOP is
0xFFFFFFFF, and resting the pointer on the ghost opens it on the first
workspace and on the second. Under xfwm4 (its compositor off) and i3; the
first workspace holds another client's window (xev), so that i3 keeps it.

The pointer moves like a mouse (see desktop_pointer.py)."""

import unittest

from desktop_pointer import (FAR_AWAY, PointerDesktopTestCase, ask_window_manager, current_desktop, map_state,
                             net_wm_desktop)
from desktop_session import KeySink
from velmor_e2e import rect_centre, wait_for

# _NET_WM_DESKTOP of a window on every desktop.
ALL_DESKTOPS = 0xFFFFFFFF


class StickyGhostTest(PointerDesktopTestCase):
    def check_sticky_ghost_opens_on_each_workspace(self, window_manager, make_sticky, show_workspace):
        self.start_window_manager(window_manager)
        other = KeySink(self.display, self.artefacts)
        self.addCleanup(other.stop)
        app = self.launch()

        make_sticky(app.window)
        wait_for(lambda: net_wm_desktop(self.display, app.window) == ALL_DESKTOPS,
                 what=f"{window_manager} to put the window on every desktop")
        ghost = self.ghost(app)

        for workspace in (0, 1):
            show_workspace(workspace)
            wait_for(lambda: current_desktop(self.display) == workspace,
                     what=f"{window_manager} to show workspace {workspace + 1}")
            wait_for(lambda: map_state(self.display, app.window) == "IsViewable",
                     what=f"the ghost to be shown on workspace {workspace + 1}")
            self.assertEqual(app.geometry(), ghost)

            self.pointer.glide_in(rect_centre(ghost))
            try:
                window = app.wait_for_full_window()
            except AssertionError as error:
                raise AssertionError(f"{error}; on workspace {workspace + 1} under {window_manager}, "
                                     f"_NET_WM_DESKTOP {net_wm_desktop(self.display, app.window)}") from None
            self.wait_for_rows(app, [("visible", window)], [("visible", window)])
            self.screenshot(f"{window_manager}-workspace-{workspace + 1}-open")

            self.pointer.glide(FAR_AWAY)
            ghost = app.wait_for_ghost()

    def test_xfwm4(self):
        self.check_sticky_ghost_opens_on_each_workspace(
            "xfwm4", lambda window: ask_window_manager(self.display, "sticky", window),
            lambda number: self.display.xdotool("set_desktop", number))

    def test_i3(self):
        def i3(command):
            self.display.run("i3-msg", command)

        self.check_sticky_ghost_opens_on_each_workspace(
            "i3", lambda window: i3(f"[id={window}] sticky enable"),
            lambda number: i3(f"workspace number {number + 1}"))


if __name__ == "__main__":
    unittest.main()
