#!/usr/bin/env bash
# The 3D cat's reactions in headless Chromium: the black and calico cats in each reaction, compared
# with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" features
