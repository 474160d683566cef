"""What the AT-SPI2 client scripts share (run by run_atspi.sh under Xvfb and a private session
bus): checks that print one line each, the at-spi2-core bus launcher with assistive technology
turned on through org.a11y.Status, a pyatspi event log, waiting while GLib's main context runs,
looking nodes up and keys pressed with xdotool."""
import subprocess
import time

import pyatspi
from gi.repository import GLib

failures = []
events = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def gdbus(*args):
    return subprocess.run(["gdbus", "call", "--session"] + list(args), capture_output=True, text=True)


def pump(seconds):
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(predicate, seconds=10.0):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.05)
        try:
            value = predicate()
        except Exception:  # an object that went away meanwhile
            value = None
        if value:
            return value
    return None


def states(node):
    return set(node.getState().getStates())


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def find(node, role, name=None, depth=8):
    if node is None or depth < 0:
        return None
    try:
        if node.getRole() == role and (name is None or node.name == name):
            return node
        for child in children(node):
            found = find(child, role, name, depth - 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def click(x, y, button=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)


def on_event(event):
    try:
        source = event.source
        name, role = source.name, source.getRole()
    except Exception:
        name, role = None, None
    events.append((event.type, name, role, event.detail1))


def events_since(mark, kind):
    return [e for e in events[mark:] if str(e[0]) == kind]


def start_bus():
    """Starts the bus launcher, turns assistive technology on and listens; the launcher's process."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    if not wait_for(lambda: gdbus("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
                                  "org.a11y.Bus.GetAddress").returncode == 0):
        launcher.terminate()
        raise SystemExit("the accessibility bus launcher did not start")
    gdbus("--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method",
          "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>")
    pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", "object:state-changed:showing",
                                           "object:state-changed:checked", "object:children-changed", "focus:",
                                           "window:create", "window:activate")
    return launcher


def application_with_frame(frame_name):
    """The application on the bus that shows a frame named so, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for a in children(desktop):
        if a is not None and find(a, pyatspi.ROLE_FRAME, frame_name, 1) is not None:
            return a
    return None


def stop(process):
    if process is None:
        return
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


def finish():
    if failures:
        print("%d failed: %s" % (len(failures), "; ".join(failures)))
        raise SystemExit(1)
    print("all passed")
