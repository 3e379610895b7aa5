#!/usr/bin/env bash
# Checks the manual page against the program: every option that `skein --help` names is in
# the page, and man formats the page without a warning.
# Usage: scripts/check-manual.sh SKEIN PAGE   (PAGE as written, or gzipped as installed)
set -euo pipefail
skein=$1
page=$2

fail() { echo "check-manual: $*" >&2; exit 1; }

case "$page" in
  *.gz) source=$(gzip -dc "$page") ;;
  *) source=$(cat "$page") ;;
esac
# roff writes a dash as "\-".
source=${source//\\-/-}

help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$skein" --help)
# The options are the words of the help that begin with a dash, e.g. "-h," "--version" and
# "-qwindowgeometry"; a dash inside a word ("phone-book") begins none.
mapfile -t options < <(grep -oE '(^|[[:space:],(])--?[a-z][a-z0-9-]*' <<<"$help" |
                       sed -E 's/^[[:space:],(]//' | sort -u)
[ ${#options[@]} -ge 3 ] || fail "--help names only these options: ${options[*]}"
missing=()
for option in "${options[@]}"; do
  # Found as a word of its own: "-style" does not count as found in "-stylesheet".
  grep -qE -- "(^|[^a-z-])${option}([^a-z0-9-]|\$)" <<<"$source" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "the manual page lacks options that --help names: ${missing[*]}"

warnings=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) ||
  fail "man cannot format the page"
[ -z "$warnings" ] || fail "man warns about the page: $warnings"
echo "check-manual: the page names all ${#options[@]} options of --help: ${options[*]}"
