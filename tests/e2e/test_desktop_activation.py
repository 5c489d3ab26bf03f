"""A ghost activated through the window manager opens, as when the user picks
it on a task bar or pager (`xdotool windowactivate`, _NET_ACTIVE_WINDOW): the
full window comes back with the pointer away from it, takes the keys typed
next, stays open while the pointer stays away, and ghosts again once another
window takes the keyboard. Under openbox and under xfwm4 with its compositor
on; the user's other window is xev (see desktop_session.KeySink).

Only the user's activation opens a ghost: a copy that ghosts hands the
keyboard back to the window that had it, and when that is another copy's
ghost, that ghost stays one."""

import subprocess
import time
import unittest

from desktop_pointer import FAR_AWAY, PointerDesktopTestCase, Watch, active_window
from desktop_session import KeySink, wait_until_active
from velmor_e2e import APP_PATH, GHOST_SIZE, WINDOW_SIZE, rect_centre

# How soon an activated ghost must show its full window.
ACTIVATION_BOUND = 1.5

# How long the activated window must stay open with the pointer away.
STAY = 1.5


class ActivationRevealsTest(PointerDesktopTestCase):
    def check_activation_reveals(self, window_manager, **options):
        self.start_window_manager(window_manager, **options)
        sink = KeySink(self.display, self.artefacts)
        self.addCleanup(sink.stop)
        app = self.launch()

        # The pointer leaves the calculator for the other window, where the
        # user clicks and types.
        ghost = self.ghost(app, away=sink.centre)
        self.display.xdotool("click", "1")
        wait_until_active(self.display, sink.window)
        app.key("7")
        sink.wait_for_keys(["7"])

        asked = time.monotonic()
        self.display.xdotool("windowactivate", app.window, check=False)
        try:
            window = app.wait_for_full_window(timeout=ACTIVATION_BOUND)
        except AssertionError as error:
            active = "the ghost" if active_window(self.display) == app.window else active_window(self.display)
            raise AssertionError(f"{error}; {window_manager} made {active} active") from None
        print(f"{window_manager}: the full window {window} {time.monotonic() - asked:.2f} s after the activation, "
              f"from the ghost {ghost}")
        wait_until_active(self.display, app.window)
        self.screenshot(f"{window_manager}-activated")

        # The keys typed next are the calculator's; it stays open meanwhile,
        # the pointer resting on the other window.
        with Watch(app, active=lambda: active_window(self.display)) as watch:
            self.assertEqual(app.press("4"), "4")
            self.assertEqual(app.press("2"), "42")
            time.sleep(STAY)
        watch.check("geometry", lambda g: g[2:] == WINDOW_SIZE, "the activated window did not stay open")
        watch.check("active", lambda w: w == app.window, "the activated window lost the keyboard")
        self.assert_watched_well(watch)
        self.assertEqual(sink.keys(), ["7"])
        self.assertEqual([kind for kind, _ in self.own_rows(app)[1]], ["visible"])

        # Another window takes the keyboard: the calculator ghosts again.
        self.display.xdotool("windowactivate", sink.window, check=False)
        wait_until_active(self.display, sink.window)
        ghost = app.wait_for_ghost()
        self.wait_for_rows(app, [("ghost", ghost)], [])
        app.key("9")
        sink.wait_for_keys(["7", "9"])
        self.assertEqual(app.preferences()["lastDisplay"], "42")

    def test_activation_reveals_under_openbox(self):
        self.check_activation_reveals("openbox")

    def test_activation_reveals_under_xfwm4_with_its_compositor(self):
        self.check_activation_reveals("xfwm4", compositor=True)

    def test_the_keyboard_handed_back_to_another_copys_ghost_does_not_open_it(self):
        self.start_window_manager("openbox")
        self.pointer.glide(FAR_AWAY)
        home = self.new_home()
        first = self.launch(home)
        second = self.launch(home)  # with the keyboard
        second.move_onto(first.geometry())  # the user puts it on the first
        wait_until_active(self.display, second.window)
        subprocess.run([APP_PATH, "--ghost-all"], env=dict(self.display.env, HOME=home), check=True, timeout=30,
                       capture_output=True)
        ghosts = [first.wait_for_ghost(), second.wait_for_ghost()]
        print(f"after --ghost-all the active window is {active_window(self.display)}; the copies' windows are "
              f"{first.window} and {second.window}")

        self.pointer.glide_in(rect_centre(ghosts[0]))
        first.wait_for_full_window()
        wait_until_active(self.display, first.window)
        with Watch(second) as watch:
            self.pointer.glide(FAR_AWAY)
            first.wait_for_ghost()
            time.sleep(STAY)
        print(f"once the first copy ghosted again the active window is {active_window(self.display)}")
        watch.check("geometry", lambda g: g[2:] == GHOST_SIZE, "the ghost handed the keyboard opened")
        self.assert_watched_well(watch)
        self.assertEqual(self.own_rows(second), ([("ghost", ghosts[1])], []))
        self.assertEqual(first.geometry()[2:], GHOST_SIZE)

    def test_the_keyboard_falling_back_to_another_copys_ghost_when_a_copy_quits_does_not_open_it(self):
        self.start_window_manager("openbox")
        self.pointer.glide(FAR_AWAY)
        home = self.new_home()
        first = self.launch(home)
        self.ghost(first)
        second = self.launch(home)  # the calculator in use, with the keyboard
        wait_until_active(self.display, second.window)

        # The user quits it: the window manager gives the keyboard to the
        # window below, the other copy's ghost, which nobody chose.
        with Watch(first, active=lambda: active_window(self.display)) as watch:
            second.process.terminate()
            self.assertEqual(second.wait_exit(), 0)
            time.sleep(STAY)
        print(f"once the second copy quit the active window is {active_window(self.display)}; the first copy's "
              f"window is {first.window}")
        watch.check("geometry", lambda g: g[2:] == GHOST_SIZE, "the ghost given the keyboard opened")
        self.assert_watched_well(watch)
        # Still a ghost, where its row says (it moved off the second copy's window).
        self.assertEqual(self.own_rows(first), ([("ghost", first.wait_for_ghost())], []))


if __name__ == "__main__":
    unittest.main()
