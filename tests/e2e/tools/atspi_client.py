"""A screen reader's side of the accessibility bus, as Orca reads it: libatspi
through its GObject bindings. Run with Debian's own python3 (/usr/bin/python3),
with DBUS_SESSION_BUS_ADDRESS and DISPLAY of the session under test.

    atspi_client.py tree APP                  the application's tree, as JSON
    atspi_client.py press APP NAME...         presses buttons by name (Action)
    atspi_client.py press-panel APP NAME      activates a panel (a ghost) by name
    atspi_client.py set-value APP NAME VALUE  sets a slider's value (Value)
    atspi_client.py focus APP NAME            gives a control the focus (Component)
    atspi_client.py listen APP EVENT...       prints "ready", then each event as a JSON line

APP is the application's name on the registry. Every command waits up to ten
seconds for the application to appear."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Atspi.init()


def find_application(name, timeout=10.0):
    deadline = time.monotonic() + timeout
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_name() == name:
                    return app
            except GLib.Error:
                continue
        if time.monotonic() > deadline:
            raise SystemExit(f"no application named {name!r} on the registry")
        time.sleep(0.1)


def states_of(node):
    state_set = node.get_state_set()
    return sorted(s.value_nick for s in state_set.get_states()) if state_set else []


def describe(node, path):
    entry = {"path": path, "role": node.get_role_name(), "name": node.get_name(), "states": states_of(node)}
    interfaces = node.get_interfaces()
    entry["interfaces"] = list(interfaces)
    if "Action" in interfaces:
        count = Atspi.Action.get_n_actions(node)
        entry["actions"] = [Atspi.Action.get_action_name(node, i) for i in range(count)]
        entry["key"] = Atspi.Action.get_key_binding(node, 0) if count else ""
    if "Text" in interfaces:
        entry["text"] = Atspi.Text.get_text(node, 0, -1)
    if "Value" in interfaces:
        entry["value"] = {"current": Atspi.Value.get_current_value(node),
                          "minimum": Atspi.Value.get_minimum_value(node),
                          "maximum": Atspi.Value.get_maximum_value(node),
                          "step": Atspi.Value.get_minimum_increment(node)}
    return entry


def walk(node, path="", entries=None):
    entries = [] if entries is None else entries
    entries.append(describe(node, path))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, f"{path}/{i}", entries)
    return entries


def find_control(app, name, roles=None):
    """The first showing control with the given name (and role)."""
    def search(node):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            if child.get_name() == name and (roles is None or child.get_role_name() in roles) \
                    and "showing" in states_of(child):
                return child
            found = search(child)
            if found is not None:
                return found
        return None
    found = search(app)
    if found is None:
        raise SystemExit(f"no showing control named {name!r}")
    return found


def main(argv):
    command, app_name, rest = argv[1], argv[2], argv[3:]
    app = find_application(app_name)

    if command == "tree":
        print(json.dumps(walk(app)))
    elif command == "press":
        for name in rest:
            control = find_control(app, name, ("push button", "toggle button", "check box"))
            if not Atspi.Action.do_action(control, 0):
                raise SystemExit(f"{name!r} refused its action")
            time.sleep(0.15)
        print("pressed")
    elif command == "press-panel":
        if not Atspi.Action.do_action(find_control(app, rest[0], ("panel",)), 0):
            raise SystemExit(f"{rest[0]!r} refused its action")
        print("pressed")
    elif command == "set-value":
        control = find_control(app, rest[0], ("slider",))
        print(json.dumps(Atspi.Value.set_current_value(control, float(rest[1]))))
    elif command == "focus":
        control = find_control(app, rest[0])
        print(json.dumps(Atspi.Component.grab_focus(control)))
    elif command == "listen":
        loop = GLib.MainLoop()

        def on_event(event):
            source = event.source
            try:
                data = event.any_data
                if isinstance(data, Atspi.Accessible):
                    data = data.get_name()
                line = {"type": event.type, "detail1": event.detail1, "detail2": event.detail2,
                        "data": data if isinstance(data, (str, int, float)) else None,
                        "role": source.get_role_name(), "name": source.get_name(), "time": time.monotonic()}
            except GLib.Error as error:
                line = {"type": event.type, "error": str(error)}
            print(json.dumps(line), flush=True)

        listener = Atspi.EventListener.new(on_event)
        for event_type in rest:
            listener.register(event_type)
        print("ready", flush=True)
        loop.run()
    else:
        raise SystemExit(f"unknown command {command!r}")


if __name__ == "__main__":
    main(sys.argv)
