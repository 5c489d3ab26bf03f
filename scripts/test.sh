#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest. Unit and
# component tests run inside one Xvfb server started here; the end-to-end tests
# start an Xvfb of their own for each launch of the real binary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --test-dir build --output-on-failure "$@"
