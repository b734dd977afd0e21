#!/usr/bin/env bash
# Installs what building and running the demo needs, builds, and runs the demo.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run
tools/build.sh
exec build/quenzal "$@"
