#!/usr/bin/env bash
# Runs every fuzz harness in BUILD_DIR: `run.sh BUILD_DIR time SECONDS` for as long as asked each,
# or `run.sh BUILD_DIR runs N` for N inputs each (the script harness a tenth of that) after the
# committed corpus (the CI form). New inputs go to BUILD_DIR/corpus/HARNESS; a crash is saved in
# BUILD_DIR/crashes and fails the run.
# Copy a crash into fuzz/corpus/HARNESS/ (as regression-NAME) once it is fixed.
set -uo pipefail
build=$1 mode=$2 amount=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
harnesses=(scene settings input script prefs)
case $mode in
  time | runs) ;;
  *) echo "usage: run.sh BUILD_DIR time SECONDS | runs N" >&2; exit 2 ;;
esac
mkdir -p "$build/crashes"
# The sanitizers stop at the first fault; leaks count as faults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
summary=()
for h in "${harnesses[@]}"; do
  corpus="$build/corpus/$h"
  # The CI form starts from the committed corpus alone, so a run is the same every time.
  [[ $mode == runs ]] && rm -rf "$corpus"
  mkdir -p "$corpus"
  dict="$here/json.dict"
  [[ $h == script ]] && dict="$here/script.dict"
  [[ $h == prefs ]] && dict=
  if [[ $mode == time ]]; then
    limit=(-max_total_time="$amount")
  elif [[ $h == script ]]; then
    limit=(-runs=$((amount / 10)))  # each input plays real scenes: a tenth as many
  else
    limit=(-runs="$amount")
  fi
  log="$build/fuzz_$h.log"
  start=$SECONDS
  "$build/fuzz_$h" "${limit[@]}" ${dict:+-dict="$dict"} -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$h-" "$corpus" "$here/corpus/$h" >"$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  if ((rc != 0)); then
    status=1
    summary+=("fuzz_$h: FAILED after ${runs:-?} inputs, $((SECONDS - start)) s (see $log and $build/crashes/)")
    tail -40 "$log"
  else
    summary+=("fuzz_$h: ${runs:-?} inputs in $((SECONDS - start)) s, no fault")
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
