#!/usr/bin/env bash
# Installs what building, running and testing VELMOR Calculator needs on a
# Debian machine. Idempotent: packages already present are not touched, and
# apt-get runs only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3 patch
    juce-modules-source
    libfreetype-dev libfontconfig1-dev fonts-dejavu-core
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxi-dev libxrender-dev libxfixes-dev
    libasound2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool imagemagick x11-utils xclip picom openbox x11-apps faketime xserver-xephyr x11-xserver-utils
    xterm
    xfwm4 mutter i3-wm dbus-daemon dbus-x11 sway xwayland wayvnc foot
    gnome-shell kwin-wayland zenity python3-xlib python3-gi libglib2.0-bin
    libglib2.0-dev at-spi2-core gir1.2-atspi-2.0 galculator locales iproute2
    dpkg-dev desktop-file-utils appstream lintian man-db
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
