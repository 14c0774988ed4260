#!/usr/bin/env python3
"""Writes a recorded input device for the test build's device folder to standard output.

  evdev_record.py header KIND           one line saying what the device is (gamepad, touchpad)
  evdev_record.py events TYPE:CODE:VALUE ...   input_event structs, names or numbers

Names are the kernel's (EV_KEY, BTN_SOUTH, ABS_X, SYN_REPORT, ...)."""
import json
import struct
import sys

CODES = {
    "EV_SYN": 0, "EV_KEY": 1, "EV_ABS": 3, "SYN_REPORT": 0,
    "BTN_SOUTH": 0x130, "BTN_EAST": 0x131, "BTN_NORTH": 0x133, "BTN_WEST": 0x134,
    "BTN_TL": 0x136, "BTN_TR": 0x137, "BTN_SELECT": 0x13A, "BTN_START": 0x13B,
    "BTN_LEFT": 0x110, "BTN_TOUCH": 0x14A, "BTN_TOOL_FINGER": 0x145,
    "ABS_X": 0x00, "ABS_Y": 0x01, "ABS_Z": 0x02, "ABS_RX": 0x03, "ABS_RY": 0x04, "ABS_RZ": 0x05,
    "ABS_HAT0X": 0x10, "ABS_HAT0Y": 0x11, "ABS_MT_SLOT": 0x2F, "ABS_MT_POSITION_X": 0x35,
    "ABS_MT_POSITION_Y": 0x36, "ABS_MT_TRACKING_ID": 0x39,
}
C = CODES

DEVICES = {
    # A DualSense on USB, as its kernel driver reports it.
    "gamepad": {
        "name": "Wireless Controller", "bus": 3, "vendor": 0x054C, "product": 0x0CE6,
        "keys": [C[k] for k in ("BTN_SOUTH", "BTN_EAST", "BTN_NORTH", "BTN_WEST", "BTN_TL",
                                "BTN_TR", "BTN_SELECT", "BTN_START")],
        "abs": [[C["ABS_X"], 0, 255], [C["ABS_Y"], 0, 255], [C["ABS_RX"], 0, 255],
                [C["ABS_RY"], 0, 255], [C["ABS_Z"], 0, 255], [C["ABS_RZ"], 0, 255],
                [C["ABS_HAT0X"], -1, 1], [C["ABS_HAT0Y"], -1, 1]],
    },
    # A built-in clickpad.
    "touchpad": {
        "name": "Touchpad", "bus": 0x18, "vendor": 0, "product": 0,
        "keys": [C["BTN_LEFT"], C["BTN_TOUCH"], C["BTN_TOOL_FINGER"]],
        "abs": [[C["ABS_X"], 0, 1000, 10], [C["ABS_Y"], 0, 600, 10], [C["ABS_MT_SLOT"], 0, 4],
                [C["ABS_MT_TRACKING_ID"], 0, 65535], [C["ABS_MT_POSITION_X"], 0, 1000, 10],
                [C["ABS_MT_POSITION_Y"], 0, 600, 10]],
        "props": [0, 2],
    },
}


def number(s):
    return CODES[s] if s in CODES else int(s, 0)


def main():
    out = sys.stdout.buffer
    if sys.argv[1] == "header":
        out.write((json.dumps(DEVICES[sys.argv[2]]) + "\n").encode())
    else:
        for item in sys.argv[2:]:
            t, c, v = item.split(":")
            out.write(struct.pack("llHHi", 0, 0, number(t), number(c), number(v)))
    out.flush()


main()
