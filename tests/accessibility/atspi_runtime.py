"""Controls made, moved and freed at run time as a screen reader meets them over AT-SPI2 (run by
run_atspi.sh under Xvfb and a private session bus), on programs/runtime_controls.cpp:

- DoAction on "Add" makes a button in the panel "Holder": children-changed:add comes from the
  panel, and the button is read among its children;
- "Move" moves it to the frame: it leaves the panel and comes to the frame;
- "Free" frees it: children-changed:remove comes from the frame, and the reader that still holds
  the button sees it defunct and gets an error when it asks it, while the rest of the tree reads on.
"""
import subprocess
import sys

import pyatspi

from atspi_client import (application_with_frame, check, children, events, events_since, find, finish, start_bus,
                          states, stop, wait_for)

PROGRAM = sys.argv[1]
MADE = "Made at run time"

launcher = start_bus()
program = None
try:
    program = subprocess.Popen([PROGRAM])
    app = wait_for(lambda: application_with_frame("Runtime Controls"), 20)
    if not check(app is not None, "the program is on the accessibility bus"):
        raise SystemExit(1)
    frame = find(app, pyatspi.ROLE_FRAME, "Runtime Controls", 1)
    holder = find(frame, pyatspi.ROLE_PANEL, "Holder", 1)
    buttons = {b: find(frame, pyatspi.ROLE_PUSH_BUTTON, b, 1) for b in ("Add", "Move", "Free")}
    check(holder is not None and holder.childCount == 0, "the panel 'Holder', empty")
    check(all(buttons.values()), "the buttons Add, Move, Free")

    def press(name):
        buttons[name].queryAction().doAction(0)

    # Made in a click: it comes to the panel.
    mark = len(events)
    press("Add")
    added = wait_for(lambda: [e for e in events_since(mark, "object:children-changed:add") if e[1] == "Holder"])
    check(bool(added) and added[0][3] == 0, "children-changed:add from the panel, at index 0")
    made = wait_for(lambda: find(holder, pyatspi.ROLE_PUSH_BUTTON, MADE, 1))
    check(made is not None and made.getIndexInParent() == 0, "the new button is the panel's first child")
    check(made is not None and pyatspi.STATE_SHOWING in states(made), "and shows")

    # Moved: it leaves the panel, then comes to the frame.
    mark = len(events)
    press("Move")
    came = wait_for(lambda: [e for e in events_since(mark, "object:children-changed:add") if e[1] == "Runtime Controls"])
    left = [e for e in events_since(mark, "object:children-changed:remove") if e[1] == "Holder"]
    check(bool(came) and bool(left), "Move: removed from the panel, added to the frame")
    check(wait_for(lambda: holder.childCount == 0) is not None or holder.childCount == 0, "the panel is empty again")
    moved = wait_for(lambda: find(frame, pyatspi.ROLE_PUSH_BUTTON, MADE, 1))
    check(moved is not None, "the button is read under the frame")

    # Freed: it goes from the frame; a reader holding it gets an error, never a stale answer.
    held = moved
    count = frame.childCount
    mark = len(events)
    press("Free")
    gone = wait_for(lambda: [e for e in events_since(mark, "object:children-changed:remove") if e[1] == "Runtime Controls"])
    check(bool(gone), "Free: children-changed:remove from the frame")
    check(wait_for(lambda: frame.childCount == count - 1) is not None, "the frame has one child less")
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, MADE, 1) is None, "the button is not read any more")
    # libatspi marks it defunct on the event; a call that reaches the program is answered with
    # the error for a gone object (UnknownObject, "... is gone").
    check(pyatspi.STATE_DEFUNCT in states(held), "the held button is defunct")
    try:
        held.getRoleName()
        answer = "an answer"
    except Exception as e:  # what a reader meets for a gone object
        answer = str(e)
    check("is gone" in answer, "asked, the held button answers with an error: " + answer)
    check(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Add", 1) is not None, "the rest of the tree reads on")
    check(program.poll() is None, "the program runs on")
    # And again: a button made after one was freed is a new object for the reader.
    mark = len(events)
    press("Add")
    again = wait_for(lambda: find(holder, pyatspi.ROLE_PUSH_BUTTON, MADE, 1))
    check(again is not None and again.path != held.path, "a button made again has a new path")
finally:
    stop(program)
    stop(launcher)
finish()
