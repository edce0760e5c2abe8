#!/usr/bin/env bash
# The web page in headless Chromium (tests/web/web_test.mjs), against the
# native capture tool of BIN_DIR. Builds the page first (make web) and
# installs the test's driver from tests/web/package-lock.json when missing.
#
#   bash tests/web_test.sh BIN_DIR      (from the repository root)
set -uo pipefail
bin=$(cd "${1:?usage: tests/web_test.sh BIN_DIR}" && pwd)
[ -d assets ] && [ -f tests/web/package-lock.json ] || { echo "FAIL: run from the repository root"; exit 1; }
[ -x "$bin/vgademo-capture" ] || { echo "FAIL: no program at $bin/vgademo-capture"; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! make -s web > "$log" 2>&1; then
  cat "$log"
  echo "FAIL: make web"
  exit 1
fi
for tool in /usr/bin/chromium node npm; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (bash scripts/setup.sh --test installs it)"; exit 1; }
done
driver=tests/web/node_modules/.package-lock.json  # written by npm at each install
if [ ! -f "$driver" ] || [ tests/web/package-lock.json -nt "$driver" ]; then
  if ! (cd tests/web && npm ci --no-audit --no-fund > "$log" 2>&1); then
    cat "$log"
    echo "FAIL: npm ci in tests/web"
    exit 1
  fi
fi
node tests/web/web_test.mjs build/web/vgademo.html "$bin/vgademo-capture" assets
