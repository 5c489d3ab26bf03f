"""Input is never held back while the ghost engine ticks: the engine asks the X
server for the pointer and the Shift key several times a second, and a key or
click that arrives meanwhile must still be handled at once, with no further
input to wake the program up.

After each key or click nothing else is sent (no pointer movement either) and
the effect must show within INPUT_BOUND: on the calculator face through the
calculator preferences file, which every key rewrites; on a ghost through the
global ghost file, which the global ghost shortcut (Ctrl+Shift+G) rewrites on
every face."""

import random
import time
import unittest

from velmor_e2e import GHOST_SIZE, AppTestCase, read_json, rect_centre, wait_for

# How soon a key or click must have been applied: a correctness bound (an input
# left in the program's X queue waits for the next X event, i.e. for ever here).
INPUT_BOUND = 1.0

# (how, key or keypad label, the display after it); the pointer rests on the
# keypad key "1" throughout, so each click needs no movement.
VISIBLE_ROUNDS = [("click", "1", "1"), ("type", "2", "12"), ("click", "1", "121"), ("type", "Escape", "0")] * 3


class InputWhileTickingTest(AppTestCase):
    def global_ghost_stamp(self, app):
        return (read_json(app.config_dir / "Core" / "global-ghost.json") or {}).get("issuedAt")

    def assert_applied(self, action, probe, what):
        """Runs action and requires probe() to turn true within INPUT_BOUND with
        no other input sent meanwhile."""
        action()
        wait_for(probe, INPUT_BOUND, interval=0.01, what=f"{what} to be applied without further input")

    def type_global_ghost_key(self, app, what):
        before = self.global_ghost_stamp(app)
        self.assert_applied(lambda: app.key("ctrl+shift+g"),
                            lambda: self.global_ghost_stamp(app) not in (None, before), what)

    def test_keys_and_clicks_on_the_visible_window(self):
        app = self.launch()
        app.wait_for_focus()
        key = app.key_centre("1")
        app.move_pointer(key[0] - 5, key[1])
        app.move_pointer(*key)
        rng = random.Random(8)
        for how, key_name, shown in VISIBLE_ROUNDS:
            # Start each input at another phase of the 250 ms tick.
            time.sleep(rng.uniform(0.0, 0.25))
            before = app.preferences_identity()
            action = (lambda: self.display.xdotool("click", "1")) if how == "click" else (lambda: app.key(key_name))
            self.assert_applied(action,
                                lambda: app.preferences_identity() not in (None, before)
                                and (app.preferences() or {}).get("lastDisplay") == shown,
                                f"the {how} on {key_name}")
        self.assertEqual(app.geometry()[2:], (420, 620), "the window stayed open under the pointer")

    def test_global_ghost_key_on_a_ghost(self):
        # A ghost ticks about 30 times a second and asks for the pointer each time.
        app = self.launch()
        app.wait_for_focus()
        app.enter_and_leave()
        app.wait_for_ghost()
        app.wait_for_focus()
        rng = random.Random(30)
        for round_number in range(6):
            time.sleep(rng.uniform(0.0, 0.05))
            self.type_global_ghost_key(app, f"the global ghost key (round {round_number}) on the ghost")
        self.assertEqual(app.geometry()[2:], GHOST_SIZE)

    def test_global_ghost_key_on_a_ghost_whose_hover_waits_for_another_window(self):
        # While another copy is open, the pointer resting on a ghost keeps its
        # engine retrying the hover every tick; the ghost stays closed.
        home = self.new_home()
        other = self.launch(home)
        app = self.launch(home)  # it has the keyboard focus
        app.move_onto(other.geometry())  # the user puts it on the other
        app.wait_for_focus()
        title = app.content_point(150, 20)
        app.drag(title, (title[0] + 700, title[1]))
        app.wait_for_geometry(lambda g: g[0] == other.geometry()[0] + 700)
        app.move_pointer(1900, 1060)
        ghost = app.wait_for_ghost()
        app.hover(rect_centre(ghost))
        time.sleep(0.6)
        self.assertEqual(app.geometry(), ghost, "the ghost opened while another copy is open")
        self.assertEqual(other.geometry()[2:], (420, 620))

        # The shortcut reaches the ghost; it ghosts the other copy too, after
        # which the ghost opens under the pointer once that moves again (the
        # Shift of the shortcut asks for a fresh movement).
        self.type_global_ghost_key(app, "the global ghost key on the waiting ghost")
        other.wait_for_ghost()
        app.hover(rect_centre(ghost))
        app.wait_for_full_window()


if __name__ == "__main__":
    unittest.main()
