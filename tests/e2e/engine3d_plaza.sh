#!/usr/bin/env bash
# A plaza figure built from primitives in headless Chromium: in place of the cat idle, typing and
# holding the mouse, compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" plaza
