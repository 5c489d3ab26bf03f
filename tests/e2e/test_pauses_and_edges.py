"""What a pause of the whole program, a ghost near the screen's edge and an
open settings panel must not change: nothing a user can see happens because
rows merely aged, a window always opens on the screen, and no ghost parks on
another copy's panel."""

import signal
import time
import unittest

from velmor_e2e import GHOST_GAP, WINDOW_SIZE, AppTestCase, rect_centre, rect_separation, wait_for


class PauseTest(AppTestCase):
    def test_two_open_copies_stopped_together_stay_open_when_they_continue(self):
        home = self.new_home()
        apps = [self.launch(home), self.launch(home)]
        apps[1].move_onto(apps[0].geometry())  # it opened beside the other
        x, y = apps[0].content_point(150, 300)
        apps[0].hover((x, y))
        time.sleep(1.0)

        # A suspend stops every copy at once; each continues in its own time.
        for order in ((0, 1), (1, 0)):
            with self.subTest(first_to_continue=order[0]):
                for app in apps:
                    app.signal(signal.SIGSTOP)
                time.sleep(4.0)
                for index in order:
                    apps[index].signal(signal.SIGCONT)
                    time.sleep(0.3)
                end = time.monotonic() + 3.0
                while time.monotonic() < end:
                    for app in apps:
                        self.assertEqual(app.geometry()[2:], WINDOW_SIZE, f"pid {app.pid} ghosted by itself")
                    time.sleep(0.05)


class EdgeTest(AppTestCase):
    def test_a_ghost_dragged_to_an_edge_or_a_corner_opens_its_window_on_the_screen(self):
        app = self.launch()
        width, height = 1920, 1080

        def on_screen(r):
            return 0 <= r[0] and r[0] + r[2] <= width and 0 <= r[1] and r[1] + r[3] <= height

        for name, right, bottom in (("right edge", True, False), ("bottom edge", False, True), ("corner", True, True)):
            with self.subTest(name):
                app.enter_and_leave(outside=(960, 10))
                gx, gy, gw, gh = app.wait_for_ghost()
                # Grab the label at the ghost's centre and drop the ghost 2 px
                # inside the edge.
                start = rect_centre((gx, gy, gw, gh))
                x = width - gw - 2 if right else gx
                y = height - gh - 2 if bottom else gy
                app.shift_drag(start, (start[0] + x - gx, start[1] + y - gy))
                ghost = app.wait_for_ghost()
                self.assertTrue(on_screen(ghost), f"the ghost left the screen: {ghost}")
                # Rest beside the drop point: a ghost opens for a pointer that moved.
                cx, cy = rect_centre(ghost)
                app.hover((cx - 30, cy))
                window = app.wait_for_full_window()
                self.assertTrue(on_screen(window), f"{name}: the window opened off the screen at {window}")


class PanelRowTest(AppTestCase):
    def test_a_ghost_never_parks_on_another_copys_open_settings_panel(self):
        home = self.new_home()
        self.write_settings(home, (600, 200) + WINDOW_SIZE)
        # The other copy starts first, so that it does not start pinned too.
        other = self.launch(home)
        pinned = self.launch(home)
        pinned.move_onto(other.geometry())  # it opened beside the other
        pinned.click_at(*pinned.header_button_centre("Pin"))
        pinned.click_at(*pinned.header_button_centre("Settings"))
        panel = pinned.wait_for_geometry(lambda g: g[2] > WINDOW_SIZE[0], what="the settings panel to open")

        self.display.xdotool("windowraise", other.window)
        other.enter_and_leave(outside=(1900, 1060))
        ghost = other.wait_for_ghost()
        self.assertGreaterEqual(rect_separation(ghost, panel), GHOST_GAP,
                                f"the ghost {ghost} lies on the open panel {panel}")


if __name__ == "__main__":
    unittest.main()
