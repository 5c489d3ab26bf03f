"""The work area under mutter (GNOME), as an X11 window and compositing manager: it keeps windows off
panels and pushes them off a panel that appears; with a panel of the tests' own (see desktop.py and
desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import NewPanelChecks, WorkAreaChecks


class MutterWorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "mutter"


class MutterNewPanelTest(NewPanelChecks, DesktopTestCase):
    window_manager = "mutter"


if __name__ == "__main__":
    unittest.main()
