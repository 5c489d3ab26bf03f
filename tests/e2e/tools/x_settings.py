"""A desktop's settings manager as small as can be, and a watch of a
window's sizes. Needs python3-xlib: run it with /usr/bin/python3.

    x_settings.py own ANIMATIONS [NAME=N ...]
                                   owns _XSETTINGS_S0 with Gtk/EnableAnimations
                                   = ANIMATIONS and each further integer
                                   setting given, prints "ready"; each line
                                   "set N" read from stdin publishes N instead
                                   (prints "set N"), "theme NAME" publishes the
                                   string Net/ThemeName = NAME and "theme"
                                   alone removes it (each printed back); ends
                                   at the end of stdin
    x_settings.py watch WINDOW     prints "W H" for every size the X server
                                   reports the window taking (ConfigureNotify)
"""

import struct
import sys

from Xlib import X, display


def padded(data):
    return data + b"\0" * (-len(data) % 4)


def settings_property(serial, animations, others=(), theme=None):
    """The XSETTINGS bytes (least significant byte first) of integer settings:
    Gtk/EnableAnimations, then each (name, value) of others, then the string
    Net/ThemeName when a theme is given."""
    settings = b""
    for name, value in [("Gtk/EnableAnimations", animations)] + list(others):
        name = name.encode()
        settings += struct.pack("<BxH", 0, len(name)) + padded(name) + struct.pack("<Ii", serial, value)
    count = 1 + len(others)
    if theme is not None:
        name, value = b"Net/ThemeName", theme.encode()
        settings += (struct.pack("<BxH", 1, len(name)) + padded(name) + struct.pack("<II", serial, len(value))
                     + padded(value))
        count += 1
    return struct.pack("<B3xII", 0, serial, count) + settings


def own(d, animations, others=()):
    screen = d.screen()
    window = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth)
    settings = d.intern_atom("_XSETTINGS_SETTINGS")
    selection = d.intern_atom("_XSETTINGS_S0")

    published = {"animations": animations, "theme": None}

    def publish(serial):
        window.change_property(settings, settings, 8,
                               settings_property(serial, published["animations"], others, published["theme"]))
        d.sync()

    publish(0)
    window.set_selection_owner(selection, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(selection) != window:
        sys.exit("could not own _XSETTINGS_S0")
    print("ready", flush=True)

    serial = 0
    for line in sys.stdin:
        words = line.split()
        if len(words) == 2 and words[0] == "set":
            serial += 1
            published["animations"] = int(words[1])
            publish(serial)
            print(f"set {words[1]}", flush=True)
        elif len(words) in (1, 2) and words[0] == "theme":
            serial += 1
            published["theme"] = words[1] if len(words) == 2 else None
            publish(serial)
            print(" ".join(words), flush=True)


def watch(d, window_id):
    window = d.create_resource_object("window", window_id)
    window.change_attributes(event_mask=X.StructureNotifyMask)
    geometry = window.get_geometry()
    last = (geometry.width, geometry.height)
    print(f"{last[0]} {last[1]}", flush=True)
    while True:
        event = d.next_event()
        if event.type == X.ConfigureNotify and event.window == window:
            size = (event.width, event.height)
            if size != last:
                last = size
                print(f"{size[0]} {size[1]}", flush=True)


def main():
    d = display.Display()
    if sys.argv[1] == "own":
        others = [(name, int(value)) for name, value in (word.split("=", 1) for word in sys.argv[3:])]
        own(d, int(sys.argv[2]), others)
    elif sys.argv[1] == "watch":
        watch(d, int(sys.argv[2]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
