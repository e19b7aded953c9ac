#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demonstration.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$here/scripts/install-deps.sh" run
bash "$here/scripts/build.sh" build Release -DTALVORINE_TESTS=OFF -DTALVORINE_BENCH=OFF
"$here/build/src/talvorine-terminal" demo
