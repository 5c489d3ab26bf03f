"""A screen reader's buses, private to a test: a session bus and the
accessibility bus its launcher starts (at-spi-bus-launcher, which also
publishes the address on the X root window as AT_SPI_BUS), turned on as a
running screen reader turns it on. The client side is tools/atspi_client.py,
run with Debian's python3 (libatspi through its GObject bindings)."""

import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
from pathlib import Path

from desktop_session import stop_process_group
from velmor_e2e import DEFAULT_TIMEOUT, wait_for

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
CLIENT = str(Path(__file__).resolve().parent / "tools" / "atspi_client.py")
SYSTEM_PYTHON = "/usr/bin/python3"
APPLICATION = "VELMOR Calculator"


def unavailable():
    """Why the accessibility bus cannot be started here, or None."""
    for program in ("dbus-daemon", BUS_LAUNCHER, "gdbus", SYSTEM_PYTHON):
        if not shutil.which(program) and not os.access(program, os.X_OK):
            return f"{program} is not installed"
    probe = subprocess.run([SYSTEM_PYTHON, "-c", "import gi; gi.require_version('Atspi', '2.0')"],
                           capture_output=True)
    if probe.returncode != 0:
        return "libatspi's GObject bindings (gir1.2-atspi-2.0) are not installed"
    return None


class AccessibilityBus:
    """Starts a private session bus and the accessibility bus on the display,
    and adds the session bus to the display's environment, so that every
    program started on the display afterwards (the copies under test, the
    client) finds them."""

    def __init__(self, display, artefacts):
        self.display = display
        self.runtime = Path(tempfile.mkdtemp(prefix="velmor-a11y-"))
        self.runtime.chmod(0o700)
        self._processes = []
        env = dict(display.env, XDG_RUNTIME_DIR=str(self.runtime))
        env.pop("AT_SPI_BUS_ADDRESS", None)
        self._log = open(Path(artefacts) / "accessibility-bus.log", "wb")
        read_end, write_end = os.pipe()
        self._processes.append(subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_end}"], env=env,
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            start_new_session=True))
        os.close(write_end)
        with os.fdopen(read_end) as addresses:
            address = addresses.readline().strip()
        if not address:
            self.stop()
            raise RuntimeError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        display.env.update(DBUS_SESSION_BUS_ADDRESS=address, XDG_RUNTIME_DIR=str(self.runtime))
        self.env = env
        self._processes.append(subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], env=env,
                                                stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
                                                start_new_session=True))
        try:
            self.address = wait_for(self._bus_address, 20, interval=0.1, what="the accessibility bus")
            for flag in ("IsEnabled", "ScreenReaderEnabled"):
                self._gdbus("org.freedesktop.DBus.Properties.Set", "org.a11y.Status", flag, "<true>")
        except BaseException:
            self.stop()
            raise

    def _gdbus(self, method, *args):
        return subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                               "/org/a11y/bus", "--method", method, *args], env=self.env, capture_output=True,
                              text=True, timeout=30)

    def _bus_address(self):
        answer = self._gdbus("org.a11y.Bus.GetAddress")
        return answer.stdout if answer.returncode == 0 and "unix:" in answer.stdout else None

    def client(self, *args, timeout=60):
        """Runs the client once; its standard output."""
        result = subprocess.run([SYSTEM_PYTHON, CLIENT, *map(str, args)], env=self.env, capture_output=True,
                                text=True, timeout=timeout)
        if result.returncode != 0:
            raise AssertionError(f"atspi_client {' '.join(map(str, args))} failed: {result.stderr or result.stdout}")
        return result.stdout

    def tree(self, application=APPLICATION):
        """The application's objects: role, name, states, actions, text, value."""
        return json.loads(self.client("tree", application))

    def press(self, *names, application=APPLICATION):
        self.client("press", application, *names)

    def listen(self, *event_types, application=APPLICATION):
        """A client listening for the given event types (see EventListener)."""
        return EventListener(self, application, event_types)

    def stop(self):
        for process in reversed(self._processes):
            stop_process_group(process)
        self._log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class EventListener:
    """The client listening for events, each kept with the time it came."""

    def __init__(self, bus, application, event_types):
        self.events = queue.Queue()
        self.process = subprocess.Popen([SYSTEM_PYTHON, CLIENT, "listen", application, *event_types], env=bus.env,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                        text=True, start_new_session=True)
        ready = threading.Event()

        def read():
            for line in self.process.stdout:
                if line.strip() == "ready":
                    ready.set()
                elif line.strip():
                    event = json.loads(line)
                    event["received"] = time.monotonic()
                    self.events.put(event)

        threading.Thread(target=read, daemon=True).start()
        if not ready.wait(30):
            self.stop()
            raise AssertionError("the event listener did not start")

    def wait_for(self, predicate, timeout=DEFAULT_TIMEOUT):
        """The first event (from now on) that predicate accepts; fails after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("no such event came")
            try:
                event = self.events.get(timeout=remaining)
            except queue.Empty:
                continue
            if predicate(event):
                return event

    def stop(self):
        stop_process_group(self.process)
        self.process.stdout.close()
