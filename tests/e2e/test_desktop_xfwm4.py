"""The work area under xfwm4 (Xfce), which keeps windows off panels, refusing moves onto them, with a panel of the tests' own (see desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import WorkAreaChecks


class Xfwm4WorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "xfwm4"


    def test_ghosts_parked_while_a_panel_appears_end_at_rest_where_their_rows_say(self):
        self.check_ghosts_parked_while_a_panel_appears()


if __name__ == "__main__":
    unittest.main()
