#!/usr/bin/env bash
# Measures the real program over ten years of data (bench/schedule_data.h):
# the CPU time and memory from the start until the program is idle, then the
# CPU time of day changes in the schedule window, each until idle. Runs twice:
# plainly, and with the accessibility bus on as for a screen reader.
#
#   bash bench/program_bench.sh [BUILD_DIR] [DATA_DIR]
#
# BUILD_DIR (default build) must hold program/zentavo and
# bench/zentavo-bench-data; DATA_DIR (default /tmp/zentavo-program-bench) is
# made once from BUILD_DIR/program and reused. Needs Xvfb, xdotool and, for the
# second run, the accessibility bus (at-spi2-core, dbus-x11, python3-pyatspi).
set -euo pipefail

BUILD=${1:-build}
DATA=${2:-/tmp/zentavo-program-bench}
USER_NAME=bench
DISPLAY_NO=${ZENTAVO_BENCH_DISPLAY:-:91}
PROBE=${ZENTAVO_UI_PROBE:-/work/shared/tools/ui_probe.py}
TICK=$(getconf CLK_TCK)

if [[ ! -f "$DATA/diary/mdiary.dbf" ]]; then
  echo "making the data set in $DATA"
  rm -rf "$DATA"
  cp -a "$BUILD/program" "$DATA"
  "$BUILD/bench/zentavo-bench-data" "$DATA" "$USER_NAME"
fi
# The program in the data set is the one just built.
cp "$BUILD/program/zentavo" "$DATA/zentavo"

export DISPLAY=$DISPLAY_NO
if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1600x1200x24 -ac >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB 2>/dev/null || true' EXIT
  for _ in $(seq 50); do xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break; sleep 0.1; done
fi

# CPU seconds (user + system) and resident/peak kilobytes of a process.
cpu_of() { awk -v t="$TICK" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
rss_of() { awk '/VmRSS/ { print $2 }' "/proc/$1/status"; }
hwm_of() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

# Waits until the process has used under 10 ms of CPU in the last second (or
# 180 s have passed); prints the CPU seconds used by then.
wait_idle() {
  local pid=$1 last now quiet=0
  last=$(cpu_of "$pid")
  for _ in $(seq 1800); do
    sleep 0.1
    now=$(cpu_of "$pid")
    if awk -v a="$last" -v b="$now" 'BEGIN { exit !(b - a < 0.001) }'; then
      quiet=$((quiet + 1))
    else
      quiet=0
    fi
    last=$now
    if ((quiet >= 10)); then break; fi
  done
  echo "$last"
}

# The schedule window's month calendar: the screen centre of a day cell.
day_cell() { /usr/bin/python3 "$PROBE" where cell "$1" --in 날짜 2>/dev/null | awk '{ print $5, $6 }'; }

run_once() {
  local label=$1
  shift
  (cd / && env "$@" "$DATA/zentavo" >/tmp/zentavo-program-bench.log 2>&1) &
  local pid
  for _ in $(seq 50); do pid=$(pgrep -n -f "^$DATA/zentavo" || true); [[ -n "$pid" ]] && break; sleep 0.1; done
  if [[ -z "${pid:-}" ]]; then echo "$label: the program did not start"; return 1; fi
  local start_cpu
  start_cpu=$(wait_idle "$pid")
  echo "$label: start to idle: ${start_cpu} s CPU, RSS $(rss_of "$pid") kB, peak $(hwm_of "$pid") kB"
  if [[ -n "${PROBE_BUS:-}" ]]; then
    local before=$start_cpu after cell
    for day in 10 11 12 13 14; do
      cell=$(day_cell "$day")
      [[ -z "$cell" ]] && { echo "$label: no day cell $day"; break; }
      before=$(wait_idle "$pid")
      # shellcheck disable=SC2086
      xdotool mousemove $cell click 1
      after=$(wait_idle "$pid")
      echo "$label: day change to the ${day}th: $(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.0f", (b - a) * 1000 }') ms CPU (idle wait included)"
    done
    echo "$label: after the day changes: RSS $(rss_of "$pid") kB, peak $(hwm_of "$pid") kB"
  fi
  kill -9 "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
}

# Plainly: no accessibility bus.
run_once "plain" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0

# With the accessibility bus on, as a screen reader has it.
if [[ -x /usr/bin/python3 && -f "$PROBE" ]]; then
  eval "$(/usr/bin/python3 "$PROBE" bus --display "$DISPLAY")"
  PROBE_BUS=1 run_once "accessibility bus" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
  /usr/bin/python3 "$PROBE" stop --bus >/dev/null 2>&1 || true
fi
