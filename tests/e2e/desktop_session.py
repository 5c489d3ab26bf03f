"""Desktops for the end-to-end tests beyond a bare X server.

A WindowManager runs one real window manager on the test's Xvfb; a KeySink is
a window of another client (xev) that records the keys it gets, as a terminal
would. A SwaySession is a Wayland desktop: sway without a screen (headless),
its Xwayland for the calculator, a native Wayland terminal (foot) and a VNC
server (wayvnc) through which an RfbClient of the test's own moves the one
pointer sway knows and reads the screen. sway refuses to run as root, so the
session and every client on it run as the unprivileged user "nobody".
Everything here is ended by the test that started it.
"""

import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
from pathlib import Path

from velmor_e2e import APP_PATH, DEFAULT_TIMEOUT, App, Screenshot, wait_for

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
        # A window manager announces itself before it has finished setting up
        # (mutter's compositor): a window mapped in that moment may stay unshown.
        time.sleep(1.0)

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


# ---- a Wayland desktop ---------------------------------------------------------

UNPRIVILEGED = ("nobody", "nogroup")

SWAY_CONFIG = """xwayland enable
output HEADLESS-1 resolution {width}x{height} position 0 0
focus_follows_mouse no
exec sh -c 'echo "$DISPLAY" > {runtime}/x-display.tmp && mv {runtime}/x-display.tmp {runtime}/x-display'
"""


def as_user(args):
    user, group = UNPRIVILEGED
    return ["setpriv", f"--reuid={user}", f"--regid={group}", "--clear-groups", *map(str, args)]


def user_folder(prefix, mode=0o700):
    """A new folder that belongs to the unprivileged user."""
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    shutil.chown(folder, *UNPRIVILEGED)
    folder.chmod(mode)
    return folder


