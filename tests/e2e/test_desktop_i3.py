"""The work area under i3, which publishes no work area and lists no dock among its clients (the
program reads the docks' struts from the top-level windows); with a panel of the tests' own (see
desktop.py and desktop_work_area.py)."""

import unittest

from desktop import I3_FLOAT_CALCULATOR, DesktopTestCase
from desktop_work_area import WorkAreaChecks


class I3WorkAreaTest(WorkAreaChecks, DesktopTestCase):
    window_manager = "i3"

    # How the window asks i3 to float is checked elsewhere; here the work area is.
    i3_rules = (I3_FLOAT_CALCULATOR,)


if __name__ == "__main__":
    unittest.main()
