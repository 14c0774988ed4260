#!/usr/bin/env bash
# The 3D cat's props in headless Chromium: the black and calico cats with collars, name tags, the
# ribbon, the headset and the hats, compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
# The wardrobe's accessories and the desk devices have scripts of their own.
exec bash "$(dirname "$0")/engine3d_screens.sh" props
