#!/usr/bin/env python3
"""xgrab.py READY-FILE: holds the keyboard grab of $DISPLAY, as an open menu or a game does, writes
READY-FILE once the grab is held and keeps it until stdin closes. Status 1 when the grab is refused,
2 when the display cannot be opened."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_int, ctypes.c_ulong]
x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
GRAB_SUCCESS, GRAB_MODE_ASYNC, CURRENT_TIME = 0, 1, 0

display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
root = x11.XDefaultRootWindow(display)
if x11.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, CURRENT_TIME) != GRAB_SUCCESS:
    sys.exit(1)
x11.XSync(display, 0)
with open(sys.argv[1], "w") as f:
    f.write("held\n")
sys.stdin.read()
x11.XUngrabKeyboard(display, CURRENT_TIME)
x11.XCloseDisplay(display)
