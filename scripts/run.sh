#!/usr/bin/env bash
# Installs what is missing, builds, and launches the calculator.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh
exec ./build/velmor-calculator
