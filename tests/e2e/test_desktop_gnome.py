"""Under the real GNOME Shell, started headless by the test (see
desktop_shells.py).

X11 session: a ghost the user cannot see does not open. A ghost left on
another workspace stays a ghost when the pointer comes to rest where it lies,
and the user stays on the workspace they chose; mutter keeps such a window
mapped (WM_STATE Iconic) and stacks it below its guard window. With the
Activities overview up, the shell draws over every window while the X server
still names the ghost as the window under the pointer: resting there opens
nothing, and the ghost is still one once the overview has closed. Activating
a ghost as a task bar does (_NET_ACTIVE_WINDOW) opens it.

Wayland session (the calculator on the shell's Xwayland): the overview takes
the pointer from the window (a leave) and gives it back when it closes; the
calculator, open under the resting pointer before, is open again after.
"""

import time
import unittest

from desktop_session import KeySink, wait_until_active
from desktop_shells import FAR_AWAY, GnomeShellWayland, GnomeShellX11, ShellTestCase
from velmor_e2e import WINDOW_SIZE, rect_centre, wait_for

# How long the pointer rests where a ghost lies: longer than any hover delay.
REST = 1.5

# How soon an activated ghost, or a window the overview gave the pointer
# back to, must show its full window.
OPEN_BOUND = 1.0


def x_state(session, window):
    """What the X server and the window manager say of a window, for the log."""
    map_state = session.run("xwininfo", "-id", window).split("Map State:")[1].split()[0]
    wm_state = session.run("xprop", "-id", window, "WM_STATE", check=False).split("window state:")[-1].split()[:1]
    return (f"map state {map_state}, WM_STATE {wm_state}, _NET_WM_STATE "
            f"{session.run('xprop', '-id', window, '_NET_WM_STATE', check=False).strip().split('=')[-1]}")


def active_window(session):
    value = session.root_property("_NET_ACTIVE_WINDOW")
    return str(int(value.split(",")[0], 16)) if value and value.startswith("0x") else value


def pointer_child(session):
    """The window XQueryPointer names under the pointer (xdotool's view)."""
    return session.xdotool("getmouselocation").split("window:")[1].strip()


