#!/usr/bin/env bash
# The platform layer depends on nothing above it: every project header a file under
# src/platform/ includes is one of the platform's own, and the system part includes neither Qt
# nor the window half. Run by ctest; prints each include that breaks the rule.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root/src"
status=0

# Project headers are included by their path under src/; anything else in quotes is foreign.
while IFS= read -r hit; do
  echo "platform includes from outside it: $hit"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' platform \
           | grep -vE '#[[:space:]]*include[[:space:]]*"platform/' || true)

# Angle brackets must not smuggle a project header in either.
tops=$(find . -mindepth 1 -maxdepth 1 -type d ! -name platform -printf '%f|' | sed 's/|$//')
if [[ -n "$tops" ]]; then
  while IFS= read -r hit; do
    echo "platform includes from outside it: $hit"
    status=1
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($tops)/" platform || true)
fi

# The system part runs without a window: no Qt, none of the window half.
while IFS= read -r hit; do
  echo "platform/system includes Qt or the window half: $hit"
  status=1
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*(<Q|"platform/(windows|controls|dialogs)/)' \
           platform/system || true)

exit $status
