#!/usr/bin/env bash
# Measures the real program over ten years of data (bench/schedule_data.h):
# the CPU time and memory from the start until the program is idle, then the
# CPU time of day changes and of choosing "개별" in the schedule window, each
# from idle to its last busy moment, to the nanosecond (the scheduler's count);
# a series of day changes gives its median and its worst. Runs with the
# accessibility bus on, as a screen reader has it, then plainly
# (ZENTAVO_BENCH_RUNS="bus plain" by default). The run "start" times the start
# to idle of the program and of a minimal Qt program with the same widgets
# (bench/minimal_window.cpp) in turn, ZENTAVO_BENCH_STARTS times each (5 by
# default), and gives their medians side by side; a plain Qt program
# showing the same screen as zentavo's first window (bench/screen_window.cpp)
# runs in the same turns, to tell Qt's cost of that screen from zentavo's own.
#
#   bash bench/program_bench.sh [BUILD_DIR] [DATA_DIR]
#
# BUILD_DIR (default build) must hold program/zentavo and
# bench/zentavo-bench-data; DATA_DIR (default /tmp/zentavo-program-bench) is
# made once from BUILD_DIR/program and reused. The places clicked are found
# through the accessibility bus, or given as ZENTAVO_BENCH_DAY_CELL and
# ZENTAVO_BENCH_SINGLE ("x y" screen points of the 10th in the month calendar
# and of "개별"). Needs Xvfb, xdotool, imagemagick and, for the bus run,
# at-spi2-core, dbus-x11 and python3-pyatspi.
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
Xvfb "$DISPLAY" -screen 0 1600x1200x24 -ac >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
sleep 1

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# CPU seconds (user + system) and resident/peak kilobytes of a process.
cpu_of() { awk -v t="$TICK" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
rss_of() { awk '/VmRSS/ { print $2 }' "/proc/$1/status"; }
hwm_of() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

# Waits until the process has used under 10 ms of CPU in the last second (or
# 180 s have passed); prints the CPU seconds used by then, with a + when the
# process never became idle.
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
    if ((quiet >= 10)); then
      echo "$last"
      return
    fi
  done
  # Never idle: the CPU seconds so far, marked.
  echo "${last}+"
}

# The screen centre of a control of the schedule window, found through the
# accessibility bus: ROLE NAME GROUP.
centre_of() { /usr/bin/python3 "$PROBE" where "$1" "$2" --in "$3" 2>/dev/null | awk '{ print $5, $6 }' || true; }

# The time on the processor of a process to the nanosecond, in seconds: the
# scheduler's count over its threads (the 10 ms ticks of /proc/PID/stat are too
# coarse for one action).
cpu_ns_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.6f", t / 1e9 }'; }

# Waits until the process has used under 2 ms of CPU over the last second (a
# blinking text cursor costs a little); sets BUSY_CPU to its CPU seconds at the
# last 50 ms step that used more than 0.5 ms, so the idle second is not counted.
wait_settled() {
  local pid=$1 cur i=0
  local -a cpu=()
  BUSY_CPU=$(cpu_ns_of "$pid")
  for _ in $(seq 2400); do
    cur=$(cpu_ns_of "$pid")
    cpu+=("$cur")
    if ((i > 0)) && awk -v a="${cpu[i - 1]}" -v b="$cur" 'BEGIN { exit !(b - a > 0.0005) }'; then BUSY_CPU=$cur; fi
    if ((i >= 20)) && awk -v a="${cpu[i - 20]}" -v b="$cur" 'BEGIN { exit !(b - a < 0.002) }'; then return; fi
    i=$((i + 1))
    sleep 0.05
  done
}

