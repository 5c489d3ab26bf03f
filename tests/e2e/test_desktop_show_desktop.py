"""Showing the desktop under xfwm4 (its compositor off), as a panel's "show
desktop" button does (a _NET_SHOWING_DESKTOP message to the root): xfwm4
minimises every window and restores them when the desktop is shown no more.
That is no wish of the user's to open anything: after each of two rounds,
with the pointer away, every ghost (of one copy, or of two) is the same ghost
again, and a calculator that was open (from a task bar's button) is open
again. Hovering a ghost afterwards opens it as ever.

The pointer moves like a mouse (see desktop_pointer.py)."""

import contextlib
import time
import unittest

from desktop import root_property
from desktop_pointer import PointerDesktopTestCase, Watch, ask_window_manager, map_state
from velmor_e2e import WINDOW_SIZE, rect_centre, wait_for

ROUNDS = 2

# How long the copies are watched after each round, the pointer resting away.
REST = 1.5


class ShowDesktopTest(PointerDesktopTestCase):
    window_manager = "xfwm4"

    def show_desktop(self, apps, shown):
        ask_window_manager(self.display, "show-desktop", int(shown))
        wait_for(lambda: root_property(self.display, "_NET_SHOWING_DESKTOP") == [str(int(shown))],
                 what=f"xfwm4 to say the desktop is {'shown' if shown else 'no longer shown'}")
        expected = "IsUnMapped" if shown else "IsViewable"
        for app in apps:
            wait_for(lambda: map_state(self.display, app.window) == expected,
                     what=f"xfwm4 to {'hide' if shown else 'restore'} pid {app.pid}")

    def show_desktop_rounds(self, apps, expected_rows):
        """Shows the desktop and stops, ROUNDS times, the pointer resting away;
        the copies' geometries and rows must stay what they were (apps[i]
        keeps expected_rows[i], its rows in either file, outside the time
        its window is hidden)."""
        for round_number in range(ROUNDS):
            self.show_desktop(apps, True)
            self.show_desktop(apps, False)
            with contextlib.ExitStack() as stack:
                watches = [stack.enter_context(Watch(app, rows=lambda app=app: self.own_rows(app))) for app in apps]
                # Longer than a copy that took the windows coming back for
                # the user's wish would need to open.
                time.sleep(REST)
            for app, watch, (occupancy, visible) in zip(apps, watches, expected_rows):
                place = occupancy[0][1]
                watch.check("geometry", lambda g, place=place: g == place,
                            f"round {round_number + 1}: pid {app.pid} came back changed")
                watch.check("rows", lambda rows, want=(occupancy, visible): rows == want,
                            f"round {round_number + 1}: pid {app.pid}'s rows changed")
                self.assert_watched_well(watch)
        self.screenshot("after-show-desktop")

    def check_ghosts_come_back_ghosts(self, count):
        home = self.new_home()
        apps = [self.launch(home) for _ in range(count)]
        # From the top one down: each window lies over the one before.
        ghosts = {}
        for app in reversed(apps):
            ghosts[app.pid] = self.ghost(app)
        for app in apps:
            self.wait_for_rows(app, [("ghost", ghosts[app.pid])], [])

        self.show_desktop_rounds(apps, [([("ghost", ghosts[app.pid])], []) for app in apps])

        self.pointer.glide_in(rect_centre(ghosts[apps[0].pid]))
        window = apps[0].wait_for_full_window()
        self.wait_for_rows(apps[0], [("visible", window)], [("visible", window)])

    def test_a_ghost_comes_back_a_ghost(self):
        self.check_ghosts_come_back_ghosts(1)

    def test_two_ghosts_come_back_ghosts(self):
        self.check_ghosts_come_back_ghosts(2)

    def test_an_open_calculator_comes_back_open_beside_a_ghost(self):
        home = self.new_home()
        opened, ghosted = self.launch(home), self.launch(home)
        ghost = self.ghost(ghosted)
        first_ghost = self.ghost(opened)
        self.display.xdotool("windowactivate", opened.window, check=False)
        window = opened.wait_for_full_window()
        self.assertEqual(window[2:], WINDOW_SIZE)
        self.wait_for_rows(opened, [("visible", window)], [("visible", window)])
        self.wait_for_rows(ghosted, [("ghost", ghost)], [])
        print(f"opened {window} from its ghost {first_ghost}, beside the ghost {ghost}")

        self.show_desktop_rounds([opened, ghosted], [([("visible", window)], [("visible", window)]),
                                                     ([("ghost", ghost)], [])])


if __name__ == "__main__":
    unittest.main()
