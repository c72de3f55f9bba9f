#!/bin/sh
# Rewrites the golden logs of the campaign runs (tests/golden/NAME.log for every
# tests/campaigns/NAME.script) from the game as it is now, on purpose: after a change of behaviour,
# run it, review `git diff tests/golden`, and commit the goldens with the change.
# Each run is played twice and must print the same bytes both times, or nothing is written.
#
#   scripts/regenerate-goldens.sh [BUILD_DIR] [NAME...]     (default build/, every campaign)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
case $build in /*) ;; *) build=$root/$build ;; esac
game=$build/longshot
if [ ! -x "$game" ]; then
    echo "no game at $game: build it first (make build)" >&2
    exit 2
fi
if [ $# -eq 0 ]; then
    set -- $(cd "$root/tests/campaigns" && ls *.script | sed 's/\.script$//')
fi
mkdir -p "$root/tests/golden"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
for name in "$@"; do
    script=$root/tests/campaigns/$name.script
    if [ ! -f "$script" ]; then
        echo "no campaign $script" >&2
        failed=1
        continue
    fi
    for run in 1 2; do
        status=0
        "$game" --headless --seed 1 --script "$script" --assets "$root/assets" >"$tmp/$name.$run" 2>"$tmp/$name.err" || status=$?
        if [ "$status" -ne 0 ]; then
            echo "$name: the run failed (status $status): $(tail -n 1 "$tmp/$name.$run")" >&2
            grep -E '^(FAIL|error) ' "$tmp/$name.$run" | head -n 10 >&2
            failed=1
            continue 2
        fi
    done
    if ! cmp -s "$tmp/$name.1" "$tmp/$name.2"; then
        echo "$name: two runs printed different output, so it cannot be a golden:" >&2
        diff "$tmp/$name.1" "$tmp/$name.2" | head -n 20 >&2
        failed=1
        continue
    fi
    cp "$tmp/$name.1" "$root/tests/golden/$name.log"
    echo "$name: tests/golden/$name.log ($(wc -l <"$tmp/$name.1") lines; $(tail -n 1 "$tmp/$name.1"))"
done
exit $failed
