"""See-through on a real desktop: openbox manages the screen, a window of
another program lies behind the calculator, and picom composites or not.

With a compositor the window's alpha reaches the screen: the ghost's inside
shows the window behind (under the nearly invisible hit fill) and the frame
is its colour at its alpha over it. Without one the window is cut to the
pixels its face paints, so the inside shows the window behind exactly and the
frame is its colour premultiplied by its alpha (drawn over nothing). Screen
shots are of the root window: the compositor's output when one runs.
"""

import time
import unittest

from compositing import Compositing
from desktop import WindowManager
from velmor_e2e import GHOST_SIZE, WINDOW_SIZE, AppTestCase, GeometrySampler, premultiplied, rect_centre, wait_for

BACKDROP = (0x20, 0x40, 0xC0)
BACKDROP_HEX = "#2040c0"
FRAME = 0xE659C7FF  # the default base colour
OUTSIDE = (1200, 700)


def near(seen, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(seen, expected))


def over(argb, below):
    """An ARGB colour composited over an opaque RGB one."""
    alpha = ((argb >> 24) & 0xFF) / 255
    return tuple(round(((argb >> shift) & 0xFF) * alpha + b * (1 - alpha)) for shift, b in zip((16, 8, 0), below))


class SeeThroughTest(AppTestCase):
    screen_size = "1280x800x24"

    def setUp(self):
        super().setUp()
        openbox = WindowManager(self.display, "openbox", self.artefacts)
        self.addCleanup(openbox.stop)
        self.desktop = Compositing(self, self.display, self.artefacts)
        self.desktop.solid_window(BACKDROP_HEX, "1280x780+0+0")

    # ---- probes --------------------------------------------------------------
    def ghost_pixels(self, name, ghost):
        """(inside, frame, label pixels) of a ghost on a fresh screenshot."""
        gx, gy, gw, gh = ghost
        shot = self.screenshot(name)
        inside = [shot.pixel(gx + dx, gy + dy) for dx, dy in ((30, 40), (gw - 30, gh - 40), (gw // 2, 40))]
        frame = [shot.pixel(gx + d, gy + gh // 2) for d in (0, 1)] + [shot.pixel(gx + gw // 2, gy + gh - 1)]
        label = [shot.pixel(gx + x, gy + y) for x in range(gw // 2 - 40, gw // 2 + 40)
                 for y in range(gh // 2 - 8, gh // 2 + 8)]
        return inside, frame, label

    def assert_see_through(self, name, ghost, composited):
        """The ghost's inside shows the backdrop, its frame and label are drawn,
        in the form that fits whether a compositor runs."""
        inside, frame, label = self.ghost_pixels(name, ghost)
        expected_frame = over(FRAME, BACKDROP) if composited else premultiplied(FRAME)
        for pixel in inside:
            self.assertTrue(near(pixel, BACKDROP, 3), f"{name}: inside the ghost {pixel}, behind it {BACKDROP}")
        for pixel in frame:
            self.assertTrue(near(pixel, expected_frame, 3), f"{name}: frame {pixel}, expected {expected_frame}")
        self.assertGreater(sum(near(p, expected_frame, 8) for p in label), 20, f"{name}: no label drawn")
        window = self.current_app.window
        self.assertEqual(self.desktop.window_is_shaped(window), not composited,
                         f"{name}: the window should {'not ' if composited else ''}be cut to its painted pixels")

    def see_through_now(self, ghost, composited):
        """Whether the ghost shows in the form that fits (for polling)."""
        try:
            self.assert_see_through("probe", ghost, composited)
        except AssertionError:
            return False
        return True

    @staticmethod
    def ghost_row(app):
        """The copy's occupancy rows without their heartbeat stamps."""
        return [{k: v for k, v in row.items() if k != "updatedAt"} for row in app.own_rows(app.occupancy_rows())]

    def ghost_of(self, app):
        app.enter_and_leave(outside=OUTSIDE)
        return app.wait_for_ghost()

    def launch_app(self, home=None):
        self.current_app = self.launch(home)
        return self.current_app

    # ---- tests ----------------------------------------------------------------
    def test_the_ghost_shows_the_window_behind_it_with_and_without_a_compositor(self):
        for composited in (True, False):
            with self.subTest(compositor=composited):
                if composited:
                    self.desktop.start_compositor()
                app = self.launch_app()
                form = "composited" if composited else "shaped"
                shot = self.screenshot(f"calculator-{form}")
                # Around the window: the backdrop, no shadow strip of any colour.
                x, y, w, h = app.geometry()
                for point in ((x - 3, y + h // 2), (x + w + 2, y + h // 2), (x + w // 2, y + h + 2)):
                    self.assertEqual(shot.pixel(*point), BACKDROP, f"beside the window at {point}")

                # Frames of the shrink, for looking at: the snapshot fades over the backdrop.
                app.enter_and_leave(outside=OUTSIDE)
                wait_for(lambda: app.geometry()[2:] != WINDOW_SIZE, interval=0.005, what="the shrink to start")
                # A screenshot takes about as long as the shrink: started a
                # moment into it, it catches its middle.
                time.sleep(0.1)
                self.screenshot(f"shrink-{form}")
                ghost = app.wait_for_ghost()
                self.assert_see_through(f"ghost-{form}", ghost, composited)
                app.close()
                if composited:
                    self.desktop.stop_compositor()

    def test_a_ghost_over_a_busy_window_for_looking_at(self):
        self.desktop.busy_window("700x600+60+60")
        app = self.launch_app()
        self.ghost_of(app)
        self.screenshot("ghost-over-busy-window-shaped")
        self.desktop.start_compositor()
        wait_for(lambda: not self.desktop.window_is_shaped(app.window), what="the composited form")
        self.screenshot("ghost-over-busy-window-composited")

    def test_clicks_beside_the_label_of_a_frameless_ghost_reach_the_window_below(self):
        home = self.new_home()
        self.write_appearance(home, borderEnabled=False, labelEnabled=True)
        below, (mx, my, mw, mh) = self.window_with_button((215, 265))

        app = self.launch_app(home)
        ghost = self.ghost_of(app)
        gx, gy, gw, gh = ghost
        # The button sits at the bottom left of the message window.
        button = (mx + 30, my + mh - 22)
        self.assertTrue(gx <= button[0] < gx + gw and gy <= button[1] < gy + gh,
                        f"ghost {ghost}, window below {mx, my, mw, mh}")
        self.screenshot("frameless-ghost-over-another-window")
        app.click_at(*button)
        self.assertEqual(below.wait(5), 7, "the click beside the label did not reach the button below")

    def test_a_compositor_stopped_and_started_again_while_a_copy_rests_as_a_ghost(self):
        self.desktop.start_compositor()
        app = self.launch_app()
        ghost = self.ghost_of(app)
        self.assert_see_through("ghost-before", ghost, True)
        row = self.ghost_row(app)

        sampler = GeometrySampler(app)
        sampler.start()
        for composited in (False, True):
            changed = self.desktop.start_compositor() if composited else self.desktop.stop_compositor()
            wait_for(lambda: self.desktop.window_is_shaped(app.window) != composited, interval=0.02,
                     what=f"the {composited=} form")
            print(f"compositor {'started' if composited else 'stopped'}: the ghost changed form "
                  f"within {time.monotonic() - changed:.2f} s")
            wait_for(lambda: self.see_through_now(ghost, composited), what=f"the {composited=} look")
            self.assert_see_through(f"ghost-after-{'start' if composited else 'stop'}", ghost, composited)
            self.assertEqual(self.ghost_row(app), row, "the ghost's row changed")
        sampler.stop()
        self.assertEqual(set(sampler.samples), {ghost}, "the ghost moved or opened")

        app.hover(rect_centre(ghost))
        app.wait_for_full_window()

    def test_a_compositor_started_and_stopped_while_a_copy_is_open(self):
        app = self.launch_app()
        x, y, w, h = app.geometry()
        header = (x + w // 2, y + 20)
        panel = self.screenshot("open-before").pixel(*header)
        self.assertNotEqual(panel, BACKDROP)

        sampler = GeometrySampler(app)
        sampler.start()
        for composited in (True, False):
            if composited:
                self.desktop.start_compositor()
            else:
                self.desktop.stop_compositor()
            time.sleep(1.0)
            shot = self.screenshot(f"open-{'composited' if composited else 'shaped'}")
            self.assertEqual(shot.pixel(*header), panel, "the open window is not drawn as before")
            self.assertFalse(self.desktop.window_is_shaped(app.window), "the open window was cut")
        sampler.stop()
        self.assertEqual(set(sampler.samples), {(x, y, w, h)}, "the open window moved or ghosted")

        self.desktop.start_compositor()
        ghost = self.ghost_of(app)
        self.assertEqual(ghost[2:], GHOST_SIZE)
        self.assert_see_through("ghost-after-toggles", ghost, True)
        self.assertEqual(WINDOW_SIZE, (w, h))


if __name__ == "__main__":
    unittest.main()