class GnomeShellX11Test(ShellTestCase):
    session_class = GnomeShellX11

    def setUp(self):
        super().setUp()
        # Each test starts on the first workspace, the overview closed and
        # the pointer away from everything.
        self.pointer.glide(FAR_AWAY)
        if self.session.overview_active():
            self.session.input.key("Escape")
            self.session.wait_for_overview(False)
        self.set_workspace(0)

    def set_workspace(self, number):
        self.session.xdotool("set_desktop", number)
        wait_for(lambda: self.session.root_property("_NET_CURRENT_DESKTOP") == str(number),
                 what=f"the shell to show workspace {number + 1}")

    def assert_opens_under_the_pointer(self, app, ghost):
        self.pointer.glide(FAR_AWAY)
        self.pointer.glide_in(rect_centre(ghost))
        window = app.wait_for_full_window()
        self.wait_for_rows(app, [("visible", window)], [("visible", window)])

    def test_a_ghost_on_another_workspace_stays_a_ghost_under_the_resting_pointer(self):
        app = self.launch()
        ghost = self.ghost(app)

        self.set_workspace(1)
        print(f"on workspace 2, the ghost's window on workspace 1: {x_state(self.session, app.window)}; "
              f"_NET_ACTIVE_WINDOW {active_window(self.session)}")
        self.pointer.glide_in(rect_centre(ghost))
        seen = self.watch(REST, geometry=app.geometry, rows=lambda: self.own_rows(app),
                          workspace=lambda: self.session.root_property("_NET_CURRENT_DESKTOP"))
        print(f"XQueryPointer's child over the hidden ghost's place: {pointer_child(self.session)} "
              f"(the ghost is {app.window})")
        self.assert_always(seen, {"geometry": ghost, "rows": ([("ghost", ghost)], []), "workspace": "1"},
                           "the pointer rested where a ghost of another workspace lies")

        # Back on its workspace, the ghost opens under the pointer as ever.
        self.pointer.glide(FAR_AWAY)
        self.set_workspace(0)
        self.assert_opens_under_the_pointer(app, ghost)

    def test_under_the_overview_a_ghost_does_not_open_and_stays_one_after(self):
        app = self.launch()
        ghost = self.ghost(app)
        before = active_window(self.session)

        self.session.input.key("Super_L")
        self.session.wait_for_overview(True)
        print(f"the overview up: _NET_ACTIVE_WINDOW {active_window(self.session)} (before: {before}), X focus "
              f"{self.session.xdotool('getwindowfocus', check=False).strip()}")
        self.pointer.glide_in(rect_centre(ghost))
        seen = self.watch(REST, geometry=app.geometry, rows=lambda: self.own_rows(app),
                          overview=self.session.overview_active)
        print(f"XQueryPointer's child over the ghost under the overview: {pointer_child(self.session)} "
              f"(the ghost is {app.window}); _NET_ACTIVE_WINDOW {active_window(self.session)}, X focus "
              f"{self.session.xdotool('getwindowfocus', check=False).strip()}")
        self.assert_always(seen, {"geometry": ghost, "rows": ([("ghost", ghost)], []), "overview": True},
                           "the pointer rested where a ghost lies under the overview")

        self.session.input.key("Escape")
        self.session.wait_for_overview(False)
        seen = self.watch(1.0, geometry=app.geometry)
        self.assert_always(seen, {"geometry": ghost}, "the overview closed over the resting pointer")
        self.assert_opens_under_the_pointer(app, ghost)

    def test_activating_a_ghost_opens_it(self):
        sink = KeySink(self.session, self.artefacts)
        self.addCleanup(sink.stop)
        app = self.launch()
        self.ghost(app, away=sink.centre)
        self.session.xdotool("click", 1)
        wait_until_active(self.session, sink.window)

        asked = time.monotonic()
        self.session.xdotool("windowactivate", app.window, check=False)
        try:
            window = app.wait_for_full_window(timeout=OPEN_BOUND)
        except AssertionError as error:
            raise AssertionError(f"{error}; the active window is {active_window(self.session)}, the ghost "
                                 f"{app.window}") from None
        print(f"the full window {window} {time.monotonic() - asked:.2f} s after the activation")
        self.wait_for_rows(app, [("visible", window)], [("visible", window)])


class GnomeShellWaylandTest(ShellTestCase):
    session_class = GnomeShellWayland

    def test_the_overview_over_the_resting_pointer_gives_the_open_window_back(self):
        app = self.launch()
        self.pointer.glide_in(app.key_centre("5"))
        time.sleep(0.5)
        window = app.geometry()
        self.assertEqual(window[2:], WINDOW_SIZE, "the pointer resting on its keys, the window stays open")

        self.session.input.key("Super_L")
        self.session.wait_for_overview(True)
        seen = self.watch(1.0, geometry=app.geometry)
        print(f"under the overview the window was {sorted(set(g[2:] for g in seen['geometry']))}; "
              f"X says the pointer is at {self.session.xdotool('getmouselocation').strip()}")

        self.session.input.key("Super_L")
        self.session.wait_for_overview(False)
        closed = time.monotonic()
        try:
            app.wait_for_geometry(window, OPEN_BOUND, what="the window open again where it was")
        except AssertionError as error:
            raise AssertionError(f"{error}; X says the pointer is at "
                                 f"{self.session.xdotool('getmouselocation').strip()}") from None
        print(f"open again {time.monotonic() - closed:.2f} s after the overview closed")
        self.wait_for_rows(app, [("visible", window)], [("visible", window)])


if __name__ == "__main__":
    unittest.main()
