#!/usr/bin/env bash
# Installs what the build and the tests need. Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

DEB_PACKAGES=(
  build-essential cmake pkg-config ninja-build ccache
  nlohmann-json3-dev libbrotli-dev brotli zlib1g-dev libpng-dev libssl-dev libcurl4-openssl-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev libx11-dev libxi-dev libxrandr-dev libxtst-dev
  libevdev-dev libudev-dev
  # The password-field guard reads the accessibility tree; its e2e test runs a bus of its own.
  libatspi2.0-dev at-spi2-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  # clang-tidy (the clang_tidy test): 19 parses the standard library's std::expected, 14 cannot;
  # its own clang preprocesses each file to tell whether it changed since a clean check.
  clang-tidy-19 clang-19
  xvfb xauth openbox picom xdotool xclip x11-apps x11-utils x11-xserver-utils
  xserver-xorg-core xserver-xorg-video-dummy libgl1-mesa-dri dbus dbus-x11
  chromium curl
  # The pages show Chinese, Japanese and Korean (the smallest Debian font that covers all three)
  # and emoji inside their texts.
  fonts-wqy-microhei fonts-noto-color-emoji
  # The front-end build synthesises its sounds: sox levels them, lame encodes them.
  sox lame
  # It also paints the hand-over film's sheets; cwebp encodes them.
  webp
)
# Node.js comes with the machine (with its own npm); Debian's only when none is there.
command -v node >/dev/null 2>&1 || DEB_PACKAGES+=(nodejs npm)

missing=()
for p in "${DEB_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "[setup] installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq || true
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages (front end, e2e peers): reinstall only when a lock file changed since the last install.
for dir in frontend tests/e2e/node; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.lock-stamp"
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    echo "[setup] npm ci in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" > "$stamp"
  fi
done
