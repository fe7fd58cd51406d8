#!/usr/bin/python3
# The player's hands on mutter: a remote desktop session of mutter's D-Bus
# API (org.gnome.Mutter.RemoteDesktop) linked to a screen cast of one monitor
# (org.gnome.Mutter.ScreenCast), whose stream is what absolute pointer
# motion is measured on and what the screenshots are taken from. mutter ends
# a session whose client leaves the bus, and takes a session's input from
# its own client only, so one process holds both for the whole test and
# reads its orders line by line on standard input, answering each with one
# line ("ok ..." or "error ...") on standard output:
#   start [CONNECTOR]   the sessions, the monitor's stream (the first monitor
#                       when none is named); answers "ok NODE" (PipeWire's
#                       node id) once the stream is there
#   move X Y            the pointer to X,Y of the monitor
#   click [BUTTON]      press and release (left, middle, right)
#   key COMBO ...       each combo pressed and released: "Return", "alt+F4",
#                       "shift+k", a keysym by name or a single character
#   down KEY / up KEY   one key pressed or released
#   type TEXT           the characters of TEXT, one key each
#   stop                the session ends; the process with it
# mutter's virtual keyboard has the keymap of the seat: a keysym it names is
# typed with the modifiers its level needs.
import os
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

REMOTE = "org.gnome.Mutter.RemoteDesktop"
CAST = "org.gnome.Mutter.ScreenCast"
DISPLAY_CONFIG = "org.gnome.Mutter.DisplayConfig"
PROPERTIES = "org.freedesktop.DBus.Properties"
# evdev button codes (linux/input-event-codes.h).
BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}
# The keysyms by name that the tests use (xkbcommon-keysyms.h); a single
# Latin character is its own keysym.
KEYSYMS = {
    "Return": 0xFF0D, "Tab": 0xFF09, "Escape": 0xFF1B, "BackSpace": 0xFF08, "space": 0x20,
    "Shift_L": 0xFFE1, "Control_L": 0xFFE3, "Alt_L": 0xFFE9, "Super_L": 0xFFEB,
    "shift": 0xFFE1, "ctrl": 0xFFE3, "alt": 0xFFE9,
    "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53, "Down": 0xFF54,
    **{f"F{n}": 0xFFBE + n - 1 for n in range(1, 13)},
    **{f"KP_{n}": 0xFFB0 + n for n in range(10)},
}

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
loop = GLib.MainLoop()
state = {"session": None, "stream": None, "node": None, "waiting": False, "status": 0}


def reply(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def keysym(name):
    if name in KEYSYMS:
        return KEYSYMS[name]
    if len(name) == 1 and 0x20 <= ord(name) <= 0xFF:
        return ord(name)
    raise ValueError(f"no keysym named {name!r}")


def first_connector():
    config = dbus.Interface(bus.get_object(DISPLAY_CONFIG, "/org/gnome/Mutter/DisplayConfig"), DISPLAY_CONFIG)
    _, monitors, _, _ = config.GetCurrentState()
    if not monitors:
        raise RuntimeError("mutter has no monitor")
    return str(monitors[0][0][0])


def start(connector=None):
    if state["session"] is not None:
        raise RuntimeError("already started")
    remote = dbus.Interface(bus.get_object(REMOTE, "/org/gnome/Mutter/RemoteDesktop"), REMOTE)
    path = remote.CreateSession()
    session_object = bus.get_object(REMOTE, path)
    session = dbus.Interface(session_object, REMOTE + ".Session")
    session_id = session_object.Get(REMOTE + ".Session", "SessionId", dbus_interface=PROPERTIES)
    session.connect_to_signal("Closed", closed)
    cast = dbus.Interface(bus.get_object(CAST, "/org/gnome/Mutter/ScreenCast"), CAST)
    cast_path = cast.CreateSession(dbus.Dictionary({"remote-desktop-session-id": session_id}, signature="sv"))
    cast_session = dbus.Interface(bus.get_object(CAST, cast_path), CAST + ".Session")
    # The pointer is not drawn into the pictures: a shot shows the windows only.
    stream_path = cast_session.RecordMonitor(connector or first_connector(),
                                             dbus.Dictionary({"cursor-mode": dbus.UInt32(0)}, signature="sv"))
    stream = bus.get_object(CAST, stream_path)
    stream.connect_to_signal("PipeWireStreamAdded", stream_added, dbus_interface=CAST + ".Stream")
    state.update(session=session, stream=stream_path, waiting=True)
    # Starting the remote desktop session starts the screen cast linked to it.
    session.Start()


def stream_added(node):
    state["node"] = int(node)
    if state["waiting"]:
        state["waiting"] = False
        reply(f"ok {int(node)}")


def closed():
    sys.stderr.write("mutter closed the remote desktop session\n")
    state["status"] = 1
    loop.quit()


def session():
    if state["session"] is None or state["node"] is None:
        raise RuntimeError("no session yet (start)")
    return state["session"]


def press(name, down):
    session().NotifyKeyboardKeysym(dbus.UInt32(keysym(name)), dbus.Boolean(down))


def combo(text):
    # "alt+F4": the modifiers down in order, the key, then all up in reverse.
    # A lone "+" is the plus key.
    names = [text] if text == "+" else text.split("+")
    for n in names:
        press(n, True)
        time.sleep(0.02)
    for n in reversed(names):
        press(n, False)
        time.sleep(0.02)


def order(words):
    what, args = words[0], words[1:]
    if what == "start":
        start(args[0] if args else None)
        return None  # answered when the stream is there
    if what == "move":
        session().NotifyPointerMotionAbsolute(state["stream"], dbus.Double(float(args[0])),
                                              dbus.Double(float(args[1])))
    elif what == "click":
        button = dbus.Int32(BUTTONS[args[0] if args else "left"])
        session().NotifyPointerButton(button, True)
        time.sleep(0.03)
        session().NotifyPointerButton(button, False)
    elif what == "key":
        for c in args:
            combo(c)
            time.sleep(0.04)
    elif what in ("down", "up"):
        press(args[0], what == "down")
    elif what == "type":
        for c in " ".join(args):
            combo(c if c != " " else "space")
            time.sleep(0.04)
    elif what == "stop":
        if state["session"] is not None:
            state["session"].Stop()
            state["session"] = None
        reply("ok")
        loop.quit()
        return None
    else:
        raise ValueError(f"unknown order {what!r}")
    return "ok"


buffered = b""


def readable(fd, condition):
    global buffered
    chunk = os.read(fd, 4096) if condition & GLib.IO_IN else b""
    if not chunk:  # the test has gone: the session goes with this process
        loop.quit()
        return False
    buffered += chunk
    while b"\n" in buffered:
        line, buffered = buffered.split(b"\n", 1)
        words = line.decode().split()
        if not words:
            continue
        try:
            answer = order(words)
        except Exception as e:  # told to the test, which decides
            answer = f"error {type(e).__name__}: {e}".replace("\n", " ")
        if answer:
            reply(answer)
    return True


GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, readable)
loop.run()
sys.exit(state["status"])
