"""How many clients of the X server a copy is, under openbox: every copy
holds JUCE's connection and the pointer's, nothing more, so a crowd of copies
leaves the server room for everything else on the desktop.

A connection is counted from the server's side: the copy's Unix sockets whose
peer is one of the X server's own sockets (`ss -xp`)."""

import re
import subprocess
import unittest

from desktop import DesktopTestCase
from velmor_e2e import APP_PATH

# JUCE's connection, and the pointer source's.
CONNECTIONS_PER_COPY = 2

# A server that takes 64 clients, as some kiosks and remote desktops are set up.
SMALL_SERVER_CLIENTS = 64
COPIES_ON_SMALL_SERVER = 12

# ss -xpn: "u_str ESTAB 0 0 <path or *> <inode> <peer path or *> <peer inode> users:(("name",pid=1,fd=2),...)"
SOCKET_LINE = re.compile(r"^u_str\s+\S+\s+\d+\s+\d+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s+users:\((.*)\)\s*$")
SOCKET_USER = re.compile(r"pid=(\d+)")


def unix_sockets():
    """{inode: (peer inode, {pids holding it})} of every connected Unix stream socket."""
    result = subprocess.run(["ss", "-xpn"], capture_output=True, text=True, timeout=30, check=True)
    sockets = {}
    for line in result.stdout.splitlines():
        match = SOCKET_LINE.match(line)
        if match:
            pids = {int(pid) for pid in SOCKET_USER.findall(match.group(3))}
            sockets[int(match.group(1))] = (int(match.group(2)), pids)
    return sockets


class XClientsTest(DesktopTestCase):
    window_manager = "openbox"
    display_args = ("-maxclients", str(SMALL_SERVER_CLIENTS))

    def x_connections(self, pid):
        """How many connections to this test's X server the process holds."""
        sockets = unix_sockets()
        server = self.display.process.pid
        server_sockets = {inode for inode, (_, pids) in sockets.items() if server in pids}
        return sum(1 for peer, pids in sockets.values() if pid in pids and peer in server_sockets)

    def test_a_copy_is_two_clients_and_a_small_server_takes_twelve_copies_with_room_left(self):
        home = self.new_home()
        apps = []
        for _ in range(COPIES_ON_SMALL_SERVER):
            app = self.launch(home=home)
            app.wait_for_window(timeout=60)
            apps.append(app)

        # Open, then as ghosts: no part opens a connection of its own later.
        self.assertEqual(self.x_connections(apps[0].pid), CONNECTIONS_PER_COPY, "open")
        subprocess.run([APP_PATH, "--ghost-all"], env=dict(self.display.env, HOME=home), check=True,
                       capture_output=True, timeout=30)
        apps[0].wait_for_ghost(timeout=30)
        for app in apps:
            self.assertEqual(self.x_connections(app.pid), CONNECTIONS_PER_COPY, f"pid {app.pid}")

        # Room is left: another client connects, and every copy still answers.
        info = subprocess.run(["xdpyinfo"], env=self.display.env, capture_output=True, text=True, timeout=30)
        self.assertEqual(info.returncode, 0, info.stderr)
        for app in apps:
            self.assertTrue(app.running(), f"pid {app.pid} ended")


if __name__ == "__main__":
    unittest.main()
