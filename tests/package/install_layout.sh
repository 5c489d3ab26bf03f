#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the executable, the menu entry, the icons and the software-centre metadata,
# each validated by the desktop's own tools.
# Usage: install_layout.sh <build folder>
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
    bin/velmor-calculator
    share/applications/org.velmor.calculator.desktop
    share/metainfo/org.velmor.calculator.metainfo.xml
    share/icons/hicolor/scalable/apps/org.velmor.calculator.svg
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/org.velmor.calculator.png")
done

for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || { echo "missing after install: $file"; exit 1; }
done
[ -x "$prefix/bin/velmor-calculator" ] || { echo "bin/velmor-calculator is not executable"; exit 1; }

for size in 16 22 24 32 48 64 128 256; do
    actual="$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x${size}/apps/org.velmor.calculator.png")"
    [ "$actual" = "${size}x${size}" ] || { echo "icon ${size}x${size} is $actual"; exit 1; }
done

desktop-file-validate "$prefix/share/applications/org.velmor.calculator.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.velmor.calculator.metainfo.xml"
echo "install layout ok"
