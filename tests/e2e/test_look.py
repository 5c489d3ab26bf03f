"""The look of the real window, probed on screenshots of the whole X screen.

The window is translucent where the content is: under a bare Xvfb (no
compositor, a black root window) its pixels reach the screen premultiplied by
their alpha, so a colour of alpha 0xE6 shows as 0xE6 x channel / 255. Opaque
fills show exactly. Points are given in the content's coordinates."""

import colorsys
import unittest

from velmor_e2e import WINDOW_SIZE, AppTestCase, premultiplied, wait_for

# The palette face's swatches, "1" to "12".
PALETTE = [0xE6FFFFFF, 0xE6808080, 0xE6141414, 0xE6FF4FA3, 0xE6FF4040, 0xE6FF8C29,
           0xE6A8D93F, 0xE63ECF66, 0xE6FFD12E, 0xE659C7FF, 0xE62E78FF, 0xE6975BDC]

DARK_PANEL = (0x29, 0x29, 0x29)


def rgb(argb):
    return tuple((argb >> shift) & 0xFF for shift in (16, 8, 0))


def near(seen, expected, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(seen, expected))


def swatch_on_panel(argb, panel):
    """A swatch as the default text button draws it: its colour with the
    saturation toned down to 0.9, at its own alpha over the panel."""
    alpha = ((argb >> 24) & 0xFF) / 255
    h, s, v = colorsys.rgb_to_hsv(*(c / 255 for c in rgb(argb)))
    toned = (round(c * 255) for c in colorsys.hsv_to_rgb(h, s * 0.9, v))
    return tuple(round(c * alpha + p * (1 - alpha)) for c, p in zip(toned, panel))


class LookTest(AppTestCase):
    def assert_pixels(self, shot, app, probes, tolerance=0):
        """probes: (what, content point, expected RGB)."""
        seen = [(what, shot.pixel(*app.content_point(*point))) for what, point, _ in probes]
        expected = [(what, colour) for what, _, colour in probes]
        if tolerance == 0:
            self.assertEqual(seen, expected)
        else:
            for (what, pixel), (_, colour) in zip(seen, expected):
                self.assertTrue(near(pixel, colour, tolerance), f"{what}: {pixel} is not {colour}")

    def test_the_dark_and_the_light_theme_fill_the_panel_and_the_display(self):
        cases = [("dark", True, DARK_PANEL, (0x49, 0x49, 0x49), (0x0D, 0x0F, 0x14)),
                 ("light", False, (0xE7, 0xE8, 0xEA), (0xD5, 0xD8, 0xDC), (0xFF, 0xFF, 0xFF))]
        for name, dark, panel, separator, display in cases:
            with self.subTest(name):
                home = self.new_home()
                self.write_appearance(home, darkTheme=dark)
                app = self.launch(home)
                shot = self.screenshot(f"calculator-{name}")
                self.assert_pixels(shot, app, [
                    ("panel beside the keypad", (10, 300), panel),
                    ("panel in the header", (400, 38), panel),
                    ("panel below the toggle", (210, 605), panel),
                    ("header separator", (100, 41), separator),
                    ("display, left of its text", (30, 97), display),
                    ("display, bottom left", (40, 130), display),
                ])
                app.close()

    def test_the_ghost_frame_lies_along_its_edge_in_the_base_colour(self):
        cases = [("default sky blue, 2 pixels", {}, 0xE659C7FF, 2),
                 ("red, 4 pixels", {"baseColour": "e6ff4040", "borderWidth": 4.0}, 0xE6FF4040, 4)]
        for name, settings, base, width in cases:
            with self.subTest(name):
                home = self.new_home()
                self.write_appearance(home, **settings)
                app = self.launch(home)
                app.enter_and_leave()
                gx, gy, gw, gh = app.wait_for_ghost()
                shot = self.screenshot(f"ghost-{width}")
                frame = premultiplied(base)

                # Inward from each edge at a quarter, half and three quarters of
                # its length: width pixels of frame, then the (nearly) empty inside.
                edges = {"left": lambda d, f: (gx + d, gy + int(gh * f)),
                         "right": lambda d, f: (gx + gw - 1 - d, gy + int(gh * f)),
                         "top": lambda d, f: (gx + int(gw * f), gy + d),
                         "bottom": lambda d, f: (gx + int(gw * f), gy + gh - 1 - d)}
                for edge, point in edges.items():
                    for f in (0.25, 0.5, 0.75):
                        for depth in range(width):
                            pixel = shot.pixel(*point(depth, f))
                            self.assertTrue(near(pixel, frame, 3),
                                            f"{edge} edge at {f} of it, {depth} px in: {pixel}, expected {frame}")
                        inside = shot.pixel(*point(width + 1, f))
                        self.assertLessEqual(max(inside), 4, f"{edge} edge: inside the frame {inside}")

                # The label "Calculator" in the base colour at the ghost's centre.
                label = [shot.pixel(gx + x, gy + y) for x in range(gw // 2 - 50, gw // 2 + 50)
                         for y in range(gh // 2 - 12, gh // 2 + 12)]
                self.assertGreater(sum(near(p, frame, 6) for p in label), 20, "no label in the base colour")
                self.assertFalse([p for p in label if not near(p, frame, 6) and not near(p, (0, 0, 0), 2)
                                  and not self.between_black_and(p, frame)], "label pixels of another colour")
                app.close()

    @staticmethod
    def between_black_and(pixel, colour, tolerance=6):
        """Whether pixel is colour at some coverage over black (an antialiased edge)."""
        brightest = max(range(3), key=lambda i: colour[i])
        coverage = pixel[brightest] / colour[brightest]
        return all(abs(p - c * coverage) <= tolerance for p, c in zip(pixel, colour))

    def test_each_swatch_shows_its_colour_on_the_palette_face(self):
        app = self.launch()
        app.click_at(*app.header_button_centre("Settings"))
        app.wait_for_geometry(lambda g: g[2:] != WINDOW_SIZE, what="the settings panel to open")
        app.click_at(*app.panel_control_centre("Border Color"))

        # Beside the swatch's centre, clear of its number.
        def probes(text):
            x, y = app.panel_control_centre(text)
            return [(x - 22, y), (x + 22, y), (x, y + 22)]

        expected = {str(j + 1): swatch_on_panel(colour, DARK_PANEL) for j, colour in enumerate(PALETTE)}
        wait_for(lambda: near(self.display.screenshot(self.artefacts / "palette-probe.png").pixel(*probes("12")[0]),
                              expected["12"], 4), what="the palette face")
        shot = self.screenshot("palette")

        for text, colour in expected.items():
            for point in probes(text):
                with self.subTest(swatch=text, point=point):
                    self.assertTrue(near(shot.pixel(*point), colour, 4),
                                    f"swatch {text}: {shot.pixel(*point)}, expected {colour}")


if __name__ == "__main__":
    unittest.main()
