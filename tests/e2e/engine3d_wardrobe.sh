#!/usr/bin/env bash
# The wardrobe on the 3D cat in headless Chromium: the black and calico cats with every part
# painted, and in a community GLB hat, compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" wardrobe
