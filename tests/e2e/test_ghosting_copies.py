"""Several copies of the real program sharing one HOME, so one settings file
and one pair of occupancy files: their ghosts keep apart, and only one of them
comes back as a window at a time."""

import threading
import time
import unittest

from velmor_e2e import (GHOST_GAP, GHOST_SIZE, WINDOW_SIZE, AppTestCase, centred_rect, rect_centre, rect_separation, row_rect,
                        wait_for)

SAVED_WINDOW = (750, 230) + WINDOW_SIZE


class Sampler(threading.Thread):
    """Reads the geometry of every copy's window and the visible occupancy
    file over and over until stopped."""

    def __init__(self, apps):
        super().__init__(daemon=True)
        self.apps = apps
        self.samples = []  # (seconds since start, [geometry per copy], kinds of the visible rows)
        self._stopping = threading.Event()
        self._start_time = time.monotonic()

    def run(self):
        while not self._stopping.is_set():
            geometries = [app.consistent_geometry() for app in self.apps]
            kinds = sorted(row["kind"] for row in self.apps[0].visible_rows())
            self.samples.append((round(time.monotonic() - self._start_time, 3), geometries, kinds))

    def stop(self):
        self._stopping.set()
        self.join(30)


class GhostingCopiesTest(AppTestCase):
    def launch_copies(self, count):
        """Starts copies one after the other from one saved window place; each
        opens beside the windows already open and is put on the saved place
        by the user: they lie stacked on each other, the last one on top."""
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        apps = []
        for _ in range(count):
            app = self.launch(home)
            if apps:
                self.assertNotEqual(app.geometry(), SAVED_WINDOW, "a copy opened on another copy's window")
                app.move_onto(SAVED_WINDOW)
            apps.append(app)
        return apps

    def ghost_all(self, apps):
        """Ghosts the copies from the top one down: the pointer enters each
        window in a corner the ghosts above it leave free, then leaves."""
        corner = (SAVED_WINDOW[0] + 20, SAVED_WINDOW[1] + 20)
        ghosts = []
        for app in reversed(apps):
            app.enter_and_leave(inside=corner)
            ghosts.append(app.wait_for_ghost())
        return list(reversed(ghosts))

    def test_copies_from_one_place_ghost_apart_and_reopen_one_at_a_time(self):
        apps = self.launch_copies(3)
        ghosts = self.ghost_all(apps)
        self.screenshot("three-ghosts")

        for i in range(len(ghosts)):
            for j in range(i + 1, len(ghosts)):
                self.assertGreaterEqual(rect_separation(ghosts[i], ghosts[j]), GHOST_GAP,
                                        f"ghosts {ghosts[i]} and {ghosts[j]} are closer than {GHOST_GAP} px")
        # The file agrees with the screen, and no copy is left in the visible file.
        for app, ghost in zip(apps, ghosts):
            self.assertEqual([(r["kind"], row_rect(r)) for r in app.own_rows(app.occupancy_rows())],
                             [("ghost", ghost)])
        self.assertEqual(apps[0].visible_rows(), [])

        # Sweep the pointer across the ghosts, left to right and back, through
        # their centres, at about 300 px/s: each ghost it rests on long enough
        # may open, but never two copies at once.
        centres = sorted(rect_centre(g) for g in ghosts)
        left = (centres[0][0] - 200, centres[0][1])
        right = (centres[-1][0] + 200, centres[-1][1])
        path = [left] + centres + [right] + list(reversed(centres)) + [left]
        sampler = Sampler(apps)
        sampler.start()
        try:
            x, y = path[0]
            apps[0].move_pointer(x, y)
            for tx, ty in path[1:]:
                steps = max(abs(tx - x), abs(ty - y)) // 6 or 1
                for i in range(1, steps + 1):
                    apps[0].move_pointer(x + (tx - x) * i // steps, y + (ty - y) * i // steps)
                    time.sleep(0.02)
                x, y = tx, ty
            apps[0].move_pointer(1900, 1060)
            for app in apps:
                app.wait_for_ghost(timeout=15)
        finally:
            sampler.stop()

        opened = set()
        for when, geometries, kinds in sampler.samples:
            full = [i for i, g in enumerate(geometries) if g[2:] == WINDOW_SIZE]
            opened.update(full)
            for i in full:
                # A ghost moved off the saved place takes the window along.
                self.assertEqual(geometries[i], centred_rect(ghosts[i], WINDOW_SIZE),
                                 f"at {when} s copy {i} is not open around its ghost {ghosts[i]}")
            self.assertLessEqual(len(full), 1, f"at {when} s several windows are open: {geometries}")
            self.assertLessEqual(kinds.count("visible"), 1, f"at {when} s visible-occupancy-v2.json holds {kinds}")
        self.assertGreaterEqual(len(opened), 2, f"the sweep opened only the copies {sorted(opened)}")
        print(f"{len(sampler.samples)} samples; copies opened: {sorted(opened)}")

        # Every ghost ends apart from the others again.
        ghosts = [app.wait_for_ghost() for app in apps]
        for i in range(len(ghosts)):
            for j in range(i + 1, len(ghosts)):
                self.assertGreaterEqual(rect_separation(ghosts[i], ghosts[j]), GHOST_GAP)


if __name__ == "__main__":
    unittest.main()
