"""`velbrant view` as a screen reader meets it over AT-SPI2 (run by run_atspi.sh under Xvfb and a
private session bus), on a form with a main menu, a popup menu and a few controls
(data/ViewForm.vfm):

- the tree: the frame "Notes", its menu bar File, View, the button, the check box and the label
  that reads its text;
- Alt+F shows File with its items, their roles, hint and key binding; Down sends focused on the
  next enabled item; Right opens a submenu (children added), Escape closes it;
- DoAction on a check item runs it as a click does: the menu closes and the item is checked when
  File opens again;
- a right click on the panel shows the popup menu; DoAction on its "Pin" checks it.
"""
import subprocess
import sys

import pyatspi

from atspi_client import (application_with_frame, check, children, click, events, events_since, find, finish, key,
                          start_bus, states, stop, wait_for)

VELBRANT, FORM = sys.argv[1], sys.argv[2]
ITEM_ROLES = (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU)

launcher = start_bus()
view = None
try:
    view = subprocess.Popen([VELBRANT, "view", FORM], stdout=subprocess.DEVNULL)
    app = wait_for(lambda: application_with_frame("Notes"), 20)
    if not check(app is not None, "velbrant view is on the accessibility bus"):
        raise SystemExit(1)
    frame = find(app, pyatspi.ROLE_FRAME, "Notes", 1)
    check(pyatspi.STATE_ACTIVE in states(frame), "frame 'Notes', active")
    bar = find(frame, pyatspi.ROLE_MENU_BAR)
    check(bar is not None and [c.name for c in children(bar)] == ["File", "View"], "its menu bar: File, View")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Save") is not None, "push button 'Save'")
    check(find(frame, pyatspi.ROLE_CHECK_BOX, "Wrap lines") is not None, "check box 'Wrap lines'")
    label = find(frame, pyatspi.ROLE_LABEL, "No note open")
    check(label is not None and label.queryText().getText(0, -1) == "No note open", "the label reads its text")

    # Alt+F: File with its items.
    file_item = children(bar)[0]
    key("alt+f")
    shown = wait_for(lambda: file_item.childCount > 0 and children(file_item)) or []
    check(bool(shown) and pyatspi.STATE_EXPANDED in states(file_item), "Alt+F expands File, whose items hang under it")
    items = {i.name: i for i in shown}
    roles = [i.getRole() for i in shown]
    check(roles == [pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_SEPARATOR, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_MENU],
          "New, a separator, the check item Read only, the submenu Recent")
    new = items.get("New")
    check(new is not None and new.description == "Starts a new note", "New's hint is its description")
    check(new is not None and new.queryAction().getKeyBinding(0) == "n;;<Control>N", "New's key binding")
    recent = items.get("Recent")
    check(recent is not None and pyatspi.STATE_EXPANDABLE in states(recent), "Recent is expandable")

    # Down: the focus moves to the next enabled item, as the menu's selection does.
    focused = [n for n, i in items.items() if pyatspi.STATE_FOCUSED in states(i)]
    mark = len(events)
    key("Down")
    got = wait_for(lambda: [e for e in events_since(mark, "object:state-changed:focused") if e[3] == 1])
    check(bool(got) and got[-1][1] != (focused[0] if focused else None) and got[-1][1] in items,
          "Down sends focused on the next item (%s)" % (got[-1][1] if got else None))
    # Down to Recent, Right opens it.
    while wait_for(lambda: pyatspi.STATE_FOCUSED in states(recent), 0.3) is None:
        key("Down")
        if len(events) - mark > 40:
            break
    mark = len(events)
    key("Right")
    sub = wait_for(lambda: recent.childCount > 0 and children(recent)) or []
    check([i.name for i in sub] == ["Shopping", "Ideas"] and pyatspi.STATE_EXPANDED in states(recent), "Right opens Recent")
    check(bool(events_since(mark, "object:children-changed:add")), "with children-changed")
    key("Escape")
    check(wait_for(lambda: recent.childCount == 0) is not None and pyatspi.STATE_EXPANDED not in states(recent),
          "Escape closes the submenu")

    # DoAction on Read only: the menu closes, the item is checked.
    read_only = items.get("Read only")
    check(read_only is not None and read_only.queryAction().doAction(0), "DoAction on Read only")
    check(wait_for(lambda: file_item.childCount == 0) is not None, "closes the menu")
    key("alt+f")
    opened = wait_for(lambda: file_item.childCount > 0)
    read_only = opened and find(file_item, pyatspi.ROLE_CHECK_MENU_ITEM, "Read only", 1)
    check(bool(read_only) and pyatspi.STATE_CHECKED in states(read_only), "and Read only is checked")
    key("Escape")
    key("Escape")
    wait_for(lambda: file_item.childCount == 0)

    # The popup menu of the panel.
    panel = find(frame, pyatspi.ROLE_PANEL, "Right click for the note menu")
    check(panel is not None, "the panel")
    if panel is not None:
        x, y, w, h = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        click(x + w - 20, y + h - 10, 3)
        popup = wait_for(lambda: find(app, pyatspi.ROLE_POPUP_MENU, None, 1))
        check(popup is not None and [i.name for i in children(popup)] == ["Pin", "Delete"], "a right click shows Pin, Delete")
        pin = popup and find(popup, pyatspi.ROLE_CHECK_MENU_ITEM, "Pin", 1)
        check(bool(pin) and pin.queryAction().doAction(0), "DoAction on Pin")
        check(wait_for(lambda: find(app, pyatspi.ROLE_POPUP_MENU, None, 1) is None) is not None, "closes the popup")
        click(x + w - 20, y + h - 10, 3)
        popup = wait_for(lambda: find(app, pyatspi.ROLE_POPUP_MENU, None, 1))
        pin = popup and find(popup, pyatspi.ROLE_CHECK_MENU_ITEM, "Pin", 1)
        check(bool(pin) and pyatspi.STATE_CHECKED in states(pin), "and Pin is checked")
        key("Escape")
finally:
    stop(view)
    stop(launcher)

finish()
