"""Whatever control holds the keyboard inside the calculator, ghosting gives
the keyboard back to the window the user came from: after Tab moved the focus
to a control, Ctrl+H and the pointer leaving (moved like a mouse, XTEST
motion) both leave the next keys to the user's terminal. Under openbox and
xfwm4; the terminal is an xterm whose shell writes what is typed to a file."""

import subprocess
import unittest

from desktop_pointer import FAR_AWAY, PointerDesktopTestCase
from desktop_session import stop_process_group, wait_until_active
from velmor_e2e import rect_centre, wait_for

TERMINAL_GEOMETRY = "60x15+1100+600"
TERMINAL_INSIDE = (1250, 680)


class Terminal:
    """An xterm whose shell records each line typed in it."""

    def __init__(self, display, artefacts):
        self.typed_path = artefacts / "typed.txt"
        window_path = artefacts / "xterm-window.txt"
        script = f"echo $WINDOWID > {window_path}; stty -echo; exec cat > {self.typed_path}"
        self.process = subprocess.Popen(["xterm", "-geometry", TERMINAL_GEOMETRY, "-e", "sh", "-c", script],
                                        env=display.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(lambda: window_path.exists() and window_path.read_text().strip(), what="the xterm to start")
        self.window = window_path.read_text().strip()

    def lines(self):
        return self.typed_path.read_text().split() if self.typed_path.exists() else []

    def wait_for_lines(self, expected):
        wait_for(lambda: self.lines() == expected, what=f"the xterm to get {expected}; it got {self.lines()}")

    def stop(self):
        stop_process_group(self.process)


class KeyboardComesBackAfterTabTest(PointerDesktopTestCase):
    def start(self, window_manager):
        self.start_window_manager(window_manager)
        terminal = Terminal(self.display, self.artefacts)
        self.addCleanup(terminal.stop)
        return terminal

    def type_in_terminal(self, app, terminal, text, expected):
        wait_until_active(self.display, terminal.window)
        app.key(*text, "Return")
        terminal.wait_for_lines(expected)

    def check_keyboard_comes_back(self, window_manager):
        terminal = self.start(window_manager)

        # The user works in the terminal, then starts the calculator, which
        # the window manager gives the keyboard.
        self.pointer.glide_in(TERMINAL_INSIDE)
        self.display.xdotool("click", "1")
        wait_until_active(self.display, terminal.window)
        app = self.launch()
        wait_until_active(self.display, app.window)
        self.pointer.glide_in(app.content_point(60, 100))

        # Tab puts the focus on a control; Ctrl+H ghosts.
        app.key("Tab")
        self.screenshot(f"{window_manager}-tab")
        app.key("ctrl+h")
        ghost = app.wait_for_ghost()
        self.type_in_terminal(app, terminal, "7", ["7"])

        # Resting on the ghost opens the calculator with the keys; Tab, then
        # the pointer leaves.
        self.pointer.glide_in(rect_centre(ghost))
        app.wait_for_full_window()
        wait_until_active(self.display, app.window)
        self.pointer.glide_in(app.content_point(60, 100))
        app.key("Tab", "Tab")
        self.pointer.glide(FAR_AWAY)
        app.wait_for_ghost()
        self.type_in_terminal(app, terminal, "8", ["7", "8"])

    def test_under_openbox(self):
        self.check_keyboard_comes_back("openbox")

    def test_under_xfwm4(self):
        self.check_keyboard_comes_back("xfwm4")


if __name__ == "__main__":
    unittest.main()
