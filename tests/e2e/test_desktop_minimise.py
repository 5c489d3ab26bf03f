"""A calculator minimised under openbox (`xdotool windowminimize`, as a task
bar's button does) is hidden: it leaves visible-occupancy-v2.json, and the
pointer leaving it, or passing and resting over the place it had, does not
turn it into a ghost meanwhile; activated again (`xdotool windowactivate`, as
a task bar restores a window) it shows the full calculator."""

import time
import unittest

from desktop_pointer import FAR_AWAY, PointerDesktopTestCase, Watch, icccm_state, map_state, net_wm_state
from velmor_e2e import WINDOW_SIZE, wait_for

# How soon a minimised or restored window's row must follow.
ROW_BOUND = 2.0


class MinimiseTest(PointerDesktopTestCase):
    window_manager = "openbox"

    def test_a_minimised_calculator_is_hidden_and_comes_back_whole(self):
        app = self.launch()
        window = app.geometry()
        self.assertEqual(window[2:], WINDOW_SIZE)
        # The pointer rests inside, as on a click on the task bar's button
        # the pointer would have left it already: here it leaves only later.
        inside = app.content_point(200, 30)
        self.pointer.glide_in(inside)
        self.wait_for_rows(app, [("visible", window)], [("visible", window)])

        self.display.xdotool("windowminimize", app.window)
        wait_for(lambda: map_state(self.display, app.window) == "IsUnMapped", what="openbox to hide the window")
        print(f"minimised: WM_STATE {icccm_state(self.display, app.window)}, "
              f"_NET_WM_STATE {net_wm_state(self.display, app.window)}")
        wait_for(lambda: self.own_rows(app)[1] == [], ROW_BOUND,
                 what=f"the minimised window to leave visible-occupancy-v2.json; rows {self.own_rows(app)}")

        # The pointer leaves its place, comes back to rest there and leaves again.
        with Watch(app, rows=lambda: self.own_rows(app), mapped=lambda: map_state(self.display, app.window)) as watch:
            self.pointer.glide(FAR_AWAY)
            time.sleep(1.0)
            self.pointer.glide_in(inside)
            time.sleep(1.0)
            self.pointer.glide(FAR_AWAY)
            time.sleep(1.0)
        watch.check("geometry", lambda g: g == window, "the minimised window changed")
        watch.check("rows", lambda rows: rows[1] == [] and "ghost" not in [kind for kind, _ in rows[0]],
                    "the minimised window ghosted or showed")
        watch.check("mapped", lambda state: state == "IsUnMapped", "the minimised window came back by itself")
        self.assert_watched_well(watch)

        self.display.xdotool("windowactivate", app.window, check=False)
        wait_for(lambda: map_state(self.display, app.window) == "IsViewable", what="openbox to show the window")
        restored = app.wait_for_full_window()
        app.wait_until_painted()
        self.wait_for_rows(app, [("visible", restored)], [("visible", restored)], timeout=ROW_BOUND)
        self.assertNotIn("HIDDEN", net_wm_state(self.display, app.window))


if __name__ == "__main__":
    unittest.main()
