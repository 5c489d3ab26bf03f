"""A pointer and keyboard that a test drives through the desktop's own input
path, one process per desktop, holding whatever the input needs (an X
connection, a remote-desktop session, a Wayland connection) for as long as it
runs. Commands come one a line on stdin; each is answered "ok" on stdout
once the desktop has taken it, or "error: ...".

    shell_input.py x11        XTEST motion on $DISPLAY (python3-xlib: run it with /usr/bin/python3)
    shell_input.py mutter     org.gnome.Mutter.RemoteDesktop on $DBUS_SESSION_BUS_ADDRESS (python3-gi)
    shell_input.py kwin       kwin's org_kde_kwin_fake_input on $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY (no module)

Commands:
    glide X Y [STEP] [PAUSE]  moves to (X, Y) in steps of STEP pixels, PAUSE seconds apart
    press BUTTON | release BUTTON | click BUTTON   (1 left, 2 middle, 3 right)
    key KEYSYM                presses and releases a key (X keysym name; x11 and mutter)

Mutter's remote desktop moves the pointer by relative steps only (absolute
motion needs a screen-cast stream): the tool first pushes the pointer into the
bottom-right corner of the screen (SCREEN_WIDTH x SCREEN_HEIGHT, from the
environment), where the desktop holds it, and counts from there. kwin's
starts from the middle of the screen.
"""

import os
import socket
import struct
import sys
import time

BUTTON_CODES = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT (linux/input-event-codes.h)

# X keysyms the mutter backend knows by name (its D-Bus call takes numbers).
MUTTER_KEYSYMS = {"Super_L": 0xffeb, "Escape": 0xff1b, "Return": 0xff0d, "Tab": 0xff09, "Alt_L": 0xffe9,
                  **{str(d): 0x30 + d for d in range(10)}}


class Mover:
    """Moves in steps from the position the backend knows to a target."""

    position = (0, 0)

    def glide(self, x, y, step=12, pause=0.006):
        x0, y0 = self.position
        count = max(abs(x - x0), abs(y - y0)) // step + 1
        for i in range(1, count + 1):
            self.move_to(x0 + (x - x0) * i // count, y0 + (y - y0) * i // count)
            time.sleep(pause)
        self.flush()

    def flush(self):
        pass


class X11Input(Mover):
    def __init__(self):
        from Xlib import X, XK, display
        from Xlib.ext import xtest
        self.X, self.XK, self.xtest = X, XK, xtest
        self.d = display.Display()

    @property
    def position(self):
        here = self.d.screen().root.query_pointer()
        return here.root_x, here.root_y

    def move_to(self, x, y):
        self.xtest.fake_input(self.d, self.X.MotionNotify, x=x, y=y)
        self.d.sync()

    def button(self, number, down):
        self.xtest.fake_input(self.d, self.X.ButtonPress if down else self.X.ButtonRelease, number)
        self.d.sync()

    def key(self, name):
        code = self.d.keysym_to_keycode(self.XK.string_to_keysym(name))
        if not code:
            raise ValueError(f"no key for {name}")
        for kind in (self.X.KeyPress, self.X.KeyRelease):
            self.xtest.fake_input(self.d, kind, code)
            self.d.sync()


class MutterInput(Mover):
    def __init__(self):
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.bus = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.session = self._call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                  "CreateSession", None, "(o)")[0]
        self._session_call("Start")
        self.width, self.height = int(os.environ["SCREEN_WIDTH"]), int(os.environ["SCREEN_HEIGHT"])
        # Into the bottom-right corner (away from the shell's hot corner,
        # top left), where the screen's edge holds it.
        for _ in range(3):
            self._relative(self.width, self.height)
        self.position = (self.width - 1, self.height - 1)

    def _call(self, path, interface, method, parameters, reply=None):
        return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method, parameters,
                                  self.GLib.VariantType(reply) if reply else None, 0, 10000, None).unpack()

    def _session_call(self, method, parameters=None):
        self._call(self.session, "org.gnome.Mutter.RemoteDesktop.Session", method, parameters)

    def _relative(self, dx, dy):
        self._session_call("NotifyPointerMotionRelative", self.GLib.Variant("(dd)", (float(dx), float(dy))))

    def move_to(self, x, y):
        self._relative(x - self.position[0], y - self.position[1])
        self.position = (x, y)

    def button(self, number, down):
        self._session_call("NotifyPointerButton", self.GLib.Variant("(ib)", (BUTTON_CODES[number], down)))

    def key(self, name):
        for down in (True, False):
            self._session_call("NotifyKeyboardKeysym", self.GLib.Variant("(ub)", (MUTTER_KEYSYMS[name], down)))
            time.sleep(0.05)