class RfbClient:
    """The few messages of the remote framebuffer protocol (RFB 3.8, no
    authentication) that move the pointer and read the screen."""

    def __init__(self, path):
        self._socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._socket.settimeout(30)
        try:
            self._socket.connect(str(path))
        except OSError:
            self._socket.close()
            raise
        if not self._read(12).startswith(b"RFB 003."):
            raise AssertionError("not an RFB server")
        self._socket.sendall(b"RFB 003.008\n")
        types = self._read(self._read(1)[0])
        if 1 not in types:
            raise AssertionError(f"the VNC server wants authentication ({list(types)})")
        self._socket.sendall(b"\x01")
        if struct.unpack(">I", self._read(4))[0] != 0:
            raise AssertionError("the VNC server refused the connection")
        self._socket.sendall(b"\x01")  # shared
        self.width, self.height = struct.unpack(">HH", self._read(4))
        self._read(16)
        self._read(struct.unpack(">I", self._read(4))[0])
        # 32 bits a pixel, little-endian, red in bits 16-23: B, G, R, X bytes.
        self._socket.sendall(struct.pack(">B3xBBBBHHHBBB3x", 0, 32, 24, 0, 1, 255, 255, 255, 16, 8, 0))
        self._socket.sendall(struct.pack(">BxHi", 2, 1, 0))  # raw encoding only
        self.position = None

    def _read(self, count):
        data = b""
        while len(data) < count:
            chunk = self._socket.recv(count - len(data))
            if not chunk:
                raise EOFError("the VNC server closed the connection")
            data += chunk
        return data

    def move(self, x, y):
        self._socket.sendall(struct.pack(">BBHH", 5, 0, x, y))
        self.position = (x, y)

    def glide(self, x, y, steps=6, pause=0.03):
        """Moves the pointer to (x, y) in steps, as a hand would."""
        start = self.position or (x, y)
        for i in range(1, steps + 1):
            self.move(start[0] + (x - start[0]) * i // steps, start[1] + (y - start[1]) * i // steps)
            time.sleep(pause)

    def screenshot(self, path):
        """The whole screen as a PNG at path (through ImageMagick)."""
        self._socket.sendall(struct.pack(">BBHHHH", 3, 0, 0, 0, self.width, self.height))
        while True:
            kind = self._read(1)[0]
            if kind == 0:
                break
            if kind == 2:  # bell
                continue
            if kind == 3:  # cut text
                self._read(3)
                self._read(struct.unpack(">I", self._read(4))[0])
                continue
            raise AssertionError(f"unexpected VNC message {kind}")
        self._read(1)
        pixels = bytearray(self.width * self.height * 3)
        for _ in range(struct.unpack(">H", self._read(2))[0]):
            x, y, w, h, encoding = struct.unpack(">HHHHi", self._read(12))
            if encoding != 0:
                raise AssertionError(f"unexpected VNC encoding {encoding}")
            data = self._read(w * h * 4)
            for row in range(h):
                line = data[row * w * 4:(row + 1) * w * 4]
                offset = ((y + row) * self.width + x) * 3
                pixels[offset:offset + w * 3:3] = line[2::4]
                pixels[offset + 1:offset + w * 3:3] = line[1::4]
                pixels[offset + 2:offset + w * 3:3] = line[0::4]
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", str(path)], input=header + bytes(pixels), check=True, timeout=60)
        return Screenshot(path)

    def close(self):
        self._socket.close()


class SwaySession:
    """sway without a screen, with Xwayland, a foot terminal filling the
    workspace and wayvnc; the X clients of the test (xdotool, xprop and the
    copies of the calculator) reach Xwayland as the unprivileged user. Offers
    what the harness's App needs of a display (env, run, xdotool,
    screenshot)."""

    def __init__(self, artefacts, size=(1920, 1080)):
        self.artefacts = Path(artefacts)
        self._processes = []
        self._folders = []
        self.runtime = self._folder("velmor-sway-run-")
        self.home = self._folder("velmor-sway-home-")
        config = self.runtime / "sway.config"
        config.write_text(SWAY_CONFIG.format(width=size[0], height=size[1], runtime=self.runtime), encoding="utf-8")
        config.chmod(0o644)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(self.home),
                    "XDG_RUNTIME_DIR": str(self.runtime), "LANG": "C.UTF-8"}
        try:
            self._start("sway", ["sway", "-c", config], WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman")
            wayland = wait_for(self._wayland_socket, 30, interval=0.1, what="sway's Wayland socket")
            self.env["WAYLAND_DISPLAY"] = wayland
            self.env["SWAYSOCK"] = str(wait_for(lambda: next(self.runtime.glob("sway-ipc.*.sock"), None),
                                                what="sway's IPC socket"))
            self.name = wait_for(self._x_display, what="sway to start Xwayland")
            self.env["DISPLAY"] = self.name
            # A socket in the session's own folder: no port to pick, none to race for.
            vnc_socket = self.runtime / "wayvnc.sock"
            self._start("wayvnc", ["wayvnc", "--unix-socket", vnc_socket])
            self.pointer = wait_for(lambda: self._connect(vnc_socket), 30, interval=0.2,
                                    what="wayvnc to take connections")
            self._start("foot", ["foot", "sleep", "3600"])
            wait_for(lambda: self.view("foot"), 30, interval=0.2, what="the foot terminal to be shown")
        except BaseException:
            self.stop()
            raise

    def _folder(self, prefix):
        folder = user_folder(prefix)
        self._folders.append(folder)
        return folder

    def _start(self, name, args, **extra_env):
        log = open(self.artefacts / f"{name}.log", "wb")
        process = subprocess.Popen(as_user(args), env=dict(self.env, **extra_env), stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        self._processes.append((name, process, log))
        return process

    def _check_running(self):
        for name, process, _ in self._processes:
            if process.poll() is not None:
                raise AssertionError(f"{name} exited with code {process.returncode}")

    def _wayland_socket(self):
        self._check_running()
        found = [p.name for p in self.runtime.glob("wayland-*") if not p.name.endswith(".lock")]
        return found[0] if found else None

    def _x_display(self):
        self._check_running()
        path = self.runtime / "x-display"
        return path.read_text().strip() if path.exists() else None

    def _connect(self, path):
        self._check_running()
        try:
            return RfbClient(path)
        except OSError:
            return None

    def home_for_copy(self):
        """A HOME for a copy of the calculator, belonging to the user it runs as."""
        return self._folder("velmor-home-")

    # ---- what the harness's App uses of a display ---------------------------
    def run(self, *args, check=True):
        return subprocess.run(as_user(args), env=self.env, check=check, capture_output=True, text=True,
                              timeout=60).stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *map(str, args), check=check)

    def screenshot(self, path):
        return self.pointer.screenshot(path)

    # ---- sway ---------------------------------------------------------------
    def tree(self):
        return json.loads(self.run("swaymsg", "-t", "get_tree", "-r"))

    def view(self, name):
        """The node of sway's tree named name (a window title or app id), or None."""
        def walk(node):
            if name in (node.get("name"), node.get("app_id")) and node.get("type") in ("con", "floating_con"):
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        return walk(self.tree())

    def stop(self):
        if getattr(self, "pointer", None):
            self.pointer.close()
        for _, process, log in reversed(self._processes):
            stop_process_group(process)
            log.close()
        for folder in self._folders:
            shutil.rmtree(folder, ignore_errors=True)


class UserApp(App):
    """A copy of the calculator run as the session's unprivileged user."""

    def __init__(self, session, home, artefacts, name="app"):
        self.display = session
        self.home = Path(home)
        self.artefacts = Path(artefacts)
        self.name = name
        env = dict(session.env, HOME=str(self.home))
        self._log = open(self.artefacts / f"{name}.log", "wb")
        self.process = subprocess.Popen(as_user([APP_PATH]), env=env, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.process.pid
        self.window = None
