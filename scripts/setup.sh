#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when
# any is missing. Runs apt-get as root, or through sudo otherwise.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libx11-dev libxext-dev zlib1g-dev libgtest-dev
          libbenchmark-dev)
# The web page is built by Debian's Emscripten (it brings its clang, lld,
# binaryen and Node.js); its test drives Debian's Chromium from Node.js,
# with npm for the driver (a Node.js from elsewhere may carry its own npm).
web=(emscripten)
command -v npm >/dev/null || web+=(npm)
case "${1:-}" in
  --test)
    # The window test runs the real program under an X server and drives it;
    # the capture run is also checked under valgrind.
    # The PNG tests read frames back with libpng; the video and GIF tests
    # read the capture's --video and --gif back with ffmpeg.
    packages+=(libpng-dev xvfb xauth xdotool x11-apps imagemagick strace valgrind ffmpeg
              "${web[@]}" chromium) ;;
  --web)
    packages+=("${web[@]}") ;;
  --bench)
    # The start-up benchmark watches the window through the DAMAGE extension;
    # the window's CPU script needs a window manager for full screen.
    packages+=(libxdamage-dev xvfb xauth xdotool x11-utils jwm) ;;
  --fuzz)
    packages+=(clang libclang-rt-14-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
