#!/usr/bin/env bash
# The black and calico 3D cats wearing the wardrobe's accessories in headless Chromium, compared with
# the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" accessories
