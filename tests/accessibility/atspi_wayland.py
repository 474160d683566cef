"""The demo on the Wayland backend as a screen reader meets it (run by tests/wayland/sway-session.sh
under dbus-run-session, in a headless sway without DISPLAY): no X root window publishes the
accessibility bus, so the bridge finds it through the session bus (org.a11y.Bus.GetAddress). The
tree is read, and DoAction on File opens its drop-down with its items."""
import subprocess
import sys

import pyatspi

from atspi_client import application_with_frame, check, children, find, finish, start_bus, stop, wait_for

DEMO = sys.argv[1]

launcher = start_bus()
demo = None
try:
    demo = subprocess.Popen([DEMO])
    app = wait_for(lambda: application_with_frame("Velbrant Demo"), 20)
    if not check(app is not None, "the demo on Wayland is on the accessibility bus"):
        raise SystemExit(1)
    bar = find(find(app, pyatspi.ROLE_FRAME, "Velbrant Demo", 1), pyatspi.ROLE_MENU_BAR)
    check(bar is not None and [c.name for c in children(bar)] == ["File", "Edit", "Search", "Windows", "Help"],
          "its menu bar: File, Edit, Search, Windows, Help")
    file_item = children(bar)[0]
    check(file_item.queryAction().doAction(0), "DoAction on File")
    items = wait_for(lambda: file_item.childCount > 0 and children(file_item)) or []
    check(bool(items) and pyatspi.STATE_EXPANDED in file_item.getState().getStates(), "opens its drop-down")
finally:
    stop(demo)
    stop(launcher)

finish()
