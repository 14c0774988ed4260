#!/usr/bin/env bash
# The rivad character in headless Chromium once its model has loaded: idle, typing "g", laughing
# after a tap, and in the Santa hat and the crown, compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" rivad
