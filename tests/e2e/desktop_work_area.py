"""Checks of the work area under a real window manager with a panel, shared by
the test modules of each window manager (test_desktop_<name>.py): a class
there mixes WorkAreaChecks (and, for a window manager that keeps windows off
panels, NewPanelChecks) into a DesktopTestCase that names the window manager.
"""

import os
import subprocess
import time

from desktop import rects_intersect, rect_inside
from velmor_e2e import APP_PATH, GHOST_GAP, GHOST_SIZE, WINDOW_SIZE, rect_separation, row_rect, wait_for

COPIES = 6

# How soon the ghosts must have left a panel that moved onto them, from the
# moment the window manager published the new work area.
LEAVE_PANEL_BOUND = 1.0


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class WorkAreaHelpers:
    """Starting the copies and checking their ghosts, for a DesktopTestCase."""

    def launch_copies(self, home, area):
        """Starts the copies one after another; each opens wholly inside the work area."""
        apps = []
        for _ in range(COPIES):
            app = self.launch(home)
            window = app.consistent_geometry()
            self.assertEqual(window[2:], WINDOW_SIZE)
            self.assertTrue(rect_inside(window, area), f"window {window} opened outside the work area {area}")
            apps.append(app)
        return apps

    def ghost_all(self, home):
        subprocess.run([APP_PATH, "--ghost-all"], env=dict(self.display.env, HOME=str(home)), check=True,
                       timeout=30, capture_output=True)

    def ghost_problems(self, apps, area, window=None):
        """What is wrong with the copies' ghosts: a ghost not of ghost size,
        outside the work area, not where its row says, or within the gap of
        another ghost. With a revealed window among them the ghosts may have
        to make do with less than the gap (a 420 px window in the middle of
        the screen leaves room for fewer ghosts), but none lies on another or
        on the window."""
        problems = []
        ghosts = {}
        for app in apps:
            if window is not None and app is window[0]:
                continue
            g = app.consistent_geometry()
            ghosts[app.pid] = g
            if g[2:] != GHOST_SIZE:
                problems.append(f"pid {app.pid} is {g}, not a ghost")
            elif not rect_inside(g, area):
                problems.append(f"ghost {g} lies outside the work area {area}")
            rows = [(r["kind"], row_rect(r)) for r in app.own_rows(app.occupancy_rows())]
            if rows != [("ghost", g)]:
                problems.append(f"ghost {g} has the rows {rows}")
        rects = list(ghosts.values())
        gap = GHOST_GAP if window is None else 0
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                if rect_separation(a, b) < gap:
                    problems.append(f"ghosts {a} and {b} are closer than {gap} px")
            if window is not None and rect_separation(a, window[1]) < 0:
                problems.append(f"ghost {a} lies on the window {window[1]}")
        return problems

    def wait_for_ghost_layout(self, apps, area, window=None, timeout=10.0, what="the ghosts to settle"):
        last = [None]

        def probe():
            last[0] = self.ghost_problems(apps, area, window)
            return not last[0]

        try:
            wait_for(probe, timeout, interval=0.1, what=what)
        except AssertionError as error:
            rows = [(r.get("pid"), r["kind"], row_rect(r)) for r in apps[0].occupancy_rows()]
            raise AssertionError(f"{error}: {last[0]}; the occupancy rows: {rows}") from None

    def assert_labelled_ghosts(self, apps, name):
        """Each ghost shows its "Calculator" label (light blue text across its
        middle); a copy stuck on its way shows only its frame."""
        shot = self.screenshot(name)
        for app in apps:
            gx, gy, gw, gh = app.geometry()
            band = [shot.pixel(gx + x, gy + y) for x in range(gw // 2 - 40, gw // 2 + 40)
                    for y in range(gh // 2 - 8, gh // 2 + 8)]
            label = [p for p in band if p[2] > 150 and p[2] > p[0] + 60]
            self.assertGreater(len(label), 20, f"the ghost of pid {app.pid} at {(gx, gy, gw, gh)} shows no label")

    def assert_at_rest(self, apps, seconds=2.0):
        """No copy moves any more, and each uses what a resting ghost uses."""
        before = {app.pid: (app.geometry(), cpu_seconds(app.pid)) for app in apps}
        time.sleep(seconds)
        usage = {}
        for app in apps:
            geometry, cpu = before[app.pid]
            self.assertEqual(app.geometry(), geometry, f"pid {app.pid} still moves")
            usage[app.pid] = round(100 * (cpu_seconds(app.pid) - cpu) / seconds, 1)
        print(f"{self.window_manager}: CPU % of each resting ghost over {seconds} s: {usage}")
        # A copy that keeps gliding repaints and moves at 60 Hz, several
        # times this; a resting ghost uses about a tenth of it.
        for pid, percent in usage.items():
            self.assertLess(percent, 3.0, f"pid {pid} is not at rest")

    def edge_onto_a_ghost(self, ghosts):
        """The edge and thickness (at least 32 px) of a panel that covers part
        of a ghost and leaves room for the window."""
        width, height = self.screen
        candidates = [("top", max(32, min(g[1] for g in ghosts) + 24)),
                      ("left", max(32, min(g[0] for g in ghosts) + 24)),
                      ("right", max(32, width - max(g[0] + g[2] for g in ghosts) + 24))]
        room = {"top": height - WINDOW_SIZE[1], "left": width - WINDOW_SIZE[0], "right": width - WINDOW_SIZE[0]}
        return min(((edge, t) for edge, t in candidates if t <= room[edge]), key=lambda c: c[1])


class WorkAreaChecks(WorkAreaHelpers):
    def test_copies_keep_to_the_work_area_and_leave_a_panel_that_moves_onto_them(self):
        # A panel along the bottom that leaves 680 px, as a 40 px panel on a
        # 720 px tall screen does: the 620 px tall window, at its default
        # place 100 px from the top, would reach into it.
        panel = self.start_panel("bottom", self.screen[1] - 680)
        area = panel.work_area(self.screen)
        self.display.xdotool("mousemove", "--sync", self.screen[0] // 2, self.screen[1] - 20)  # on the panel
        home = self.new_home()

        # First placement: the window opens moved up off the panel.
        apps = self.launch_copies(home, area)
        self.assertEqual(apps[0].geometry(), (100, 60) + WINDOW_SIZE)

        self.ghost_all(home)
        for app in apps:
            app.wait_for_ghost()
        self.wait_for_ghost_layout(apps, area)
        self.assert_labelled_ghosts(apps, f"{self.window_manager}-ghosts")

        # The panel moves onto the ghost nearest to an edge (a panel along the
        # bottom edge stays where it is), leaving room for the window.
        old = [app.consistent_geometry() for app in apps]
        published = self.move_panel(panel, *self.edge_onto_a_ghost(old))
        strip, area = panel.rect(self.screen), panel.work_area(self.screen)
        wait_for(lambda: not any(rects_intersect(app.consistent_geometry(), strip) for app in apps),
                 interval=0.02, what="the ghosts to leave the panel")
        left = round(time.monotonic() - published, 3)
        print(f"{self.window_manager}: seconds until every ghost had left the panel: {left}")
        self.assertLessEqual(left, LEAVE_PANEL_BOUND)
        self.wait_for_ghost_layout(apps, area)
        self.assert_labelled_ghosts(apps, f"{self.window_manager}-panel-moved")

        # Each copy in turn opens inside the work area, the others' ghosts
        # make room beside it, and it ghosts again.
        px, py, pw, ph = panel.rect(self.screen)
        parking = (px + pw // 2, py + ph // 2)
        for app in apps:
            ghost = app.consistent_geometry()
            app.hover((ghost[0] + ghost[2] // 2, ghost[1] + ghost[3] // 2))
            app.wait_for_full_window()
            window = app.consistent_geometry()
            self.assertTrue(rect_inside(window, area), f"pid {app.pid} opened at {window}, outside {area}")
            self.wait_for_ghost_layout(apps, area, window=(app, window),
                                       what=f"the other ghosts to make room for the window {window}")
            app.move_pointer(*parking)
            app.wait_for_ghost()
            self.wait_for_ghost_layout(apps, area)



class NewPanelChecks(WorkAreaHelpers):
    """For a window manager that keeps windows off panels. On a small screen
    six ghosts take the top edge too."""

    screen_size = "1280x720x24"

    def test_ghosts_parked_while_a_panel_appears_end_at_rest_where_their_rows_say(self):
        """A panel appears along the top while the copies glide to their
        ghosts' places, some of them at the top edge: the window manager
        keeps the ghosts off it, wherever the program asked them to be. Every
        copy ends as a labelled ghost at the place its row says, none within
        the gap of another, and at rest."""
        self.display.xdotool("mousemove", "--sync", self.screen[0] // 2, 10)
        home = self.new_home()
        apps = self.launch_copies(home, (0, 0) + self.screen)

        self.ghost_all(home)
        time.sleep(0.15)
        panel = self.start_panel("top", 32)
        area = panel.work_area(self.screen)

        for app in apps:
            app.wait_for_ghost()
        self.wait_for_ghost_layout(apps, area)
        ghosts = [app.geometry() for app in apps]
        print(f"{self.window_manager}: ghosts after the panel appeared: {ghosts}")
        self.assertTrue(any(g[1] == area[1] for g in ghosts), "no ghost was at the top edge")
        self.assert_labelled_ghosts(apps, f"{self.window_manager}-parked-under-a-new-panel")
        self.assert_at_rest(apps)
        self.wait_for_ghost_layout(apps, area)
