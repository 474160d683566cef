"""The demo as a screen reader meets it over AT-SPI2 (run by run_atspi.sh under Xvfb and a
private session bus). Starts the at-spi2-core bus launcher, turns assistive technology on through
org.a11y.Status, listens to events with pyatspi, starts the demo and drives it with xdotool:

- the tree: the frame "Velbrant Demo", its menu bar File, Edit, Search, Windows, Help, the check
  boxes and buttons by name;
- Alt+F shows the File menu with its items and separators; Down sends focused on the next
  enabled item; Escape ends with showing false;
- a right click on the first panel shows the tool menu, whose "Enabled" item is checked;
- DoAction on an item runs it: its message box appears on the bus.
"""
import subprocess
import sys

import pyatspi

from atspi_client import check, children, click, events, events_since, find, finish, key, start_bus, states, stop, wait_for

DEMO = sys.argv[1]

launcher = start_bus()
demo = None
try:
    demo = subprocess.Popen([DEMO])

    def the_app():
        desktop = pyatspi.Registry.getDesktop(0)
        for a in children(desktop):
            if a is not None and a.name == "Velbrant Demo":
                return a
        return None

    app = wait_for(the_app, 20)
    if not check(app is not None, "the demo is on the accessibility bus"):
        sys.exit(1)
    frame = wait_for(lambda: find(app, pyatspi.ROLE_FRAME, "Velbrant Demo"))
    check(frame is not None, "frame 'Velbrant Demo'")
    bar = find(frame, pyatspi.ROLE_MENU_BAR)
    check(bar is not None and [c.name for c in children(bar)] == ["File", "Edit", "Search", "Windows", "Help"],
          "its menu bar: File, Edit, Search, Windows, Help")
    for name in ["MainMenu menu bar visible", "File menu", "Use System Font"]:
        check(find(frame, pyatspi.ROLE_CHECK_BOX, name) is not None, "check box '%s'" % name)
    for name in ["Change menu font", "Free DoubleBuffer Resources"]:
        button = find(frame, pyatspi.ROLE_PUSH_BUTTON, name)
        check(button is not None and button.queryAction().getName(0) == "click", "push button '%s' with its action" % name)

    # Alt+F: the File menu shows with its items and separators.
    file_item = children(bar)[0]
    key("alt+f")
    # The bar item is the menu: its items hang under it while it is open.
    items = wait_for(lambda: file_item.childCount > 0 and children(file_item)) or []
    check(bool(items) and pyatspi.STATE_EXPANDED in states(file_item), "Alt+F expands File")
    check(bool(items) and file_item.getRole() == pyatspi.ROLE_MENU and all(pyatspi.STATE_SHOWING in states(i) for i in items),
          "the File menu shows")
    check(any(i.getRole() == pyatspi.ROLE_SEPARATOR for i in items), "with separators")
    check(sum(1 for i in items if i.getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                   pyatspi.ROLE_MENU)) >= 3, "and items")
    focused_now = [i for i in items if pyatspi.STATE_FOCUSED in states(i)]

    # Down: focused on the next enabled item.
    mark = len(events)
    key("Down")
    got = wait_for(lambda: [e for e in events_since(mark, "object:state-changed:focused") if e[3] == 1])
    check(bool(got), "Down sends focused")
    if got:
        target = [i for i in items if i.name == got[-1][1]]
        check(bool(target) and pyatspi.STATE_ENABLED in states(target[0]) and
              (not focused_now or target[0].name != focused_now[0].name),
              "on the next enabled item (%s)" % got[-1][1])

    # Escape until the menu is gone: showing false.
    mark = len(events)
    key("Escape")
    key("Escape")
    gone = wait_for(lambda: [e for e in events_since(mark, "object:state-changed:showing") if e[3] == 0])
    check(bool(gone), "Escape ends with showing false")

    # A right click on the first panel: the tool menu with its checked "Enabled" item.
    panel = find(frame, pyatspi.ROLE_PANEL, "sample toolmenu (right click here)   ")
    check(panel is not None, "the first panel")
    if panel is not None:
        x, y, w, h = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        click(x + w - 20, y + h // 2, 3)
        popup = wait_for(lambda: find(app, pyatspi.ROLE_POPUP_MENU, None, 2))
        check(popup is not None, "the right click shows the tool menu")
        enabled = popup and find(popup, pyatspi.ROLE_CHECK_MENU_ITEM, "Enabled", 1)
        check(bool(enabled) and pyatspi.STATE_CHECKED in states(enabled), "whose 'Enabled' item is checked")
        key("Escape")
        wait_for(lambda: find(app, pyatspi.ROLE_POPUP_MENU, None, 2) is None)

    # DoAction runs an item: Help's About shows its message box.
    help_item = children(bar)[4]
    help_item.queryAction().doAction(0)
    opened = wait_for(lambda: help_item.childCount > 0)
    check(bool(opened), "DoAction on Help opens its menu")
    about = opened and find(help_item, pyatspi.ROLE_MENU_ITEM, "About", 1)
    check(bool(about), "with 'About'")
    if about:
        mark = len(events)
        about.queryAction().doAction(0)
        box = wait_for(lambda: find(app, pyatspi.ROLE_ALERT, None, 1) or find(app, pyatspi.ROLE_DIALOG, None, 1))
        check(box is not None, "DoAction on About shows its message box on the bus")
        check(bool(events_since(mark, "window:create")), "with window:create")
        if box is not None:
            check(find(box, pyatspi.ROLE_LABEL) is not None and find(box, pyatspi.ROLE_PUSH_BUTTON, "OK") is not None,
                  "its text and its OK button")
            key("Return")
            check(wait_for(lambda: find(app, pyatspi.ROLE_ALERT, None, 1) is None), "Return closes it")
finally:
    stop(demo)
    stop(launcher)

finish()
