#!/usr/bin/env python3
"""xowner.py SELECTION: status 0 when a client of $DISPLAY owns the selection (a window manager's
WM_S0, a compositor's _NET_WM_CM_S0), 1 when none does, 2 when the display cannot be opened."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
owner = x11.XGetSelectionOwner(display, x11.XInternAtom(display, sys.argv[1].encode(), 0))
x11.XCloseDisplay(display)
sys.exit(0 if owner else 1)
