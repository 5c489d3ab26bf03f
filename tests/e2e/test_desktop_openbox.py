"""The work area under openbox, which lets windows lie on panels when asked (it keeps only new windows off them), with a panel of the tests' own (see desktop_work_area.py)."""

import unittest

from desktop import DesktopTestCase
from desktop_work_area import WorkAreaChecks


class OpenboxWorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "openbox"



if __name__ == "__main__":
    unittest.main()
