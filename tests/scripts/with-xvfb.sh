#!/bin/sh
# Runs a command with DISPLAY set to a private Xvfb. -displayfd lets the server pick a free display
# itself, which xvfb-run -a cannot do without racing other runs on the same machine. -noreset keeps
# it up between the tests' windows (a reset refuses connections for a moment).
set -u
dir=$(mktemp -d)
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 640x480x24 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 200 ]; do
  sleep 0.05
  i=$((i + 1))
done
if [ ! -s "$dir/display" ]; then
  cat "$dir/log" >&2
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$(cat "$dir/display")" "$@"