class KwinInput(Mover):
    """The Wayland wire protocol, the few messages needed: the registry,
    kwin's fake input and wl_display.sync."""

    FAKE_INPUT = "org_kde_kwin_fake_input"
    # org_kde_kwin_fake_input requests: authenticate, pointer_motion, button,
    # axis, touch_down, touch_motion, touch_up, touch_cancel, touch_frame,
    # pointer_motion_absolute (since 3), keyboard_key (since 4).
    AUTHENTICATE, BUTTON, POINTER_MOTION_ABSOLUTE = 0, 2, 9

    def __init__(self):
        path = os.path.join(os.environ["XDG_RUNTIME_DIR"], os.environ["WAYLAND_DISPLAY"])
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buffer = b""
        self.next_id = 2
        registry = self._new_id()
        self._send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        globals_ = {}
        self._roundtrip(lambda obj, op, body: self._global(obj, op, body, registry, globals_))
        if self.FAKE_INPUT not in globals_:
            raise RuntimeError(f"the compositor offers no {self.FAKE_INPUT}")
        name, version = globals_[self.FAKE_INPUT]
        if version < 3:
            raise RuntimeError(f"{self.FAKE_INPUT} version {version} has no absolute motion")
        self.fake = self._new_id()
        self._send(registry, 0, struct.pack("<I", name) + self._string(self.FAKE_INPUT)
                   + struct.pack("<II", 3, self.fake))  # wl_registry.bind
        self._send(self.fake, self.AUTHENTICATE, self._string("velmor-e2e") + self._string("end-to-end tests"))
        # From the middle of the screen (where kwin starts the pointer), away
        # from the corners, which may trigger the desktop's actions.
        self.move_to(int(os.environ["SCREEN_WIDTH"]) // 2, int(os.environ["SCREEN_HEIGHT"]) // 2)
        self._roundtrip()

    def _new_id(self):
        self.next_id += 1
        return self.next_id - 1

    @staticmethod
    def _string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def _send(self, obj, opcode, body=b""):
        self.sock.sendall(struct.pack("<II", obj, (8 + len(body)) << 16 | opcode) + body)

    @staticmethod
    def _global(obj, opcode, body, registry, found):
        if obj == registry and opcode == 0:
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
            found[interface] = (name, version)

    def _roundtrip(self, on_event=None):
        """wl_display.sync: returns once the compositor has handled all sent."""
        callback = self._new_id()
        self._send(1, 0, struct.pack("<I", callback))
        while True:
            while len(self.buffer) < 8 or len(self.buffer) < struct.unpack_from("<I", self.buffer, 4)[0] >> 16:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise RuntimeError("the compositor closed the connection")
                self.buffer += chunk
            obj, word = struct.unpack_from("<II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                target, code = struct.unpack_from("<II", body)
                message = body[12:].rstrip(b"\0").decode(errors="replace")
                raise RuntimeError(f"Wayland error {code} on object {target}: {message}")
            if obj == callback:
                return
            if on_event:
                on_event(obj, opcode, body)

    def move_to(self, x, y):
        self._send(self.fake, self.POINTER_MOTION_ABSOLUTE, struct.pack("<ii", int(x * 256), int(y * 256)))
        self.position = (x, y)

    def flush(self):
        self._roundtrip()

    def button(self, number, down):
        self._send(self.fake, self.BUTTON, struct.pack("<II", BUTTON_CODES[number], 1 if down else 0))
        self._roundtrip()

    def key(self, name):
        raise NotImplementedError("keys through kwin's fake input are not needed here")


def serve(device):
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        try:
            command, args = words[0], words[1:]
            if command == "glide":
                options = [int(args[2])] if len(args) > 2 else []
                options += [float(args[3])] if len(args) > 3 else []
                device.glide(int(args[0]), int(args[1]), *options)
            elif command in ("press", "release"):
                device.button(int(args[0]), command == "press")
            elif command == "click":
                device.button(int(args[0]), True)
                time.sleep(0.05)
                device.button(int(args[0]), False)
            elif command == "key":
                device.key(args[0])
            else:
                raise ValueError(f"unknown command {command}")
            print("ok", flush=True)
        except Exception as error:  # reported to the test, which decides
            print(f"error: {type(error).__name__}: {error}".replace("\n", " "), flush=True)


def main():
    backends = {"x11": X11Input, "mutter": MutterInput, "kwin": KwinInput}
    try:
        device = backends[sys.argv[1]]()
    except Exception as error:
        print(f"error: {type(error).__name__}: {error}".replace("\n", " "), flush=True)
        sys.exit(1)
    print("ready", flush=True)
    serve(device)


if __name__ == "__main__":
    main()
