"""The global ghost command through the real program: Ctrl+Shift+G typed into
one copy ghosts every copy of the same user, which see it through the global
ghost file; a command issued before a copy started is never obeyed by it.

All copies share one HOME, so one global ghost file and one pair of occupancy
files."""

import subprocess
import time
import unittest

from test_quit_busy_lock import HeldLock
from velmor_e2e import (APP_PATH, GHOST_GAP, WINDOW_SIZE, AppTestCase, global_ghost_path, read_json, rect_centre,
                        rect_separation, row_rect, wait_for, write_global_ghost)

SAVED_WINDOW = (750, 230) + WINDOW_SIZE

# How soon after the key press every copy must have started ghosting. A copy
# has started when its window is no longer the full window (the shrinking has
# begun) or its row in occupancy.json has turned "ghost" (the row is written
# when the transition starts, before the first animation frame). The issuing
# copy starts at once; the others pick the command up from the file on their
# next poll (every 240 ms, inside a 250 ms tick while visible), so the bound is
# a correctness bound, not a speed measurement: a copy that ignores the file, or
# obeys it only after some other event, misses it.
GLOBAL_GHOST_BOUND = 1.0


def started_ghosting(app):
    if any(row.get("kind") == "ghost" for row in app.own_rows(app.occupancy_rows())):
        return True
    return app.geometry()[2:] != WINDOW_SIZE


class GlobalGhostTest(AppTestCase):
    def test_the_key_typed_into_one_copy_ghosts_all_three(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        # The pointer stays in none of the windows (it starts in the middle of
        # the screen): the command needs no leave.
        self.display.xdotool("mousemove", "--sync", 1900, 1060)
        apps = [self.launch(home) for _ in range(3)]
        # Each opened beside the others; the user stacks them on the saved
        # place. The last copy started is on top and holds the keyboard focus.
        for app in apps[1:]:
            app.move_onto(SAVED_WINDOW)
        typed_into = apps[-1]
        typed_into.wait_for_focus()
        time.sleep(0.5)
        for app in apps:
            self.assertEqual(app.geometry(), SAVED_WINDOW)

        pressed = time.monotonic()
        typed_into.key("ctrl+shift+g")
        started = {}
        deadline = pressed + GLOBAL_GHOST_BOUND
        while len(started) < len(apps) and time.monotonic() <= deadline:
            for i, app in enumerate(apps):
                if i not in started and started_ghosting(app):
                    started[i] = round(time.monotonic() - pressed, 3)
        print(f"seconds from the key press to the start of ghosting, per copy: {started}")
        self.assertEqual(sorted(started), [0, 1, 2],
                         f"within {GLOBAL_GHOST_BOUND} s of the key only the copies {sorted(started)} started ghosting")

        ghosts = [app.wait_for_ghost() for app in apps]
        self.screenshot("three-ghosts-after-global-key")
        for i in range(len(ghosts)):
            for j in range(i + 1, len(ghosts)):
                self.assertGreaterEqual(rect_separation(ghosts[i], ghosts[j]), GHOST_GAP,
                                        f"ghosts {ghosts[i]} and {ghosts[j]} overlap")
        for app, ghost in zip(apps, ghosts):
            self.assertEqual([(r["kind"], row_rect(r)) for r in app.own_rows(app.occupancy_rows())], [("ghost", ghost)])
        self.assertEqual(apps[0].visible_rows(), [])

        command = read_json(global_ghost_path(home))
        self.assertEqual(list(command), ["command", "issuedAt"])
        self.assertEqual(command["command"], "ghost-all")
        self.assertAlmostEqual(command["issuedAt"], time.time(), delta=30)

    def test_a_command_issued_before_a_copy_started_is_not_obeyed(self):
        home = self.new_home()
        # Issued a moment ago (by a copy since ended), with a stamp of now.
        write_global_ghost(home, time.time())
        app = self.launch(home)
        window = app.geometry()
        # Several polls go by with the pointer resting inside: the window stays.
        app.hover(app.content_point(200, 300))
        time.sleep(1.5)
        self.assertEqual(app.geometry(), window)
        self.assertEqual([r["kind"] for r in app.own_rows(app.visible_rows())], ["visible"])

        # The poll does run: a newer stamp, whatever its command, ghosts it.
        write_global_ghost(home, time.time(), command="something-else")
        wait_for(lambda: started_ghosting(app), 5, what="the copy to obey a newer command")
        app.move_pointer(1900, 1060)
        app.wait_for_ghost()

    def test_the_key_given_while_the_lock_is_busy_reaches_the_other_copy_once_it_is_free(self):
        for held in (0.3, 1.0):
            with self.subTest(held=held):
                home = self.new_home()
                self.write_settings(home, SAVED_WINDOW)
                self.display.xdotool("mousemove", "--sync", 1900, 1060)
                apps = [self.launch(home) for _ in range(2)]
                apps[-1].wait_for_focus()

                lock = HeldLock(home, "VELMOR-Global-Ghost-v1")
                self.addCleanup(lock.release)
                timer = lock.release_after(held)
                pressed = time.monotonic()
                apps[-1].key("ctrl+shift+g")
                wait_for(lambda: started_ghosting(apps[0]), held + GLOBAL_GHOST_BOUND,
                         what="the other copy to start ghosting")
                print(f"lock held {held} s: the other copy started ghosting {time.monotonic() - pressed:.2f} s "
                      "after the key")
                timer.join()
                for app in apps:
                    app.wait_for_ghost()
                    app.close()

    def test_a_command_given_after_the_clock_was_set_back_is_obeyed(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        self.display.xdotool("mousemove", "--sync", 1900, 1060)
        app = self.launch(home)

        def ghost_all(*clock):
            env = {"HOME": home, "PATH": "/usr/bin:/bin"}
            subprocess.run([*clock, APP_PATH, "--ghost-all"], env=env, check=True, timeout=30)

        ghost_all()
        ghost = app.wait_for_ghost()
        app.hover(rect_centre(ghost))
        app.wait_for_full_window()
        app.move_pointer(*app.content_point(200, 300))

        # The clock is stepped back two minutes for the next command.
        ghost_all("faketime", "-f", "-120s")
        wait_for(lambda: started_ghosting(app), GLOBAL_GHOST_BOUND + 0.5, what="the copy to obey the command")
        self.assertGreater(read_json(global_ghost_path(home))["issuedAt"], time.time() - 60)


if __name__ == "__main__":
    unittest.main()
