#!/usr/bin/env bash
# The rivad character in headless Chromium once its model has loaded: idle, typing "g" and
# laughing after a tap, compared with the committed goldens (UPDATE_GOLDEN=1 rewrites).
exec bash "$(dirname "$0")/engine3d_screens.sh" rivad
