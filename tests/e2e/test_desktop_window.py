"""The window under real window managers: it floats at its own size under a
tiling one, stays borderless and on top of the other windows everywhere, and
stays on the window manager's list of windows (task bars and Alt+Tab read
that list) without asking to be left out of it."""

import unittest

from desktop_session import KeySink, WindowManager, root_property, wait_until_active, window_property
from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, key_rect, rect_centre, wait_for

DEFAULT_PLACE = (100, 100) + WINDOW_SIZE


def window_ids(value):
    """The decimal ids in an xprop list of windows."""
    return [str(int(item.strip(), 16)) for item in (value or "").split(",") if item.strip().startswith("0x")]


class WindowUnderWindowManagersTest(AppTestCase):
    def start_desktop(self, window_manager):
        manager = WindowManager(self.display, window_manager, self.artefacts)
        self.addCleanup(manager.stop)
        # The other window lies over the calculator's lower half.
        sink = KeySink(self.display, self.artefacts, geometry="500x300+300+300")
        self.addCleanup(sink.stop)
        return sink

    def launch_on(self, window_manager):
        sink = self.start_desktop(window_manager)
        app = self.launch()
        app.wait_for_geometry(DEFAULT_PLACE)
        return sink, app

    def check_borderless_on_top_and_listed(self, window_manager):
        sink, app = self.launch_on(window_manager)

        # No frame or title: the window lies exactly where it asked.
        self.assertEqual(app.geometry(), DEFAULT_PLACE)
        extents = window_property(self.display, app.window, "_NET_FRAME_EXTENTS")
        self.assertIn(extents, (None, "0, 0, 0, 0"))

        # The other window has the focus, the calculator stays above it.
        app.click_at(*sink.centre)
        wait_until_active(self.display, sink.window)
        stacking = window_ids(root_property(self.display, "_NET_CLIENT_LIST_STACKING"))
        self.assertLess(stacking.index(sink.window), stacking.index(app.window))
        shot = self.screenshot(f"{window_manager}-other-window-active")
        x, y, _, _ = key_rect("−", WINDOW_SIZE[0])
        fill = shot.pixel(*app.content_point(x + 12, y + 12))
        self.assertTrue(fill[0] > 200 and fill[2] < 120, f"the − key is hidden: {fill}")

        # Listed like any window, and not asking to be left out.
        self.assertIn(app.window, window_ids(root_property(self.display, "_NET_CLIENT_LIST")))
        state = window_property(self.display, app.window, "_NET_WM_STATE") or ""
        self.assertNotIn("SKIP_TASKBAR", state)
        self.assertNotIn("SKIP_PAGER", state)

    def test_borderless_on_top_and_listed_under_openbox(self):
        self.check_borderless_on_top_and_listed("openbox")

    def test_borderless_on_top_and_listed_under_xfwm4(self):
        self.check_borderless_on_top_and_listed("xfwm4")

    def test_borderless_on_top_and_listed_under_mutter(self):
        self.check_borderless_on_top_and_listed("mutter")

    def test_borderless_on_top_and_listed_under_i3(self):
        self.check_borderless_on_top_and_listed("i3")

    def test_under_i3_it_floats_at_its_own_size_and_ghosts_to_its_own_size(self):
        self.start_desktop("i3")
        app = self.launch()
        app.wait_for_geometry(DEFAULT_PLACE, what="the window floating at its own size")

        app.enter_and_leave(outside=(1800, 1000))
        ghost = app.wait_for_ghost()
        self.assertEqual(ghost[2:], GHOST_SIZE)
        self.screenshot("i3-ghost")

        app.hover(rect_centre(ghost))
        app.wait_for_geometry(lambda g: g[2:] == WINDOW_SIZE, what="the window grown back to its own size")
        wait_for(lambda: app.consistent_geometry() == DEFAULT_PLACE, what="the window back in its place")


if __name__ == "__main__":
    unittest.main()
