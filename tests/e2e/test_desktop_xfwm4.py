"""The work area under xfwm4 (Xfce), which keeps windows off panels: it puts a window asked onto one
beside it; with a panel of the tests' own (see desktop.py and desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import NewPanelChecks, WorkAreaChecks


class Xfwm4WorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "xfwm4"


class Xfwm4NewPanelTest(NewPanelChecks, DesktopTestCase):
    window_manager = "xfwm4"


if __name__ == "__main__":
    unittest.main()
