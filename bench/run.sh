#!/bin/sh
# `make bench`: every benchmark program of the build folder, one after another so they do not
# disturb each other's timings, then one table of every figure with its target. The windowed ones
# (drawing, start-up) run on a private Xvfb with software GL when Xvfb is installed; without it
# they skip and say why.
set -u
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
export LONGSHOT_BENCH_FIGURES="$figures"
status=0
found=0
for b in $(find "$build" -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort); do
  found=1
  echo "== $b"
  case "$(basename "$b")" in
    bench_render|bench_coldstart)
      if command -v Xvfb >/dev/null 2>&1; then
        LIBGL_ALWAYS_SOFTWARE=1 sh "$here/../tests/scripts/with-xvfb.sh" "$b" || status=$?
      else
        echo "(no Xvfb: the windowed benchmark runs only if a display is set)"
        "$b" || status=$?
      fi
      ;;
    *) "$b" || status=$? ;;
  esac
done
if [ $found -eq 0 ]; then
  echo "bench: no bench_* executables in $build/"
  exit 1
fi
echo
echo "== figures ($(uname -n), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null))"
awk -F'\t' '
  { prog[NR] = $1; name[NR] = $2; value[NR] = $3 " " $4; target[NR] = $5; verdict[NR] = $6
    if (length($2) > w1) w1 = length($2); if (length($3 " " $4) > w2) w2 = length($3 " " $4)
    if (length($5) > w3) w3 = length($5) }
  END {
    fmt = "%-" w1 "s  %" w2 "s  %-" w3 "s  %s\n"
    printf fmt, "figure", "value", "target", "verdict"
    for (i = 1; i <= NR; i++) printf fmt, name[i], value[i], target[i], verdict[i]
  }' "$figures"
exit $status
