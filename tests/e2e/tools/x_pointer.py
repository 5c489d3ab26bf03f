"""Moves the one X pointer as a mouse does, through XTEST motion in small
steps (a warp, as `xdotool mousemove` does, carries no raw motion), reads
where the server says it is, and asks the window manager what a panel or a
window menu asks: to make a window full-screen or sticky (on every
workspace; _NET_WM_STATE), or to show the desktop or stop showing it
(_NET_SHOWING_DESKTOP, a panel's "show desktop" button). Needs python3-xlib:
run it with /usr/bin/python3.

    x_pointer.py glide X Y [STEP_PIXELS] [PAUSE_SECONDS]
    x_pointer.py where          -> "X Y CHILD" (CHILD: the root's child under the pointer, 0 for none)
    x_pointer.py fullscreen WINDOW
    x_pointer.py sticky WINDOW
    x_pointer.py show-desktop 1|0
"""

import sys
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest


def glide(d, x, y, step=12, pause=0.006):
    root = d.screen().root
    here = root.query_pointer()
    x0, y0 = here.root_x, here.root_y
    count = max(abs(x - x0), abs(y - y0)) // step + 1
    for i in range(1, count + 1):
        xtest.fake_input(d, X.MotionNotify, x=x0 + (x - x0) * i // count, y=y0 + (y - y0) * i // count)
        d.sync()
        time.sleep(pause)


def where(d):
    here = d.screen().root.query_pointer()
    child = here.child.id if here.child else 0
    return f"{here.root_x} {here.root_y} {child}"


def ask_window_manager(d, window, message_type, data):
    """Sends the root a client message about window, as EWMH has clients do."""
    root = d.screen().root
    message = protocol.event.ClientMessage(window=window, client_type=d.intern_atom(message_type),
                                           data=(32, data + [0] * (5 - len(data))))
    root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()


def add_state(d, window, state):
    """Adds a _NET_WM_STATE_<state> to the window (source 1: an application)."""
    target = d.create_resource_object("window", window)
    ask_window_manager(d, target, "_NET_WM_STATE", [1, d.intern_atom(f"_NET_WM_STATE_{state}"), 0, 1])


def main(args):
    d = display.Display()
    if args[0] == "glide":
        step = int(args[3]) if len(args) > 3 else 12
        pause = float(args[4]) if len(args) > 4 else 0.006
        glide(d, int(args[1]), int(args[2]), step, pause)
    elif args[0] == "where":
        print(where(d))
    elif args[0] == "fullscreen":
        add_state(d, int(args[1], 0), "FULLSCREEN")
    elif args[0] == "sticky":
        add_state(d, int(args[1], 0), "STICKY")
    elif args[0] == "show-desktop":
        ask_window_manager(d, d.screen().root, "_NET_SHOWING_DESKTOP", [int(args[1])])
    else:
        raise SystemExit(f"unknown command {args[0]}")
    d.close()


if __name__ == "__main__":
    main(sys.argv[1:])
