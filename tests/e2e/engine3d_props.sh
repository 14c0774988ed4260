#!/usr/bin/env bash
# The 3D cat's accessories and desk devices in headless Chromium: the black and calico cats with each
# accessory, the gamepad, the tablet and the critter mouse, compared with the committed goldens
# (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" props
