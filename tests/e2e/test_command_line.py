"""The command line of the real program: --help, --version and an unknown
option answer without a display and never connect to one; --ghost-all, run
without a display, ghosts every running copy of the user and none started
afterwards, and says so on one line when it cannot write its file."""

import os
import re
import shutil
import subprocess
import time
import unittest
from pathlib import Path

from velmor_e2e import (APP_PATH, WINDOW_SIZE, AppTestCase, XvfbDisplay, global_ghost_path, read_json, wait_for)

SAVED_WINDOW = (750, 230) + WINDOW_SIZE

# As in the test of the Ctrl+Shift+G key: a correctness bound (each copy polls
# the global ghost file every 240 ms), not a speed measurement.
GLOBAL_GHOST_BOUND = 1.0


def project_version():
    text = (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(\s*\S+\s+VERSION\s+([0-9.]+)", text).group(1)


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*"))


def program_env(home, display=None):
    """The environment of a run of the program: this one with the given HOME,
    and with no DISPLAY unless one is given."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME")}
    env["HOME"] = str(home)
    if display:
        env["DISPLAY"] = display
    return env


def started_ghosting(app):
    if any(row.get("kind") == "ghost" for row in app.own_rows(app.occupancy_rows())):
        return True
    return app.geometry()[2:] != WINDOW_SIZE


class CommandLineTest(AppTestCase):
    def run_program(self, home, *arguments, display=None, privileged=True):
        """Runs the program to its end with the given HOME and no DISPLAY
        (unless one is given); returns the completed process. Unprivileged, a
        root test runs it without the capabilities that ignore file modes."""
        prefix = []
        if not privileged and os.geteuid() == 0:
            prefix = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
        return subprocess.run(prefix + [APP_PATH, *arguments], env=program_env(home, display), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=30)

    def test_options_answer_without_a_window_or_an_x_connection(self):
        cases = [
            (["--help"], 0, "stdout", "Usage: velmor-calculator [OPTION]"),
            (["-h"], 0, "stdout", "Usage: velmor-calculator [OPTION]"),
            (["--version"], 0, "stdout", f"velmor-calculator {project_version()}"),
            (["--bogus"], 2, "stderr", "velmor-calculator: unknown option '--bogus'; try 'velmor-calculator --help'"),
            (["--ghost-all", "--help=me"], 2, "stderr",
             "velmor-calculator: unknown option '--help=me'; try 'velmor-calculator --help'"),
        ]
        # Without a display, and with one that logs every client connecting to it.
        audit_log = self.artefacts / "xvfb-audit.log"
        audited = XvfbDisplay(audit_log, extra_args=("-audit", "2"))
        self.addCleanup(audited.stop)
        for display in (None, audited.name):
            for arguments, status, stream, first_line in cases:
                with self.subTest(arguments=arguments, display=display):
                    home = self.new_home()
                    result = self.run_program(home, *arguments, display=display)
                    self.assertEqual(result.returncode, status, result.stderr)
                    text, other = (result.stdout, result.stderr) if stream == "stdout" else (result.stderr, result.stdout)
                    self.assertEqual(text.splitlines()[0], first_line)
                    self.assertEqual(other, "")
                    if stream == "stderr":
                        self.assertEqual(text.count("\n"), 1, "one line")
                    # A copy that starts writes its settings file at once.
                    self.assertEqual(files_under(home), [], "nothing was started")
        # --ghost-all only writes its file, with a display or without.
        result = self.run_program(self.new_home(), "--ghost-all", display=audited.name)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertNotIn("connected", audit_log.read_text(), "the program connected to the X server")
        # The log does show a client that connects.
        audited.xdotool("getdisplaygeometry")
        wait_for(lambda: "connected" in audit_log.read_text(), what="the audit log to show xdotool")

    def test_ghost_all_ghosts_every_running_copy_and_no_copy_started_afterwards(self):
        home = self.new_home()
        self.write_settings(home, SAVED_WINDOW)
        self.display.xdotool("mousemove", "--sync", 1900, 1060)
        apps = [self.launch(home) for _ in range(3)]
        # Each opened beside the others; the user stacks them on the saved place.
        for app in apps[1:]:
            app.move_onto(SAVED_WINDOW)
        time.sleep(0.5)
        for app in apps:
            self.assertEqual(app.geometry(), SAVED_WINDOW)

        issued = time.monotonic()
        command = subprocess.Popen([APP_PATH, "--ghost-all"], env=program_env(home), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        started = {}
        deadline = issued + GLOBAL_GHOST_BOUND
        while len(started) < len(apps) and time.monotonic() <= deadline:
            for i, app in enumerate(apps):
                if i not in started and started_ghosting(app):
                    started[i] = round(time.monotonic() - issued, 3)
        out, err = command.communicate(timeout=30)
        print(f"seconds from the command's start to the start of ghosting, per copy: {started}")
        self.assertEqual((command.returncode, out, err), (0, "", ""))
        self.assertEqual(sorted(started), [0, 1, 2],
                         f"within {GLOBAL_GHOST_BOUND} s of the command only the copies {sorted(started)} started ghosting")
        stamp = read_json(global_ghost_path(home))
        self.assertEqual(list(stamp), ["command", "issuedAt"])
        self.assertEqual(stamp["command"], "ghost-all")
        self.assertAlmostEqual(stamp["issuedAt"], time.time(), delta=30)
        for app in apps:
            app.wait_for_ghost()

        later = self.launch(home)
        window = later.geometry()
        self.assertEqual(window[2:], WINDOW_SIZE)
        time.sleep(1.5)  # several polls of the global ghost file
        self.screenshot("three-ghosts-and-a-later-window")
        self.assertEqual(later.geometry(), window)
        self.assertEqual([r["kind"] for r in later.own_rows(later.visible_rows())], ["visible"])

    def test_ghost_all_with_an_unwritable_config_folder_fails_with_one_line(self):
        if os.geteuid() == 0 and shutil.which("setpriv") is None:
            self.skipTest("as root, file modes bind only without the capabilities setpriv drops")
        home = Path(self.new_home())
        config = home / ".config"
        config.mkdir(mode=0o555)
        self.addCleanup(config.chmod, 0o755)

        result = self.run_program(home, "--ghost-all", privileged=False)

        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertRegex(result.stderr, r"\Avelmor-calculator: --ghost-all: cannot write " +
                         re.escape(str(config / "VELMOR" / "Core" / "global-ghost.json")) + r"(: .*)?\n\Z")
        self.assertEqual(files_under(home), [".config"])


if __name__ == "__main__":
    unittest.main()
