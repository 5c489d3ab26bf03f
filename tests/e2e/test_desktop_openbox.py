"""The work area under openbox, which lets a window be placed on a panel when the program asks (it
keeps only new windows off it); with a panel of the tests' own (see desktop.py and
desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import WorkAreaChecks


class OpenboxWorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "openbox"


if __name__ == "__main__":
    unittest.main()
