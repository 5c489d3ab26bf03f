"""The real program against hostile files and a missing display: with any of
them in place of each of its files it opens its window, leaves the files alone
until it saves (a regular file it cannot read stays as it is while nothing
changes) and quits cleanly; without an X display it says so and exits."""

import contextlib
import os
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from velmor_e2e import APP_PATH, AppTestCase

# Every file the program reads, under the application-data folder, with a text
# that the program would take something from if it read it.
FILES = {
    "settings": ("Core/org.velmor.calculator.json", b'{"settings": {"ghostScale": 0.3, "pinned": true}}'),
    "preferences": ("Calculator/org.velmor.calculator.json", b'{"previousDisplay": true, "lastDisplay": "7"}'),
    "ghost occupancy": ("GhostLayout/occupancy.json",
                        b'[{"owner": "other", "x": 0, "y": 0, "width": 400, "height": 400, "pid": 1}]'),
    "visible occupancy": ("GhostLayout/visible-occupancy-v2.json",
                          b'[{"owner": "other", "x": 0, "y": 0, "width": 400, "height": 400, "pid": 1}]'),
    "global ghost": ("Core/global-ghost.json", b'{"command": "ghost-all", "issuedAt": 1e12}'),
}

ONE_MIB = 1 << 20

# The hostile things that are regular files, whose text could hold what the
# user wrote.
UNREADABLE_FILES = ("deep nesting", "oversized", "invalid UTF-8")


def put_directory(path, usable):
    # Not empty, so a save cannot replace it either.
    path.mkdir()
    (path / "inside").write_bytes(usable)


HOSTILE = {
    "deep nesting": lambda path, usable: path.write_bytes(b"[" * 200_000),
    "oversized": lambda path, usable: path.write_bytes(usable + b" " * ONE_MIB),
    "named pipe": lambda path, usable: os.mkfifo(path),
    "directory": put_directory,
    "dangling link": lambda path, usable: os.symlink("missing.json", path),
    "invalid UTF-8": lambda path, usable: path.write_bytes(usable.replace(b'"', b'"\xff', 1)),
}


def snapshot(path):
    """What stands at the path: its kind and, for a file, its bytes."""
    if path.is_symlink():
        return ("link", os.readlink(path))
    if path.is_dir():
        return ("directory", sorted(p.name for p in path.iterdir()))
    if path.is_fifo():
        return ("pipe",)
    return ("file", path.read_bytes())


class HostileFilesTest(AppTestCase):
    def test_opens_and_quits_cleanly_with_hostile_things_in_place_of_every_file(self):
        for hostility, put in HOSTILE.items():
            with self.subTest(hostility):
                home = Path(self.new_home())
                config = home / ".config" / "VELMOR"
                paths = {name: config / relative for name, (relative, _) in FILES.items()}
                for name, (_, usable) in FILES.items():
                    paths[name].parent.mkdir(parents=True, exist_ok=True)
                    put(paths[name], usable)
                preferences_before = snapshot(paths["preferences"])
                settings_before = snapshot(paths["settings"])

                app = self.launch(home)

                # The preferences are saved only on a key or at exit: until
                # then the user's file stays as it was.
                self.assertEqual(snapshot(paths["preferences"]), preferences_before)
                app.signal(signal.SIGTERM)
                self.assertEqual(app.wait_exit(), 0)
                self.assertEqual(app.leftovers_after_exit(), [])

                leftovers = [str(p.relative_to(config)) for p in config.rglob("*.tmp*")]
                self.assertEqual(leftovers, [], "temporary files left behind")
                if hostility == "directory":
                    for name, path in paths.items():
                        self.assertTrue((path / "inside").is_file(), name)
                elif hostility in UNREADABLE_FILES:
                    # A regular file that could not be read may hold the
                    # user's values: a copy that changed nothing leaves it.
                    self.assertEqual(snapshot(paths["preferences"]), preferences_before)
                    self.assertEqual(snapshot(paths["settings"]), settings_before)
                else:
                    # Nothing of the hostile file was read: the display saved
                    # at exit is the default one, not the file's "7".
                    self.assertEqual(app.preferences(), {"version": 1, "previousDisplay": True,
                                                         "lastDisplay": "0"})


@contextlib.contextmanager
def reserved_display_number():
    """A display number with no X server, held for the block: its lock file is
    created as an X server creates it (exclusively, holding this process's
    pid), so no server started meanwhile by another test takes the number."""
    try:
        listening = Path("/proc/net/unix").read_text()
    except OSError:
        listening = ""
    for number in range(917, 1917):
        if Path(f"/tmp/.X11-unix/X{number}").exists() or f"/tmp/.X11-unix/X{number}\n" in listening:
            continue
        lock = Path(f"/tmp/.X{number}-lock")
        try:
            descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        try:
            os.write(descriptor, b"%10d\n" % os.getpid())
            os.close(descriptor)
            yield number
        finally:
            lock.unlink(missing_ok=True)
        return
    raise RuntimeError("no free display number")


class NoDisplayTest(unittest.TestCase):
    def run_without_display(self, display):
        home = tempfile.mkdtemp(prefix="velmor-home-")
        self.addCleanup(subprocess.run, ["rm", "-rf", home])
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "XDG_CONFIG_HOME")}
        env["HOME"] = home
        if display is not None:
            env["DISPLAY"] = display

        started = time.monotonic()
        result = subprocess.run([APP_PATH], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                timeout=30)
        elapsed = time.monotonic() - started

        self.assertFalse((Path(home) / ".config").exists(), "files written without a display")
        return result, elapsed

    def test_display_without_a_server_gives_one_line_and_exit_code_one(self):
        with reserved_display_number() as number:
            display = f":{number}"
            result, elapsed = self.run_without_display(display)

        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(), f"velmor-calculator: cannot open X display '{display}'\n")
        self.assertEqual(result.stdout, b"")
        self.assertLess(elapsed, 1.0)

    def test_no_display_at_all_names_the_empty_display(self):
        for display in (None, ""):
            with self.subTest(DISPLAY=display):
                result, elapsed = self.run_without_display(display)

                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr.decode(), "velmor-calculator: cannot open X display ''\n")
                self.assertLess(elapsed, 1.0)


if __name__ == "__main__":
    unittest.main()
