"""The work area under mutter (GNOME) as an X11 window and compositing manager, which keeps windows off panels and pushes them off a panel that appears, with a panel of the tests' own (see desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import WorkAreaChecks


class MutterWorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "mutter"


    def test_ghosts_parked_while_a_panel_appears_end_at_rest_where_their_rows_say(self):
        self.check_ghosts_parked_while_a_panel_appears()


if __name__ == "__main__":
    unittest.main()
