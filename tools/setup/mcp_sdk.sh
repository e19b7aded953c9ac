#!/usr/bin/env bash
# Installs the MCP TypeScript SDK that the MCP client test and the MCP benchmark
# drive the server with, exactly as pinned by tests/mcp_client/package-lock.json,
# into tests/mcp_client/node_modules (git-ignored). A second run with an
# unchanged lock file only compares a stamp and returns.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dir="$here/tests/mcp_client"
stamp="$dir/node_modules/.talvorine-lock.sha256"
want="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] &&
   [ -f "$dir/node_modules/@modelcontextprotocol/sdk/package.json" ]; then
  exit 0
fi
command -v npm >/dev/null 2>&1 || { echo "mcp_sdk.sh: npm is missing" >&2; exit 1; }
(cd "$dir" && npm ci --silent --no-audit --no-fund --ignore-scripts)
echo "$want" > "$stamp"
echo "MCP SDK installed under tests/mcp_client/node_modules"
