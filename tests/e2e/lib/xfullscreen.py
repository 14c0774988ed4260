#!/usr/bin/env python3
"""xfullscreen.py WINDOW on|off: asks the window manager of $DISPLAY to make the window full-screen
or to restore it (an EWMH _NET_WM_STATE request, as the window's own program would send it)."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19
SUBSTRUCTURE_REDIRECT = 1 << 20

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no display")
ev = Event()
ev.xclient.type = CLIENT_MESSAGE
ev.xclient.window = int(sys.argv[1], 0)
ev.xclient.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
ev.xclient.format = 32
ev.xclient.data[0] = 1 if sys.argv[2] == "on" else 0
ev.xclient.data[1] = x11.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0)
ev.xclient.data[3] = 1
root = x11.XDefaultRootWindow(display)
x11.XSendEvent(display, root, 0, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT, ctypes.byref(ev))
x11.XFlush(display)
x11.XCloseDisplay(display)
