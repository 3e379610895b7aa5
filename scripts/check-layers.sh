#!/usr/bin/env bash
# The platform layer depends on nothing above it: every project header a file under
# src/platform/ includes is one of the platform's own, and the system part includes neither Qt
# nor the window half. The pure steps listed in src/pure-core.txt include no Qt and, of the
# project, only the system part of the platform and each other: no widget, no window, no
# application state. Run by ctest; prints each include that breaks a rule.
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

# The pure steps: each name on the list is a source pair, and each of its project includes is
# on the list too or in platform/system.
declare -A pure=()
while IFS= read -r stem; do
  stem="${stem%%[[:space:]]*}"
  [[ -z "$stem" || "$stem" == \#* ]] && continue
  pure["$stem"]=1
done < pure-core.txt
for stem in "${!pure[@]}"; do
  files=()
  for ending in .h .cpp; do [[ -f "$stem$ending" ]] && files+=("$stem$ending"); done
  if (( ${#files[@]} == 0 )); then
    echo "pure-core.txt names $stem, which has neither .h nor .cpp"
    status=1
    continue
  fi
  while IFS= read -r hit; do
    include=$(sed -nE 's/^[^:]*:[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*//p' <<<"$hit")
    header="${include:1}"
    header="${header%%[\">]*}"
    case "$include" in
      \<Q*) echo "pure step includes Qt: $hit"; status=1 ;;
      \"platform/system/*|\<platform/system/*) ;;
      *)
        if [[ -z "${pure[${header%.h}]:-}" ]]; then
          echo "pure step includes what is not pure: $hit"
          status=1
        fi ;;
    esac
  done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" \
             | grep -E '#[[:space:]]*include[[:space:]]*("|<Q|<(platform|'"$tops"')/)' || true)
done

exit $status
