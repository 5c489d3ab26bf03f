"""Full desktop shells for the end-to-end tests, each started headless by the
test and ended by it: GNOME Shell as an X11 window manager on an Xvfb of its
own, GNOME Shell as a headless Wayland compositor, and KDE's kwin_wayland on a
virtual output, the calculator running on the Xwayland of the Wayland ones.

The pointer and the keys go through each desktop's own input path, as a hand
on a mouse would (tools/shell_input.py, one process per session): XTEST
motion in small steps on X11, mutter's remote desktop on GNOME's Wayland and
kwin's fake input protocol on kwin.

A session starts once for a test class (ShellTestCase, in setUpClass) and
serves its tests one after another; each test starts its own copies of the
calculator. A session that cannot start here (a program missing, or it does
not come up) skips the class with the reason. Stopping a session ends the
process group of everything it started, then every process that still
carries the session's mark in its environment: programs the shells start
through D-Bus activation, or that leave the group (a D-Bus daemon launched
by a client), are found and ended too.
"""

import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import uuid
from pathlib import Path

from velmor_e2e import ARTEFACT_ROOT, DEFAULT_TIMEOUT, App, OwnRowChecks, XvfbDisplay, process_alive, wait_for

SYSTEM_PYTHON = "/usr/bin/python3"
SHELL_INPUT = Path(__file__).resolve().parent / "tools" / "shell_input.py"
SCREEN = (1920, 1080)

# How long a shell may take to come up on a busy two-core machine.
START_TIMEOUT = 90.0

# The environment variable that marks every process of a session.
MARK = "VELMOR_E2E_SHELL_SESSION"

SYSTEM_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

# Runs a program inside dbus-run-session after writing the session bus's
# address to a file ($1), so that the test can call the shell over it.
WITH_BUS_ADDRESS = 'echo "$DBUS_SESSION_BUS_ADDRESS" > "$1.tmp" && mv "$1.tmp" "$1" && shift && exec "$@"'


def missing_programs(*programs):
    """Why some of the programs cannot run here, or None."""
    missing = [p for p in programs if not (shutil.which(p) or os.access(p, os.X_OK))]
    return f"not installed: {', '.join(missing)}" if missing else None


def missing_modules(*modules):
    """Why Debian's python3 lacks some of the modules, or None."""
    if not os.access(SYSTEM_PYTHON, os.X_OK):
        return f"{SYSTEM_PYTHON} is missing"
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "; ".join(f"import {m}" for m in modules)], capture_output=True,
                           text=True)
    return f"{SYSTEM_PYTHON} cannot import {', '.join(modules)}" if probe.returncode else None


def marked_processes(mark):
    """Pids of the processes whose environment carries the session's mark."""
    needle = f"{MARK}={mark}".encode() + b"\0"
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit() and int(entry.name) != os.getpid():
            try:
                if needle in (entry / "environ").read_bytes():
                    found.append(int(entry.name))
            except OSError:
                pass
    return found


def end_group(process, timeout=DEFAULT_TIMEOUT):
    """Ends a process started in a session of its own, and its group."""
    if process.poll() is None:
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout)
            return
        except subprocess.TimeoutExpired:
            pass
    # The leader may be gone while others of its group stay.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait(timeout)


def tail(path, lines=15):
    try:
        return "\n".join(Path(path).read_text(errors="replace").splitlines()[-lines:])
    except OSError:
        return ""


class ShellInput:
    """The desktop's pointer and keys, through tools/shell_input.py running
    with the given backend ("x11", "mutter", "kwin") in the environment env."""

    def __init__(self, backend, env, log_path):
        self._log = open(log_path, "wb")
        self.process = subprocess.Popen([SYSTEM_PYTHON, str(SHELL_INPUT), backend], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self._log, text=True, bufsize=1,
                                        start_new_session=True)
        answer = self._answer(30)
        if answer != "ready":
            self.stop()
            raise RuntimeError(f"the {backend} input did not start: {answer}")

    def _answer(self, timeout):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        line = self.process.stdout.readline().strip() if ready else ""
        if not line:
            raise RuntimeError(f"the input tool did not answer (exit code {self.process.poll()})")
        return line

    def _send(self, *words, timeout=60):
        self.process.stdin.write(" ".join(map(str, words)) + "\n")
        self.process.stdin.flush()
        answer = self._answer(timeout)
        if not answer.startswith("ok"):
            raise AssertionError(f"{' '.join(map(str, words))}: {answer}")
        return answer

    def glide(self, point, step=12, pause=0.006):
        """Moves to point (x, y) in steps of a few pixels, as a hand would."""
        self._send("glide", *point, step, pause)

    def glide_in(self, point):
        """Moves onto point, the last pixels slowly, to come to rest there."""
        x, y = point
        self.glide((x - 24, y - 12))
        self.glide(point, 3, 0.03)

    def click(self, button=1):
        self._send("click", button)

    def key(self, keysym):
        self._send("key", keysym)

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                pass
        end_group(self.process)
        self.process.stdout.close()
        self._log.close()


