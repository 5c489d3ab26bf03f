"""Ghosting of one copy of the real program: the window shrinks into its ghost
when the pointer leaves it and comes back when the pointer rests on the ghost;
its rows in the occupancy files follow, and its place survives a restart.

A copy's rows are found by its process id; the geometry is that of the X
window, so it shows what the user sees."""

import signal
import time
import unittest

from velmor_e2e import (GHOST_SIZE, STALE_AGE, WINDOW_SIZE, AppTestCase, centred_rect, rect_centre, row_rect,
                        wait_for)


class GhostingTest(AppTestCase):
    def assert_rows(self, app, kind, rect):
        """The copy has exactly one row in "occupancy.json", of this kind and
        rectangle, and a row in "visible-occupancy-v2.json" exactly when it is
        shown as a window."""
        wait_for(lambda: [(r["kind"], row_rect(r)) for r in app.own_rows(app.occupancy_rows())] == [(kind, rect)],
                 what=f"one {kind} row at {rect} in occupancy.json; rows: {app.occupancy_rows()}")
        expected_visible = [] if kind == "ghost" else [(kind, rect)]
        wait_for(lambda: [(r["kind"], row_rect(r)) for r in app.own_rows(app.visible_rows())] == expected_visible,
                 what=f"visible-occupancy-v2.json to hold {expected_visible}; rows: {app.visible_rows()}")

    def test_leaving_ghosts_the_window_and_resting_on_the_ghost_brings_it_back(self):
        app = self.launch()
        window = app.geometry()
        self.assertEqual(window, (100, 100) + WINDOW_SIZE)
        self.assert_rows(app, "visible", window)

        # Before the pointer has been inside once, the window never ghosts.
        app.move_pointer(1900, 1060)
        time.sleep(1.0)
        self.assertEqual(app.geometry(), window)

        app.enter_and_leave()
        ghost = app.wait_for_ghost()
        self.assertEqual(ghost, centred_rect(window, GHOST_SIZE))
        self.assert_rows(app, "ghost", ghost)
        # The ghost paints its frame at its own edge; where the window was, the
        # empty screen (black under Xvfb) shows again.
        shot = self.screenshot("ghost")
        gx, gy, gw, gh = ghost
        self.assertGreater(max(max(shot.pixel(gx + dx, gy + gh // 2)) for dx in range(4)), 100, "no frame drawn")
        self.assertEqual(shot.pixel(window[0] + 20, window[1] + 20), (0, 0, 0), "the window left a trace")

        # The ghost still shows the window's title; the pointer resting far
        # away does not bring the window back.
        self.assertEqual(app.window_name(), "VELMOR Calculator")
        time.sleep(0.5)
        self.assertEqual(app.geometry(), ghost)

        app.hover(rect_centre(ghost))
        self.assertEqual(app.wait_for_full_window(), window)
        self.assert_rows(app, "visible", window)

        # Back to a window, it ghosts again once the pointer leaves.
        app.move_pointer(1900, 1060)
        self.assertEqual(app.wait_for_ghost(), ghost)
        self.assert_rows(app, "ghost", ghost)

    def test_a_restarted_copy_reopens_where_it_was_last(self):
        # (how the copy ended, whether it was a ghost then)
        cases = [("quit as a window", False), ("quit as a ghost", True)]
        for name, as_ghost in cases:
            with self.subTest(name):
                home = self.new_home()
                app = self.launch(home)
                x, y, w, h = app.geometry()
                title = app.content_point(150, 20)
                app.drag(title, (title[0] + 300, title[1] + 150))
                moved = app.wait_for_geometry((x + 300, y + 150, w, h))
                if as_ghost:
                    app.enter_and_leave()
                    self.assertEqual(app.wait_for_ghost(), centred_rect(moved, GHOST_SIZE))
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait_exit(), 0)

                again = self.launch(home)
                self.assertEqual(again.geometry(), moved)
                self.assert_rows(again, "visible", moved)

    def test_a_quitting_copy_removes_its_rows_and_leaves_the_others(self):
        # (signal, whether the quitting copy is a ghost)
        cases = [(signal.SIGTERM, False), (signal.SIGINT, True)]
        for signum, as_ghost in cases:
            with self.subTest(f"{signal.Signals(signum).name}, {'ghost' if as_ghost else 'window'}"):
                home = self.new_home()
                other = self.launch(home)
                app = self.launch(home)
                app.move_onto(other.geometry())  # on top of the other, at the same place
                if as_ghost:
                    app.enter_and_leave()
                    ghost = app.wait_for_ghost()
                    self.assert_rows(app, "ghost", ghost)
                else:
                    self.assert_rows(app, "visible", app.geometry())
                self.assert_rows(other, "visible", other.geometry())

                app.signal(signum)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.own_rows(app.occupancy_rows()), [])
                self.assertEqual(app.own_rows(app.visible_rows()), [])
                self.assert_rows(other, "visible", other.geometry())
                other.close()

    def test_a_killed_copy_leaves_a_place_another_copy_takes_once_its_rows_are_stale(self):
        home = self.new_home()
        killed = self.launch(home)
        window = killed.geometry()
        killed.enter_and_leave()
        place = killed.wait_for_ghost()
        self.assert_rows(killed, "ghost", place)

        killed.signal(signal.SIGKILL)
        killed.wait_exit()
        rows = killed.own_rows(killed.occupancy_rows())
        self.assertEqual([(r["kind"], row_rect(r)) for r in rows], [("ghost", place)],
                         "a killed copy cannot remove its row")
        # Wait until the row is stale by the wall clock the copies share.
        wait_for(lambda: time.time() - rows[0]["updatedAt"] > STALE_AGE + 0.2, what="the killed copy's row to be stale")

        app = self.launch(home)
        self.assertEqual(app.geometry(), window)
        app.enter_and_leave()
        self.assertEqual(app.wait_for_ghost(), place)
        self.assertEqual([row_rect(r) for r in app.occupancy_rows()], [place],
                         "only the new copy's row is left in occupancy.json")


if __name__ == "__main__":
    unittest.main()
