#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (any error or warning
# fails), installs it with apt-get as a user would, starts
# /usr/bin/velmor-calculator under Xvfb, quits it and removes the package again.
# Needs root (apt-get); exits 77 (skipped) without it, or when the package is
# already installed on this machine, so a user's own installation is left alone.
# Usage: deb_package.sh <build folder>
set -euo pipefail
build="$(cd "$1" && pwd)"

if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installing a package needs root"
    exit 77
fi
if dpkg-query -W -f='${Status}' velmor-calculator 2>/dev/null | grep -q "install ok installed"; then
    echo "skipped: velmor-calculator is already installed here"
    exit 77
fi

work="$(mktemp -d)"
xvfb=""
cleanup() {
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    if dpkg-query -W -f='${Status}' velmor-calculator 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmor-calculator >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >/dev/null)
deb="$(ls "$work"/velmor-calculator_*_*.deb)"
echo "built $(basename "$deb")"

# Informational and pedantic notes are shown but do not fail the test.
lintian_status=0
lintian --fail-on error,warning --display-info "$deb" || lintian_status=$?
[ "$lintian_status" -eq 0 ] || { echo "lintian reports errors or warnings (status $lintian_status)"; exit 1; }
echo "lintian: no error, no warning"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
[ -x /usr/bin/velmor-calculator ] || { echo "/usr/bin/velmor-calculator missing after install"; exit 1; }
[ -f /usr/share/applications/org.velmor.calculator.desktop ] || { echo "menu entry missing"; exit 1; }
[ -f /usr/share/man/man1/velmor-calculator.1.gz ] || { echo "manual page missing"; exit 1; }
version="$(env -u DISPLAY /usr/bin/velmor-calculator --version)"
[ "$version" = "velmor-calculator $(dpkg-query -W -f='${Version}' velmor-calculator)" ] ||
    { echo "the installed program says \"$version\""; exit 1; }

# The installed program opens its window on a display of its own, and quits
# cleanly on SIGTERM. The X server picks a free display number itself
# (-displayfd), so tests running beside this one never race for one.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
DISPLAY=":$(head -1 "$work/display")" HOME="$work/home" bash -c '
    /usr/bin/velmor-calculator &
    app=$!
    window=""
    for _ in $(seq 100); do
        window="$(xdotool search --pid "$app" --name "VELMOR Calculator" 2>/dev/null | head -1 || true)"
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then echo "the installed program opened no window"; kill -KILL "$app"; exit 1; fi
    geometry="$(xdotool getwindowgeometry "$window" | tr -s " " | grep Geometry)"
    echo "window$geometry"
    kill -TERM "$app"
    status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || { echo "the program ended with status $status"; exit 1; }
    echo "$geometry" | grep -q "420x620" || { echo "unexpected window size"; exit 1; }
'

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq velmor-calculator >/dev/null
for file in /usr/bin/velmor-calculator /usr/share/applications/org.velmor.calculator.desktop \
            /usr/share/icons/hicolor/48x48/apps/org.velmor.calculator.png /usr/share/man/man1/velmor-calculator.1.gz; do
    [ ! -e "$file" ] || { echo "$file left behind after remove"; exit 1; }
done
if dpkg-query -W -f='${Status}' velmor-calculator 2>/dev/null | grep -q "installed"; then
    echo "package still listed as installed"; exit 1
fi
echo "package installed, ran and was removed cleanly"