class ShellSession:
    """What the sessions share: a mark, folders, processes, the D-Bus buses;
    and what the harness's App needs of a display (env, run, xdotool)."""

    name = "shell"

    def __init__(self, artefacts):
        self.artefacts = Path(artefacts)
        self.mark = uuid.uuid4().hex
        self._processes = []
        self._folders = []
        self.input = None
        self.bus_address = None
        self.base_env = {k: v for k, v in os.environ.items()
                         if k not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                      "DBUS_SYSTEM_BUS_ADDRESS", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP",
                                      "SESSION_MANAGER", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")}
        self.base_env[MARK] = self.mark
        self.home = self.folder("home")
        self.runtime = self.folder("run")
        self.base_env.update(HOME=str(self.home), XDG_RUNTIME_DIR=str(self.runtime), LANG="C.UTF-8")
        self.env = dict(self.base_env)

    def folder(self, what):
        folder = Path(tempfile.mkdtemp(prefix=f"velmor-{self.name}-{what}-"))
        folder.chmod(0o700)
        self._folders.append(folder)
        return folder

    def start(self, name, args, env):
        log_path = self.artefacts / f"{name}.log"
        log = open(log_path, "wb")
        process = subprocess.Popen(list(map(str, args)), env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        process.log_path = log_path
        self._processes.append((name, process, log))
        return process

    def end(self, process):
        """Ends a program the session started for a test, before the session ends."""
        for entry in [e for e in self._processes if e[1] is process]:
            end_group(process)
            entry[2].close()
            self._processes.remove(entry)

    def check_running(self):
        for name, process, _ in self._processes:
            if process.poll() is not None:
                raise RuntimeError(f"{name} exited with code {process.returncode}: {tail(process.log_path)}")

    def start_system_bus(self):
        """A system bus of the session's own (the shells ask it for their
        services, and fail to start as root without one)."""
        folder = self.folder("system-bus")
        socket = folder / "system_bus_socket"
        config = folder / "system.conf"
        config.write_text(SYSTEM_BUS_CONFIG.format(socket=socket), encoding="utf-8")
        self.start("system-bus", ["dbus-daemon", "--config-file", config, "--nofork"], self.base_env)
        wait_for(lambda: self.check_running() or socket.exists(), 30, interval=0.05, what="the system bus")
        self.base_env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={socket}"

    def start_with_session_bus(self, name, args, env):
        """Starts a program inside dbus-run-session; returns once the session
        bus's address is known (self.bus_address)."""
        address_file = self.folder("session-bus") / "address"
        process = self.start(name, ["dbus-run-session", "--", "sh", "-c", WITH_BUS_ADDRESS, "sh", address_file,
                                    *args], env)
        self.bus_address = wait_for(lambda: self.check_running() or (address_file.exists()
                                                                     and address_file.read_text().strip()),
                                    30, interval=0.05, what=f"{name}'s session bus")
        return process

    def wait_for_log(self, process, pattern, timeout=START_TIMEOUT):
        """Waits until the process's log has a line matching pattern; returns the match."""
        def probe():
            self.check_running()
            return re.search(pattern, process.log_path.read_text(errors="replace"), re.M)
        return wait_for(probe, timeout, interval=0.2, what=f"{pattern!r} in {process.log_path.name}")

    def bus_env(self):
        return dict(self.base_env, DBUS_SESSION_BUS_ADDRESS=self.bus_address)

    def gdbus(self, *args):
        return subprocess.run(["gdbus", "call", "--session", *map(str, args)], env=self.bus_env(), check=True,
                              capture_output=True, text=True, timeout=60).stdout.strip()

    def start_input(self, backend, **extra):
        self.input = ShellInput(backend, dict(self.env, **extra), self.artefacts / f"input-{backend}.log")

    # ---- what the harness's App uses of a display ----------------------------
    def run(self, *args, check=True):
        return subprocess.run(list(map(str, args)), env=self.env, check=check, capture_output=True, text=True,
                              timeout=60).stdout

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    def root_property(self, name):
        """The text after "=" or "#" of a root window property, or None."""
        match = re.search(r"[=#]\s*(.*)$", self.run("xprop", "-root", name, check=False).strip())
        return match.group(1).strip() if match else None

    def x_ready(self):
        self.check_running()
        value = self.root_property("_NET_SUPPORTING_WM_CHECK")
        return value is not None and value.startswith("0x")

    def stop(self):
        if self.input:
            self.input.stop()
        for _, process, log in reversed(self._processes):
            end_group(process)
            log.close()
        self._end_marked()
        for folder in self._folders:
            shutil.rmtree(folder, ignore_errors=True)

    def _end_marked(self):
        for sig in (signal.SIGTERM, signal.SIGKILL):
            pids = marked_processes(self.mark)
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            try:
                wait_for(lambda: not [p for p in pids if process_alive(p) and not self._zombie(p)], 5,
                         interval=0.1)
                return
            except AssertionError:
                continue

    @staticmethod
    def _zombie(pid):
        try:
            return Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0] == "Z"
        except (OSError, IndexError):
            return True


class GnomeShell(ShellSession):
    """What both GNOME Shell sessions have: its D-Bus interface."""

    def overview_active(self):
        return self.gdbus("-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                          "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", "OverviewActive") == "(<true>,)"

    def wait_for_overview(self, active, timeout=DEFAULT_TIMEOUT):
        wait_for(lambda: self.overview_active() == active, timeout, interval=0.1,
                 what=f"the overview to be {'up' if active else 'closed'}")

    def leave_overview(self):
        """Closes the overview the shell opens at login (Escape)."""
        def closed():
            if not self.overview_active():
                return True
            self.input.key("Escape")
            time.sleep(0.5)
            return not self.overview_active()
        wait_for(closed, 30, interval=0.1, what="the login overview to close")


class GnomeShellX11(GnomeShell):
    """GNOME Shell as the window manager and compositor of an Xvfb."""

    name = "gnome-x11"

    @staticmethod
    def unavailable():
        return (missing_programs("gnome-shell", "Xvfb", "dbus-daemon", "dbus-run-session", "gdbus", "xdotool",
                                 "xprop")
                or missing_modules("Xlib.ext.xtest"))

    def __init__(self, artefacts):
        super().__init__(artefacts)
        try:
            self.display = XvfbDisplay(self.artefacts / "xvfb.log", "%dx%dx24" % SCREEN)
            self.env = dict(self.base_env, DISPLAY=self.display.name)
            self.start_system_bus()
            self.shell = self.start_with_session_bus(
                "gnome-shell", ["gnome-shell", "--x11", "--replace"],
                dict(self.base_env, DISPLAY=self.display.name, LIBGL_ALWAYS_SOFTWARE="1"))
            self.wait_for_log(self.shell, r"GNOME Shell started")
            wait_for(self.x_ready, 30, interval=0.1, what="gnome-shell to manage the screen")
            self.start_input("x11")
            # Away from the top-left hot corner.
            self.input.glide(FAR_AWAY)
            self.leave_overview()
        except BaseException:
            self.stop()
            raise

    def stop(self):
        super().stop()
        if getattr(self, "display", None):
            self.display.stop()


class GnomeShellWayland(GnomeShell):
    """GNOME Shell as a headless Wayland compositor on a virtual monitor."""

    name = "gnome-wayland"

    @staticmethod
    def unavailable():
        return (missing_programs("gnome-shell", "Xwayland", "dbus-daemon", "dbus-run-session", "gdbus", "xdotool",
                                 "xprop")
                or missing_modules("gi", "gi.repository.Gio"))

    def __init__(self, artefacts):
        super().__init__(artefacts)
        try:
            self.start_system_bus()
            self.wayland_display = f"velmor-{self.mark[:12]}"
            self.shell = self.start_with_session_bus(
                "gnome-shell", ["gnome-shell", "--wayland", "--headless", "--virtual-monitor", "%dx%d" % SCREEN,
                                "--wayland-display", self.wayland_display],
                dict(self.base_env, LIBGL_ALWAYS_SOFTWARE="1", XDG_SESSION_TYPE="wayland"))
            x_display = self.wait_for_log(self.shell, r"Using public X11 display (:\d+)").group(1)
            self.wait_for_log(self.shell, r"GNOME Shell started")
            authority = wait_for(lambda: next(self.runtime.glob(".mutter-Xwaylandauth.*"), None),
                                 what="the Xwayland authority file")
            self.env = dict(self.base_env, DISPLAY=x_display, XAUTHORITY=str(authority),
                            WAYLAND_DISPLAY=self.wayland_display)
            wait_for(self.x_ready, 30, interval=0.1, what="mutter to manage Xwayland's screen")
            self.start_input("mutter", DBUS_SESSION_BUS_ADDRESS=self.bus_address, SCREEN_WIDTH=str(SCREEN[0]),
                             SCREEN_HEIGHT=str(SCREEN[1]))
            self.leave_overview()
        except BaseException:
            self.stop()
            raise


KWIN_SESSION_SCRIPT = """#!/bin/sh
printf '%s\\n%s\\n' "$DISPLAY" "$XAUTHORITY" > "{path}.tmp" && mv "{path}.tmp" "{path}"
exec sleep 86400
"""

# Lists kwin's windows into its log, one JSON object a line after "{tag} ".
KWIN_LIST_SCRIPT = """var clients = workspace.clientList();
for (var i = 0; i < clients.length; i++) {{
    var c = clients[i], g = c.frameGeometry;
    print("{tag} " + JSON.stringify({{caption: String(c.caption), x: g.x, y: g.y, width: g.width,
                                      height: g.height, active: c === workspace.activeClient}}));
}}
print("{tag} end");
"""


class KwinWayland(ShellSession):
    """KDE's kwin_wayland on a virtual output, with Xwayland; native Wayland
    windows come from GTK (zenity, GDK_BACKEND=wayland)."""

    name = "kwin-wayland"

    @staticmethod
    def unavailable():
        return missing_programs("kwin_wayland", "Xwayland", "dbus-daemon", "dbus-run-session", "gdbus", "zenity",
                                "xdotool", "xprop", SYSTEM_PYTHON)

    def __init__(self, artefacts):
        super().__init__(artefacts)
        try:
            # The installed binary carries a file capability that cannot be
            # used here; a copy has none.
            tools = self.folder("bin")
            kwin = tools / "kwin_wayland"
            shutil.copyfile(shutil.which("kwin_wayland"), kwin)
            kwin.chmod(0o755)
            announced = tools / "x-display"
            script = tools / "session.sh"
            script.write_text(KWIN_SESSION_SCRIPT.format(path=announced), encoding="utf-8")
            script.chmod(0o755)
            self.wayland_display = f"velmor-{self.mark[:12]}"
            self.kwin = self.start_with_session_bus(
                "kwin_wayland", [kwin, "--virtual", "--xwayland", "--width", SCREEN[0], "--height", SCREEN[1],
                                 "--socket", self.wayland_display, "--exit-with-session", script],
                dict(self.base_env, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1"))
            lines = wait_for(lambda: self.check_running() or (announced.exists() and announced.read_text().split("\n")),
                             START_TIMEOUT, interval=0.1, what="kwin to start Xwayland and the session")
            self.env = dict(self.base_env, DISPLAY=lines[0], WAYLAND_DISPLAY=self.wayland_display,
                            DBUS_SESSION_BUS_ADDRESS=self.bus_address)
            if lines[1:] and lines[1]:
                self.env["XAUTHORITY"] = lines[1]
            wait_for(self.x_ready, 30, interval=0.1, what="kwin to manage Xwayland's screen")
            self.start_input("kwin", SCREEN_WIDTH=str(SCREEN[0]), SCREEN_HEIGHT=str(SCREEN[1]))
            self._scripts = 0
        except BaseException:
            self.stop()
            raise

    def windows(self):
        """kwin's windows, as {caption, x, y, width, height, active} dicts."""
        self._scripts += 1
        tag = f"velmor-windows-{self._scripts}"
        path = self.runtime / f"{tag}.js"
        path.write_text(KWIN_LIST_SCRIPT.format(tag=tag), encoding="utf-8")
        number = self.gdbus("-d", "org.kde.KWin", "-o", "/Scripting", "-m", "org.kde.kwin.Scripting.loadScript",
                            path, tag)
        number = re.search(r"-?\d+", number).group(0)
        try:
            # kwin 5.27 puts a loaded script at /<its number>.
            self.gdbus("-d", "org.kde.KWin", "-o", f"/{number}", "-m", "org.kde.kwin.Script.run")

            def listed():
                text = self.kwin.log_path.read_text(errors="replace")
                return text if f"js: {tag} end\n" in text else None

            log = wait_for(listed, what="kwin's list of windows")
            found = re.findall(rf"^js: {tag} (\{{.*\}})$", log, re.M)
        finally:
            self.gdbus("-d", "org.kde.KWin", "-o", "/Scripting", "-m", "org.kde.kwin.Scripting.unloadScript", tag)
        return [json.loads(line) for line in found]

    def window(self, caption):
        """The window of kwin's with that caption, or None."""
        return next((w for w in self.windows() if w["caption"] == caption), None)

    def start_zenity(self, title):
        """A native Wayland window: zenity's entry dialog; returns its process."""
        env = dict(self.env, GDK_BACKEND="wayland")
        env.pop("DISPLAY", None)
        return self.start("zenity", ["zenity", "--entry", "--title", title, "--text", "Work here"], env)


# Where the pointer rests on nothing of the calculator's (and far from the
# top-left corner, GNOME's hot corner).
FAR_AWAY = (1860, 1020)


class ShellTestCase(OwnRowChecks, unittest.TestCase):
    """Starts the class's session (session_class, a ShellSession) once for
    all its tests; a session that cannot start skips them. Each test gets an
    artefact folder and launches its copies with launch()."""

    session_class = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        reason = cls.session_class.unavailable()
        if reason:
            raise unittest.SkipTest(reason)
        cls.session_artefacts = cls._fresh_folder(f"{cls.__module__}.{cls.__name__}")
        try:
            cls.session = cls.session_class(cls.session_artefacts)
        except (RuntimeError, AssertionError, OSError, subprocess.SubprocessError) as error:
            raise unittest.SkipTest(f"{cls.session_class.name} cannot start here: {error} "
                                    f"(logs in {cls.session_artefacts})") from None
        cls.addClassCleanup(cls.session.stop)

    @staticmethod
    def _fresh_folder(name):
        for old in ARTEFACT_ROOT.glob(f"{name}@*"):
            if not process_alive(int(old.name.rpartition("@")[2])):
                shutil.rmtree(old, ignore_errors=True)
        folder = ARTEFACT_ROOT / f"{name}@{os.getpid()}"
        folder.mkdir(parents=True, exist_ok=True)
        return folder

    def setUp(self):
        self.artefacts = self._fresh_folder(self.id())
        self.session.check_running()
        self.pointer = self.session.input
        self._launches = 0

    def launch(self):
        """Starts a copy with a fresh HOME and waits until its window is up
        and its engine has written its row."""
        self._launches += 1
        home = tempfile.mkdtemp(prefix="velmor-home-")
        self.addCleanup(shutil.rmtree, home, True)
        app = App(self.session, home, self.artefacts, f"app-{self._launches}")
        self.addCleanup(app.close)
        app.wait_for_window(30)
        window = app.wait_for_full_window(30)
        self.wait_for_rows(app, [("visible", window)], [("visible", window)], 30)
        return app

    def ghost(self, app, away=FAR_AWAY):
        """The pointer enters the window (its header) and leaves to away: the
        window shrinks into its ghost; returns the ghost's place."""
        self.pointer.glide_in(app.content_point(150, 20))
        self.pointer.glide(away)
        ghost = app.wait_for_ghost()
        self.wait_for_rows(app, [("ghost", ghost)], [])
        return ghost

    def watch(self, seconds, **probes):
        """Calls each probe every 100 ms for that long: {name: [values]}."""
        seen = {name: [] for name in probes}
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            for name, probe in probes.items():
                seen[name].append(probe())
            time.sleep(0.1)
        return seen

    def assert_always(self, seen, expected, what):
        """Fails with what was seen when a watched probe left its expected value."""
        problems = []
        for name, value in expected.items():
            wrong = [v for v in seen[name] if v != value]
            if wrong:
                problems.append(f"{name}: {len(wrong)} of {len(seen[name])} samples were not {value}, "
                                f"e.g. {wrong[0]} (the last {seen[name][-1]})")
        if problems:
            self.fail(f"{what}: " + "; ".join(problems))
