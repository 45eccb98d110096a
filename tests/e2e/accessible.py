#!/usr/bin/python3
"""Reads Kelvarn's window through the screen reader's tree (AT-SPI), as a
screen reader would, and checks what each control is called, that Tab
reaches each one in turn, and that a drive list's value, its text, follows
its drive while its name stays what the list is.
   accessible.py <the drive Kelvarn starts on>
It drives the keyboard with xdotool; the window has the focus."""
import subprocess
import sys
import time

import pyatspi

drive = sys.argv[1]


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def until(what, probe, timeout=15):
    """Polls probe every tenth of a second until it gives something true."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        try:
            last = probe()
            if last:
                return last
        except Exception as error:  # an object gone while it was read
            last = error
        time.sleep(0.1)
    fail(f"{what} (last seen: {last!r})")


def kelvarn_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == "Kelvarn":
            for j in range(application.childCount):
                window = application.getChildAtIndex(j)
                if window.name == "Kelvarn":
                    return window
    return None


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


window = until("Kelvarn's window in the screen reader's tree", kelvarn_window)
# The fourteen controls, in tab order; the two timers show nothing.
expected = [
    ("combo box", "Left pane drive list"),
    ("list", "Left pane directory list"),
    ("list", "Left pane file list"),
    ("combo box", "Right pane drive list"),
    ("list", "Right pane directory list"),
    ("list", "Right pane file list"),
    ("push button", "Left pane Copy"),
    ("push button", "Left pane Move"),
    ("push button", "Left pane Erase"),
    ("push button", "Right pane Copy"),
    ("push button", "Right pane Move"),
    ("push button", "Right pane Erase"),
    ("push button", "Exit"),
    ("label", None),  # what the clock shows
]


def controls():
    return [window.getChildAtIndex(i) for i in range(window.childCount)]


def seen():
    return [(c.getRoleName(), None if c.getRoleName() == "label" else c.name) for c in controls()]


until(f"the controls of the window, named {expected}", lambda: seen() == expected)


def value(control):
    """What a screen reader reads as a combo box's value: its text."""
    return control.queryText().getText(0, -1)


# Each drive list shows its drive once the mount table is read.
for i in (0, 3):
    until(f"{expected[i][1]!r} showing {drive!r}", lambda: value(controls()[i]) == drive)
clock = controls()[13]
if clock.description != "Time and date":
    fail(f"the clock label is described as {clock.description!r}")


def focused():
    return [i for i, c in enumerate(controls()) if c.getState().contains(pyatspi.STATE_FOCUSED)]


# Tab goes through the thirteen controls that take the focus, and round.
for i in list(range(13)) + [0]:
    until(f"the focus on {expected[i][1]!r}", lambda: focused() == [i])
    if not controls()[i].getState().contains(pyatspi.STATE_FOCUSABLE):
        fail(f"{expected[i][1]!r} does not say that it takes the focus")
    key("Tab")
    until("the focus moving on", lambda: focused() != [i])
key("shift+Tab")
until("the focus back on the left drive list", lambda: focused() == [0])

# Another drive: the list's value says so, and its name stays.
key("Home")
other = until("the left drive list's value following its drive",
              lambda: value(controls()[0]) != drive and value(controls()[0]))
if not other.startswith("/"):
    fail(f"after picking another drive the left drive list shows {other!r}")
if controls()[0].name != expected[0][1]:
    fail(f"after picking another drive the left drive list is called {controls()[0].name!r}")
print("the accessible names of the 14 controls and the focus through them are as expected")
