#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests through ctest, side by
# side where they can run so:
#   scripts/test.sh            every test: the fast tier and the real desktops
#   scripts/test.sh --fast     the fast tier only (unit, component and
#                              multiprocess tests), for a developer's loop
# Further arguments go to ctest (-R NAME runs the tests matching NAME). The
# unit and component tests share one Xvfb started here; each end-to-end test
# starts X servers and HOMEs of its own. VELMOR_TEST_JOBS sets how many tests
# run at once.
set -euo pipefail
cd "$(dirname "$0")/.."

tier=()
if [ "${1:-}" = "--fast" ]; then
    tier=(-L fast)
    shift
fi

scripts/install-dependencies.sh
scripts/build.sh

# Most tests wait on a window manager or a timer far more than they compute, so
# a few more run at once than there are cores.
jobs="${VELMOR_TEST_JOBS:-$(($(nproc) + 1))}"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --test-dir build --output-on-failure -j"$jobs" "${tier[@]}" "$@"
