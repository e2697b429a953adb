#!/usr/bin/env bash
# The front's checkers: prettier (.prettierrc.json, .prettierignore) and eslint
# (web/eslint.config.js) over web/, tests/web and the page scripts, with the npm packages the
# build installed (build/default/web/deps/node_modules unless TALVO_WEB_MODULES names another).
#   scripts/lint.sh         # check, as CI does
#   scripts/lint.sh --fix   # rewrite the formatting and apply eslint's own fixes
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
modules=${TALVO_WEB_MODULES:-$root/build/default/web/deps/node_modules}
if [ ! -x "$modules/.bin/eslint" ] || [ ! -x "$modules/.bin/prettier" ]; then
  echo "lint.sh: no eslint or prettier in $modules: build the front's packages first" >&2
  echo "  (cmake --preset default && cmake --build --preset default --target front_deps)" >&2
  exit 2
fi
export TALVO_WEB_MODULES=$modules
fix=false
[ "${1:-}" = "--fix" ] && fix=true

sources=(web tests/web src/shell/scripts host/core/scripts host/platform/gtk/scripts)
formatted=()
for dir in "${sources[@]}"; do formatted+=("$dir/**/*.{js,jsx,mjs,css,html}"); done

status=0
if $fix; then
  "$modules/.bin/prettier" --write --log-level warn "${formatted[@]}" || status=1
  "$modules/.bin/eslint" --config web/eslint.config.js --fix "${sources[@]}" || status=1
else
  "$modules/.bin/prettier" --check --log-level warn "${formatted[@]}" || status=1
  "$modules/.bin/eslint" --config web/eslint.config.js --max-warnings 0 "${sources[@]}" || status=1
fi
exit $status
