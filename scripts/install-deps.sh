#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Usage: scripts/install-deps.sh build|test|bench|fuzz|install|web
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libgif-dev libx11-dev libpng-dev zlib1g-dev
  libattr1-dev console-setup-linux)
case "${1:-build}" in
  test) packages+=(googletest libgtest-dev valgrind xvfb xdotool x11-apps x11-utils acl attr) ;;
  # The import's quality figures also run ImageMagick, Pillow and libimagequant beside it.
  bench)
    packages+=(libbenchmark-dev libopencv-imgproc-dev xvfb xdotool x11-apps)
    packages+=(python3-skimage python3-pil imagemagick libimagequant0)
    ;;
  fuzz) packages+=(clang libclang-rt-14-dev) ;;
  install) packages+=(desktop-file-utils appstream groff lintian dpkg-dev file) ;;
  # The browser build and its tests; a Node.js that brings its own npm needs no other.
  web)
    packages+=(emscripten chromium nodejs zopfli)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
