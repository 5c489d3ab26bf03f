"""Desktops for the end-to-end tests beyond a bare X server.

A WindowManager runs one real window manager on the test's Xvfb; a KeySink is
a window of another client (xev) that records the keys it gets, as a terminal
would. Everything here is ended by the test that started it.
"""

import os
import re
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from velmor_e2e import DEFAULT_TIMEOUT, wait_for

I3_CONFIG = """# i3 config file (v4)
font pango:DejaVu Sans Mono 8
focus_follows_mouse no
"""


def root_property(display, name):
    """The value of a property of the root window as xprop prints it after
    the "=" or "#" (a window as "0x..."), or None when it is not set."""
    text = display.run("xprop", "-root", name, check=False)
    match = re.search(r"[=#]\s*(.*)$", text.strip())
    return match.group(1).strip() if match else None


def window_property(display, window, name):
    text = display.run("xprop", "-id", str(window), name, check=False)
    match = re.search(r"=\s*(.*)$", text.strip(), re.S)
    return match.group(1).strip() if match else None


def active_window(display):
    """The window the window manager says has the focus (decimal id), or None."""
    value = root_property(display, "_NET_ACTIVE_WINDOW")
    if not value or not value.startswith("0x"):
        return None
    number = int(value.split(",")[0], 16)
    return str(number) if number else None


def stop_process_group(process, timeout=DEFAULT_TIMEOUT):
    """Ends a process started in a session of its own, and all it started."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(timeout)


class WindowManager:
    """One window manager on the test's X server, up once it has announced
    itself on the root window (_NET_SUPPORTING_WM_CHECK)."""

    def __init__(self, display, name, artefacts):
        self.display = display
        self.name = name
        self._folder = Path(tempfile.mkdtemp(prefix=f"velmor-{name}-"))
        self._folder.chmod(0o700)
        env = dict(display.env, XDG_RUNTIME_DIR=str(self._folder))
        command = self._command(name)
        self._log = open(Path(artefacts) / f"{name}.log", "wb")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        try:
            wait_for(self._announced, 30, interval=0.1, what=f"{name} to manage the screen")
        except BaseException:
            self.stop()
            raise

    def _command(self, name):
        if name == "openbox":
            return ["openbox", "--sm-disable"]
        if name == "xfwm4":
            return ["dbus-run-session", "--", "xfwm4", "--replace", "--compositor=off", "--sm-client-disable"]
        if name == "mutter":
            return ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"]
        if name == "i3":
            config = self._folder / "i3.config"
            config.write_text(I3_CONFIG, encoding="utf-8")
            return ["i3", "-c", str(config)]
        raise ValueError(f"no window manager called {name}")

    def _announced(self):
        if self.process.poll() is not None:
            raise AssertionError(f"{self.name} exited with code {self.process.returncode}")
        value = root_property(self.display, "_NET_SUPPORTING_WM_CHECK")
        return value is not None and value.startswith("0x")

    def stop(self):
        stop_process_group(self.process)
        self._log.close()
        subprocess.run(["rm", "-rf", str(self._folder)], check=False)


class KeySink:
    """A window of another client, standing for the terminal the user types
    in: xev, whose report of every key press is read back."""

    def __init__(self, display, artefacts, geometry="500x300+1100+600"):
        self.display = display
        self._output = open(Path(artefacts) / "keysink.log", "w+b")
        self.process = subprocess.Popen(
            ["stdbuf", "-oL", "xev", "-geometry", geometry, "-event", "keyboard", "-name", "keysink"],
            env=display.env, stdin=subprocess.DEVNULL, stdout=self._output, stderr=subprocess.STDOUT,
            start_new_session=True)
        self.window = wait_for(self._window_id, what="the key sink's window")
        width, height, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", geometry).groups())
        self.centre = (x + width // 2, y + height // 2)

    def _window_id(self):
        self._output.flush()
        match = re.search(rb"Outer window is (0x[0-9a-f]+)", Path(self._output.name).read_bytes())
        return str(int(match.group(1), 16)) if match else None

    def keys(self):
        """The keysym names of the key presses it got, in order."""
        text = Path(self._output.name).read_text(errors="replace")
        return re.findall(r"KeyPress event.*?keysym 0x[0-9a-f]+, (\w+)\)", text, re.S)

    def wait_for_keys(self, expected, timeout=DEFAULT_TIMEOUT):
        last = [None]

        def probe():
            last[0] = self.keys()
            return last[0] == expected

        try:
            wait_for(probe, timeout, what=f"the key sink to have got {expected}")
        except AssertionError as error:
            raise AssertionError(f"{error}; it got {last[0]}") from None

    def stop(self):
        stop_process_group(self.process)
        self._output.close()


def wait_until_active(display, window, timeout=DEFAULT_TIMEOUT):
    """Waits until the window manager reports the window (decimal id) active."""
    last = [None]

    def probe():
        last[0] = active_window(display)
        return last[0] == str(window)

    try:
        wait_for(probe, timeout, interval=0.1, what=f"window {window} to be active")
    except AssertionError as error:
        raise AssertionError(f"{error}; the active window is {last[0]}") from None


def settle(seconds=0.3):
    time.sleep(seconds)
