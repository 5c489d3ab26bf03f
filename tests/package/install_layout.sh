#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop needs:
# the executable, the menu entry, the icons, the software-centre metadata and
# the manual page, each validated by the desktop's own tools.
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
    share/man/man1/velmor-calculator.1.gz
    share/doc/velmor-calculator/copyright
    share/doc/velmor-calculator/changelog.gz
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

# The menu entry's action runs the installed program with an option it knows.
grep -qx "Exec=velmor-calculator --ghost-all" "$prefix/share/applications/org.velmor.calculator.desktop" ||
    { echo "the menu entry has no --ghost-all action"; exit 1; }

# The manual page renders without a warning, and documents every option.
for file in share/man/man1/velmor-calculator.1.gz share/doc/velmor-calculator/changelog.gz; do
    gzip -t "$prefix/$file" || { echo "$file is not gzip-compressed"; exit 1; }
done
warnings="$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/velmor-calculator.1.gz" 2>&1 >/dev/null)"
[ -z "$warnings" ] || { echo "man reports: $warnings"; exit 1; }
page="$(MANWIDTH=80 man -l "$prefix/share/man/man1/velmor-calculator.1.gz" 2>/dev/null)"
for option in --ghost-all --help --version Ctrl+Shift+G global-ghost.json "EXIT STATUS"; do
    grep -qF -- "$option" <<<"$page" || { echo "the manual page does not mention $option"; exit 1; }
done
echo "install layout ok"
