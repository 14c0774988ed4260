#!/usr/bin/env bash
# The black and calico 3D cats at the gamepad, the tablet and the critter mouse in headless Chromium,
# compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" devices
