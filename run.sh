#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo from the project root.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
exec build/quenzal "$@"
