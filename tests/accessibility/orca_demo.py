"""The demo with Orca, as a blind user runs it (run by run_atspi.sh under Xvfb and a private
session bus): Orca starts with speech and braille off and its debug log on, where it writes each
utterance it would speak ("SPEECH OUTPUT: '...'"); the keys are pressed with xdotool and each step
waits for what Orca says:

- at the start the frame, the panel and the focused check box;
- Alt+F the File menu and its first item with its shortcut; Down the next item; Right the Edit
  menu and its first item; Escape the bar item; Escape again the check box the focus returns to;
- Shift+F10 opens the tool menu of the panel; Down reads its first item, Escape returns.

Exit status 77 (a skip) when Orca is not installed."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from atspi_client import check, finish, key, pump, start_bus, stop

DEMO = sys.argv[1]
if not shutil.which("orca"):
    print("orca is not installed: skipped")
    sys.exit(77)

work = tempfile.mkdtemp(prefix="velbrant-orca-")
log = os.path.join(work, "debug.out")
# Orca writes its debug log through a buffer; line by line here, so each utterance can be waited for.
RUN_ORCA = """import builtins, runpy, sys
_open = builtins.open
def line_buffered(path, mode='r', *args, **kwargs):
    if path == sys.argv[-1] and 'w' in mode:
        kwargs['buffering'] = 1
    return _open(path, mode, *args, **kwargs)
builtins.open = line_buffered
sys.argv = ['orca'] + sys.argv[1:]
# Orca refuses to start while another Orca of the same user runs (it looks for processes named
# orca), and such checks on a machine that runs several test sessions at once see each other's:
# this one is alone on its own buses, and goes by a name of its own.
main = runpy.run_path('/usr/bin/orca', run_name='orca_launcher')['main']
main.__globals__['otherOrcas'] = lambda: []
main.__globals__['setProcessName'] = lambda name: main.__globals__['sys'].argv.__setitem__(0, name)
sys.exit(main())
"""


def spoken():
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            return re.findall(r"SPEECH OUTPUT: '(.*?)'\{", f.read())
    except FileNotFoundError:
        return []


def says(mark, *utterances, seconds=15.0):
    """Waits until Orca has said each utterance, in order, after the first MARK utterances."""
    end = time.time() + seconds
    while time.time() < end:
        now = spoken()[mark:]
        at = 0
        for u in utterances:
            try:
                at = now.index(u, at) + 1
            except ValueError:
                break
        else:
            return True
        pump(0.1)
    return False


def step(keys, *utterances):
    mark = len(spoken())
    for k in keys:
        key(k)
    ok = says(mark, *utterances)
    check(ok, "%s: Orca says %s" % ("+".join(keys) if keys else "at the start", " / ".join(repr(u) for u in utterances)))
    if not ok:
        print("     it said: %r" % spoken()[mark:])


launcher = start_bus()
demo = orca = None
try:
    demo = subprocess.Popen([DEMO])
    pump(2)
    env = dict(os.environ, GSETTINGS_BACKEND="memory")
    orca = subprocess.Popen(["/usr/bin/python3", "-c", RUN_ORCA, "--disable", "speech", "--disable", "braille",
                             "--user-prefs", os.path.join(work, "prefs"), "--debug-file", log],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    step([], "Velbrant Demo frame.", "MainMenu menu bar visible check box not checked.")
    step(["alt+f"], "File menu", "New Ctrl+N.")
    step(["Down"], "Open Ctrl+O.")
    step(["Right"], "Edit menu", "Cut Ctrl+X.")
    step(["Escape"], "Edit menu.")
    step(["Escape"], "MainMenu menu bar visible check box not checked.")
    step(["shift+F10", "Down"], "Cut Ctrl+X.")
    step(["Escape"], "MainMenu menu bar visible check box not checked.")
finally:
    stop(orca)
    stop(demo)
    stop(launcher)
    shutil.rmtree(work, ignore_errors=True)

finish()
