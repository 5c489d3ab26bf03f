"""Many copies of the real program on one screen under openbox: more ghosts
than there is room for come to rest instead of gliding from place to place,
and copies started all at once each get their real size, with size hints that
say so, however busy the machine is while they start.

The windows of every copy are read in one request (xwininfo -tree), so a whole
crowd is sampled several times a second."""

import re
import signal
import subprocess
import time
import unittest

from desktop import DesktopTestCase
from velmor_e2e import APP_PATH, GHOST_SIZE, WINDOW_SIZE, App, wait_for

SCREEN = (0, 0, 1920, 1080)

# At the default ghost scale about 24 ghosts fit on 1920 x 1080 with their gap.
CROWDS = (32, 40)

# How soon after the global ghost command the crowd must be at rest, and for
# how long it must then stay so.
REST_WITHIN = 10.0
REST_FOR = 20.0

# What xwininfo -tree prints for a window: its id, then "WxH+x+y  +absX+absY".
TREE_LINE = re.compile(r"^\s*(0x[0-9a-f]+) .*?(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$")


def inside_screen(rect):
    x, y, w, h = rect
    return x >= SCREEN[0] and y >= SCREEN[1] and x + w <= SCREEN[2] and y + h <= SCREEN[3]


class Crowd:
    """Copies of the program sharing one HOME on one display."""

    def __init__(self, test, home):
        self.test = test
        self.home = home
        self.apps = []

    def start(self, count):
        """Starts count copies at once and waits for every window."""
        started = []
        for _ in range(count):
            app = App(self.test.display, self.home, self.test.artefacts, f"app-{len(self.apps) + 1}")
            self.test.addCleanup(app.close)
            self.apps.append(app)
            started.append(app)
        for app in started:
            app.wait_for_window(timeout=60)
        return started

    def geometries(self):
        """{window id: (x, y, width, height)} of every copy's window, read at once."""
        wanted = {int(app.window): app for app in self.apps}
        found = {}
        for line in self._tree().splitlines():
            match = TREE_LINE.match(line)
            if match and int(match.group(1), 16) in wanted:
                w, h, x, y = (int(match.group(i)) for i in (2, 3, 4, 5))
                found[int(match.group(1), 16)] = (x, y, w, h)
        return found

    def _tree(self):
        # A window of another client that goes away while the tree is read
        # fails the whole reading: read again.
        for _ in range(10):
            result = subprocess.run(["xwininfo", "-root", "-tree"], env=self.test.display.env, capture_output=True,
                                    text=True, timeout=60)
            if result.returncode == 0:
                return result.stdout
        raise AssertionError(f"xwininfo could not read the window tree: {result.stderr.strip()}")

    def ghost_all(self):
        subprocess.run([APP_PATH, "--ghost-all"], env=dict(self.test.display.env, HOME=self.home), check=True,
                       capture_output=True, timeout=30)

    def quit_all(self):
        """Asks every copy to quit at once, as a logout does."""
        for app in self.apps:
            if app.running():
                app.signal(signal.SIGTERM)
        for app in self.apps:
            app.wait_exit(timeout=30)


