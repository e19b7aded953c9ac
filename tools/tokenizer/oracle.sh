#!/usr/bin/env bash
# Installs Hugging Face tokenizers (npm `tokenizers`), which the tokenizer goldens
# come from, into the git-ignored tools/oracle folder. Development-time only; CI never runs it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
mkdir -p "$here/tools/oracle"
cd "$here/tools/oracle"
[ -f package.json ] || npm init -y >/dev/null
[ -d node_modules/tokenizers ] || npm install --silent --no-save tokenizers@0.23.2
