#!/bin/sh
# Plays one campaign script headless and compares its whole output with the committed golden log,
# byte for byte. On a difference it prints the first differing lines; scripts/regenerate-goldens.sh
# rewrites the goldens when a change of behaviour is meant.
#
#   run-golden.sh LONGSHOT SCRIPT GOLDEN ASSETS
set -u
if [ $# -ne 4 ]; then
    echo "usage: $0 LONGSHOT SCRIPT GOLDEN ASSETS" >&2
    exit 2
fi
game=$1 script=$2 golden=$3 assets=$4
if [ ! -f "$golden" ]; then
    echo "no golden log $golden for $script: write it with scripts/regenerate-goldens.sh" >&2
    exit 1
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# The seed and the wall clocks are fixed by the driver's defaults; --seed says so here too.
"$game" --headless --seed 1 --script "$script" --assets "$assets" >"$out" 2>"$err"
status=$?
if ! cmp -s "$golden" "$out"; then
    echo "the output of $script differs from $golden (first differences, - golden, + this run):"
    diff -u "$golden" "$out" | sed -n '3,60p'
    echo "$(diff "$golden" "$out" | grep -c '^[<>]') lines differ; if the change is meant, run scripts/regenerate-goldens.sh and review its diff"
    [ -s "$err" ] && { echo "standard error:"; head -n 20 "$err"; }
    exit 1
fi
if [ "$status" -ne 0 ]; then
    # A golden that records failed checks is no golden.
    echo "$script matches $golden but exited with status $status: $(tail -n 1 "$out")"
    [ -s "$err" ] && head -n 20 "$err"
    exit 1
fi
echo "$script matches $golden ($(wc -l <"$out") lines; $(tail -n 1 "$out"))"