class CrowdTest(DesktopTestCase):
    window_manager = "openbox"

    # Each copy holds about eight connections to the X server: forty copies take
    # more than the 256 clients an X server accepts by default.
    display_args = ("-maxclients", "1024")

    def sample_until_rest(self, crowd, what):
        """Samples the crowd for REST_WITHIN + REST_FOR seconds; checks that it
        is all ghosts at rest within REST_WITHIN and stays so, that no window
        opened and none left the screen. Returns the ghosts."""
        start = time.monotonic()
        samples = []
        opened = []
        all_ghosts = False
        while time.monotonic() - start < REST_WITHIN + REST_FOR:
            samples.append((time.monotonic() - start, crowd.geometries()))
            # Once every copy has left the visible file, none may come back.
            rows = crowd.apps[0].visible_rows()
            all_ghosts = all_ghosts or not rows
            if all_ghosts:
                opened += [(round(samples[-1][0], 1), row["pid"]) for row in rows]
            time.sleep(0.2)
        self.assertTrue(all_ghosts, f"{what}: copies stayed open, rows {[(r['pid'], r['kind']) for r in rows]}")

        last_move = 0.0
        moved_late = set()
        for (_, before), (when, after) in zip(samples, samples[1:]):
            changed = {w for w in after if before.get(w) != after[w]}
            if changed:
                last_move = when
                if when > REST_WITHIN:
                    moved_late |= changed
        print(f"{what}: {len(crowd.apps)} copies, last move {last_move:.1f} s after the command, "
              f"{len(samples)} samples")

        # No ghost opened, and none rested off the screen (a window manager
        # that moves a window before it resizes it shows it for a moment at
        # its new place with its old size).
        self.assertEqual(opened, [], f"{what}: copies opened (seconds, pid)")
        for (_, before), (when, geometries) in zip(samples, samples[1:]):
            self.assertEqual(len(geometries), len(crowd.apps), f"{what}: a window is missing at {when:.1f} s")
            for window, rect in geometries.items():
                if before.get(window) == rect:
                    self.assertTrue(inside_screen(rect), f"{what}: window {window} at {rect} is off the screen")
                if when > REST_WITHIN:
                    self.assertEqual(rect[2:], GHOST_SIZE, f"{what}: window {window} is {rect} at {when:.1f} s")
        self.assertFalse(moved_late, f"{what}: {len(moved_late)} windows still moved after {REST_WITHIN:.0f} s "
                                     f"(last move at {last_move:.1f} s):\n" + self.paths(samples, moved_late))
        return samples[-1][1]

    @staticmethod
    def paths(samples, windows):
        """Where each of the windows was, sample by sample, whenever it changed."""
        lines = []
        for window in sorted(windows):
            steps, last = [], None
            for when, geometries in samples:
                if geometries.get(window) != last:
                    last = geometries.get(window)
                    steps.append(f"{when:.1f} s {last}")
            lines.append(f"  window {window}: " + ", ".join(steps))
        return "\n".join(lines)

    def test_more_ghosts_than_room_come_to_rest_and_stay(self):
        crowd = Crowd(self, self.new_home())
        crowd.start(8)
        crowd.start(CROWDS[0] - 8)

        # The pointer rests on the screen, over the stack of windows: no ghost
        # that glides under it or appears there may open.
        self.display.xdotool("mousemove", 300, 420)
        crowd.ghost_all()
        self.sample_until_rest(crowd, f"{CROWDS[0]} copies")

        # More copies arrive as windows over the resting ghosts, and ghost.
        crowd.start(CROWDS[1] - CROWDS[0])
        crowd.ghost_all()
        self.sample_until_rest(crowd, f"{CROWDS[1]} copies")

        # Many copies quit at once: every one ends and takes its rows along.
        crowd.quit_all()
        for app in crowd.apps:
            self.assertEqual(app.process.returncode, 0, f"pid {app.pid} quit with {app.process.returncode}")
        self.assertEqual(crowd.apps[0].occupancy_rows(), [])
        self.assertEqual(crowd.apps[0].visible_rows(), [])


    def size_hints(self, window):
        """(minimum, maximum) sizes in the window's WM_NORMAL_HINTS."""
        text = self.display.run("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        found = {kind: tuple(int(v) for v in re.search(rf"program specified {kind} size: (\d+) by (\d+)",
                                                         text).groups())
                 for kind in ("minimum", "maximum")}
        return found["minimum"], found["maximum"]

    def test_copies_started_at_once_each_get_their_real_size(self):
        for storm in range(2):
            home = self.new_home()
            crowd = Crowd(self, home)
            crowd.start(CROWDS[1])

            # Once every copy has settled (a copy opened over another makes it
            # step aside into its ghost, and the window manager works through
            # the storm's moves), what the X server shows, what the size hints
            # say and what each copy recorded agree on the real size.
            def settled():
                geometries = crowd.geometries()
                rows = {row["pid"]: row for row in crowd.apps[0].occupancy_rows()}
                agree = all(app.pid in rows and int(app.window) in geometries
                            and (rows[app.pid]["width"], rows[app.pid]["height"]) == geometries[int(app.window)][2:]
                            for app in crowd.apps)
                return (geometries, rows) if agree else None

            try:
                geometries, rows = wait_for(settled, 30, interval=0.5, what="the copies' rows and windows to agree")
            except AssertionError:
                geometries = crowd.geometries()
                rows = {row["pid"]: row for row in crowd.apps[0].occupancy_rows()}
            for app in crowd.apps:
                rect = geometries[int(app.window)]
                what = f"storm {storm + 1}, pid {app.pid}"
                self.assertIn(rect[2:], (WINDOW_SIZE, GHOST_SIZE), f"{what}: window {rect}")
                self.assertEqual(self.size_hints(app.window), (rect[2:], rect[2:]), what)
                self.assertEqual((rows[app.pid]["width"], rows[app.pid]["height"]), rect[2:], what)
            saved = crowd.apps[0].settings()["visible"]["bounds"]
            self.assertEqual((saved["width"], saved["height"]), WINDOW_SIZE)
            crowd.quit_all()


if __name__ == "__main__":
    unittest.main()