# CPU milliseconds of one user action (the arguments, a command), from idle to
# its last busy moment.
measure() {
  local pid=$1 what=$2 before
  shift 2
  wait_settled "$pid"
  before=$(cpu_ns_of "$pid")
  "$@"
  wait_settled "$pid"
  local ms
  ms=$(awk -v a="$before" -v b="$BUSY_CPU" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  SERIES+=("$ms")
  echo "$LABEL: $what: $ms ms CPU"
}

# A series of actions: the median and the worst, since a goal holds for every one.
SERIES=()
series_done() {
  local sorted
  sorted=$(printf '%s\n' "${SERIES[@]}" | sort -g)
  echo "$LABEL: $1: ${#SERIES[@]} actions, median $(echo "$sorted" | median) ms CPU, worst $(echo "$sorted" | tail -1) ms"
  SERIES=()
}

# The places clicked: a day cell of the month calendar and the "개별" option.
DAY_CELL=${ZENTAVO_BENCH_DAY_CELL:-}
SINGLE=${ZENTAVO_BENCH_SINGLE:-}

run_once() {
  LABEL=$1
  shift
  # A run marker left by a killed run would make the start ask about the error.
  rm -f "$DATA/e$(id -un).dbf"
  local sub="" pid=""
  if [[ -n "${PROBE_BUS:-}" ]]; then
    # The probe starts it on its accessibility bus, as a screen reader sees it.
    /usr/bin/python3 "$PROBE" start --prog "$DATA" --user "$(id -un)" --timeout 60 >/dev/null
  else
    (cd / && exec env "$@" "$DATA/zentavo" >/tmp/zentavo-program-bench.log 2>&1) &
    sub=$!
  fi
  for _ in $(seq 50); do pid=$(pgrep -n -f "^$DATA/zentavo" || true); [[ -n "$pid" ]] && break; sleep 0.1; done
  if [[ -z "${pid:-}" ]]; then echo "$LABEL: the program did not start"; return 1; fi
  local start_cpu
  start_cpu=$(wait_idle "$pid")
  echo "$LABEL: start to idle: ${start_cpu} s CPU, RSS $(rss_of "$pid") kB, peak $(hwm_of "$pid") kB"
  if [[ -n "${ZENTAVO_BENCH_SHOTS:-}" ]]; then import -window root "$ZENTAVO_BENCH_SHOTS/${LABEL// /_}.png" || true; fi
  if [[ "$start_cpu" == *+ ]]; then
    echo "$LABEL: not idle after 180 s; no day changes measured"
  elif [[ -n "${PROBE_BUS:-}" && -z "$DAY_CELL" ]]; then
    DAY_CELL=$(centre_of cell 10 날짜)
    SINGLE=$(centre_of radio 개별 약정일)
  fi
  if [[ "$start_cpu" != *+ && -n "$DAY_CELL" && -n "$SINGLE" ]]; then
    # shellcheck disable=SC2086
    measure "$pid" "day change (a click on the 10th)" xdotool mousemove $DAY_CELL click 1
    # A month back at a time (Page Up in the calendar): a day change each, into
    # the years the data covers.
    for i in $(seq 12); do measure "$pid" "day change (a month back, $i)" xdotool key Page_Up; done
    series_done "day changes, every contact"
    # shellcheck disable=SC2086
    measure "$pid" "choosing 개별" xdotool mousemove $SINGLE click 1
    # shellcheck disable=SC2086
    xdotool mousemove $DAY_CELL click 1
    SERIES=()
    for i in $(seq 12); do measure "$pid" "day change in 개별 (a month back, $i)" xdotool key Page_Up; done
    series_done "day changes in 개별"
    echo "$LABEL: after the day changes: RSS $(rss_of "$pid") kB, peak $(hwm_of "$pid") kB"
    if [[ -n "${ZENTAVO_BENCH_SHOTS:-}" ]]; then import -window root "$ZENTAVO_BENCH_SHOTS/${LABEL// /_}-after.png" || true; fi
  fi
  # Ended as by the system's shut-down (no questions); killed if it hangs.
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  if [[ -n "$sub" ]]; then wait "$sub" 2>/dev/null || true; fi
}

# CPU seconds from the start of a command (env and program) until it is idle;
# the process is ended after.
start_to_idle() {
  rm -f "$DATA/e$(id -un).dbf"
  (cd / && exec env "$@" >/dev/null 2>&1) &
  local pid=$! cpu
  cpu=$(wait_idle "$pid")
  # Once idle, the time on the processor to the nanosecond (the scheduler's
  # count over every thread), finer than the 10 ms ticks.
  if [[ "$cpu" != *+ ]]; then cpu=$(cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{ t += $1 } END { printf "%.4f", t / 1e9 }'); fi
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$cpu"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
if [[ " ${ZENTAVO_BENCH_RUNS:-bus plain} " == *" start "* ]]; then
  PLAIN_ENV=(QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0)
  MINIMAL=$(realpath "$BUILD/bench/zentavo-minimal-window")
  SCREEN=$(realpath "$BUILD/bench/zentavo-screen-window")
  ZSTARTS=()
  MSTARTS=()
  SSTARTS=()
  for i in $(seq "${ZENTAVO_BENCH_STARTS:-5}"); do
    m=$(start_to_idle "${PLAIN_ENV[@]}" "$MINIMAL")
    z=$(start_to_idle "${PLAIN_ENV[@]}" "$DATA/zentavo")
    s=$(start_to_idle "${PLAIN_ENV[@]}" "$SCREEN")
    echo "start $i: minimal Qt program ${m} s CPU, zentavo ${z} s CPU, the same screen in plain Qt ${s} s CPU"
    MSTARTS+=("${m%+}")
    ZSTARTS+=("${z%+}")
    SSTARTS+=("${s%+}")
  done
  mm=$(printf '%s\n' "${MSTARTS[@]}" | median)
  zm=$(printf '%s\n' "${ZSTARTS[@]}" | median)
  sm=$(printf '%s\n' "${SSTARTS[@]}" | median)
  echo "start to idle, medians: zentavo $zm s CPU, minimal Qt program $mm s CPU: $(awk -v z="$zm" -v m="$mm" 'BEGIN { printf "%.2f", z / m }') x (goal at most 1.1)"
  echo "start to idle, medians: zentavo $zm s CPU, the same screen in plain Qt $sm s CPU: $(awk -v z="$zm" -v m="$sm" 'BEGIN { printf "%.2f", z / m }') x"
fi

# With the accessibility bus on, as a screen reader has it; this run also finds
# the places to click for the plain run.
RUNS=${ZENTAVO_BENCH_RUNS:-bus plain}
if [[ " $RUNS " == *" bus "* ]]; then
  PROBE_BUS=1 run_once "accessibility bus" || true
  /usr/bin/python3 "$PROBE" stop --bus >/dev/null 2>&1 || true
fi

# Plainly: no accessibility bus.
if [[ " $RUNS " == *" plain "* ]]; then
  run_once "plain" QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
