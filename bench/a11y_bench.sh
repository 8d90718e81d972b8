#!/usr/bin/env bash
# Measures what the accessibility bus costs the real program, over ten years of
# data (bench/schedule_data.h): the same user actions plainly and with the bus
# on, alternating (plain, bus, plain, bus, ...), and prints each run and the
# medians side by side with their ratio. The actions, each from idle to idle:
#   - the start (until the schedule window is up and the program idle; and,
#     as start-3s, all the CPU time used in the first 3 s);
#   - opening the customer card ("..." in the schedule window's contact group);
#   - closing it ("<<"), and opening it again;
#   - opening the working project window ("프로젝트" in the same group).
# For each: the CPU time of the program's threads and the wall time until its
# last busy moment, sampled every 5 ms. An action's wall time includes starting
# xdotool (some 100 ms here); with the bus on it also includes the listening
# client's own pace.
#
#   bash bench/a11y_bench.sh [BUILD_DIR] [DATA_DIR]
#
# With the bus on, the program runs as a screen reader's user has it: a private
# session bus with at-spi-bus-launcher (made by ui_probe.py's "bus"),
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, QT_ACCESSIBILITY=1, and a client on the
# bus that listens to the events a screen reader listens to and reads the name
# and role of each event's source (but of a source that has gone), as a screen
# reader does. Qt builds accessible objects and sends events only when such a
# client asks.
#
# Environment: ZENTAVO_BENCH_ROUNDS (pairs of runs, default 5),
# ZENTAVO_BENCH_DISPLAY (default :89), ZENTAVO_UI_PROBE (the probe),
# ZENTAVO_BENCH_LISTENER=0 (the bus without the listening client),
# ZENTAVO_BENCH_PROFILE=DIR (each run under perf record, into DIR; for finding
# where the time goes, not for the figures),
# ZENTAVO_BENCH_POINTS="x y x y x y" (the screen centres of "...", "<<" and
# "프로젝트"; else found through the bus once before the timed runs).
# Needs Xvfb, openbox, xdotool, at-spi2-core, dbus-x11 and python3-pyatspi.
set -euo pipefail

BUILD=${1:-build}
DATA=${2:-/tmp/zentavo-a11y-bench}
ROUNDS=${ZENTAVO_BENCH_ROUNDS:-5}
DISPLAY_NO=${ZENTAVO_BENCH_DISPLAY:-:89}
PROBE=${ZENTAVO_UI_PROBE:-/work/shared/tools/ui_probe.py}
LOG=$(mktemp -d /tmp/zentavo-a11y-bench.XXXXXX)

if [[ ! -f "$DATA/diary/mdiary.dbf" ]]; then
  echo "making the data set in $DATA"
  rm -rf "$DATA"
  cp -a "$BUILD/program" "$DATA"
  "$BUILD/bench/zentavo-bench-data" "$DATA" "$(id -un)"
fi
# The program in the data set is the one just built.
cp "$BUILD/program/zentavo" "$DATA/zentavo"

export DISPLAY=$DISPLAY_NO
XVFB="" WM="" LISTENER=""
cleanup() {
  for p in $LISTENER $WM $XVFB; do kill "$p" 2>/dev/null || true; done
  /usr/bin/python3 "$PROBE" stop --bus >/dev/null 2>&1 || true
}
trap cleanup EXIT
if ! xdpyinfo >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1600x1200x24 -ac >/dev/null 2>&1 &
  XVFB=$!
  sleep 1
fi
# The window frames move what is clicked: a window manager always.
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  openbox >/dev/null 2>&1 &
  WM=$!
  sleep 0.5
fi

# The private buses, as the probe makes them.
eval "$(/usr/bin/python3 "$PROBE" bus 2>/dev/null)"
BUS_SESSION=$DBUS_SESSION_BUS_ADDRESS
BUS_A11Y=$AT_SPI_BUS_ADDRESS
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
BUS_XDG=/tmp/ui_probe/xdg-${DISPLAY_NO#:}

# The listening client: the events a screen reader registers for; for each it
# reads the source's name and role through the bus, except for a source gone
# ("defunct").
if [[ "${ZENTAVO_BENCH_LISTENER:-1}" != 0 ]]; then
  DBUS_SESSION_BUS_ADDRESS=$BUS_SESSION AT_SPI_BUS_ADDRESS=$BUS_A11Y XDG_RUNTIME_DIR=$BUS_XDG \
    /usr/bin/python3 - >"$LOG/listener.log" 2>&1 <<'EOF' &
import signal
import sys
import pyatspi
seen = {}
def heard(event):
    seen[event.type] = seen.get(event.type, 0) + 1
    # A source gone is dropped from the reader's own records, not asked about.
    if event.type.endswith("defunct"):
        return
    try:
        event.source.name
        event.source.getRoleName()
    except Exception:
        pass
for kind in ("focus:", "window:activate", "window:deactivate", "window:create", "window:destroy",
             "object:children-changed", "object:state-changed", "object:text-changed",
             "object:text-caret-moved", "object:text-selection-changed", "object:text-attributes-changed",
             "object:property-change:accessible-name", "object:property-change:accessible-description",
             "object:property-change:accessible-role", "object:property-change:accessible-parent",
             "object:value-changed", "object:selection-changed", "object:active-descendant-changed",
             "object:row-reordered", "object:column-reordered", "object:visible-data-changed",
             "object:bounds-changed", "document:load-complete", "mouse:button"):
    pyatspi.Registry.registerEventListener(heard, kind)
def done(*_):
    for kind, n in sorted(seen.items()):
        print(n, kind)
    sys.stdout.flush()
    sys.exit(0)
signal.signal(signal.SIGTERM, done)
print("listening", flush=True)
pyatspi.Registry.start()
EOF
  LISTENER=$!
  for _ in $(seq 50); do grep -q listening "$LOG/listener.log" 2>/dev/null && break; sleep 0.1; done
fi

# CPU seconds of a process: the time its threads ran, in nanoseconds from the
# scheduler (the 10 ms ticks of /proc/PID/stat are too coarse for these
# actions). Threads that have ended no longer count; the work measured here is
# the GUI thread's.
cpu_of() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.4f", s / 1e9 }'; }
now() { date +%s.%N; }

# Waits until the process has used under 2 ms of CPU in the last second (a
# blinking text cursor costs a little) or 120 s have passed. Sets IDLE_CPU (the
# CPU seconds when it was last busy) and IDLE_AT (the wall clock then). The
# samples are 5 ms apart, taken by one sampler process: a poll by the shell
# (forks for every sample, some 50-70 ms apart on a busy machine) put the end
# of a 100 ms start into whole steps of its pace, so that a start 20 ms longer
# could read as 60-90 ms longer.
wait_idle() {
  read -r IDLE_CPU IDLE_AT < <(/usr/bin/python3 - "$1" <<'EOF'
import glob
import sys
import time

pid = sys.argv[1]

def cpu():
    total = 0
    for path in glob.glob("/proc/%s/task/*/schedstat" % pid):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total / 1e9

busy_cpu, busy_at = cpu(), time.time()
samples = [(busy_at, busy_cpu)]
deadline = busy_at + 120
while True:
    time.sleep(0.005)
    at, now = time.time(), cpu()
    # Busy when this sample used CPU beyond the blink.
    if now - samples[-1][1] > 0.0005:
        busy_cpu, busy_at = now, at
    samples.append((at, now))
    while samples[0][0] < at - 1.0:
        samples.pop(0)
    # Idle once the last second used under 2 ms.
    first = samples[0]
    if (at - first[0] >= 0.95 and now - first[1] < 0.002) or at > deadline:
        print("%.6f %.6f" % (busy_cpu, busy_at))
        break
EOF
  )
}

# One run: MODE is plain or bus. Appends "MODE action cpu_ms wall_ms" lines to
# $LOG/figures.
run_once() {
  local mode=$1 pid="" t0 before wall
  rm -f "$DATA/e$(id -un).dbf"
  local -a env=(USER="$(id -un)" LOGNAME="$(id -un)" QT_QPA_PLATFORM=xcb)
  if [[ $mode == bus ]]; then
    env+=(DBUS_SESSION_BUS_ADDRESS="$BUS_SESSION" XDG_RUNTIME_DIR="$BUS_XDG"
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1)
  else
    env+=(DBUS_SESSION_BUS_ADDRESS=disabled: QT_ACCESSIBILITY=0)
  fi
  local -a wrap=()
  if [[ -n "${ZENTAVO_BENCH_PROFILE:-}" ]]; then
    RUN_NO=$((${RUN_NO:-0} + 1))
    wrap=(perf record -q -F 1000 --call-graph dwarf,16384 -o "$ZENTAVO_BENCH_PROFILE/$mode-$RUN_NO.data" --)
  fi
  t0=$(now)
  (cd / && exec env "${env[@]}" "${wrap[@]}" "$DATA/zentavo" >"$LOG/prog-$mode.log" 2>&1) &
  local sub=$!
  # The subshell becomes the program (exec, then env's exec): its process at
  # once, so that sampling starts with the start. Under perf it is a child.
  [[ -z "${ZENTAVO_BENCH_PROFILE:-}" ]] && pid=$sub
  for _ in $(seq 100); do
    [[ -n "$pid" ]] && break
    pid=$(pgrep -n -f "^$DATA/zentavo" || true)
    [[ -n "$pid" ]] || sleep 0.05
  done
  if [[ -z "$pid" ]]; then echo "$mode: the program did not start"; return 1; fi
  wait_idle "$pid"
  record "$mode" start "$IDLE_CPU" 0 "$IDLE_AT" "$t0"
  # All the start cost, late answers to the listening client included: the CPU
  # time 3 s after the launch.
  local left
  left=$(awk -v s="$t0" -v n="$(now)" 'BEGIN { d = s + 3 - n; print (d > 0 ? d : 0) }')
  sleep "$left"
  record "$mode" start-3s "$(cpu_of "$pid")" 0 "$(now)" "$t0"
  # shellcheck disable=SC2086
  action "$pid" "$mode" card xdotool mousemove $P_CHOOSE click 1
  # shellcheck disable=SC2086
  action "$pid" "$mode" card-close xdotool mousemove $P_BACK click 1
  # shellcheck disable=SC2086
  action "$pid" "$mode" card-again xdotool mousemove $P_CHOOSE click 1
  # shellcheck disable=SC2086
  xdotool mousemove $P_BACK click 1
  wait_idle "$pid"
  # shellcheck disable=SC2086
  action "$pid" "$mode" project xdotool mousemove $P_PROJECT click 1
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$sub" 2>/dev/null || true
}

action() {
  local pid=$1 mode=$2 what=$3 before t0
  shift 3
  before=$(cpu_of "$pid")
  t0=$(now)
  "$@"
  wait_idle "$pid"
  record "$mode" "$what" "$IDLE_CPU" "$before" "$IDLE_AT" "$t0"
}

record() {
  awk -v m="$1" -v w="$2" -v c="$3" -v b="$4" -v e="$5" -v s="$6" \
    'BEGIN { printf "%s %s %.1f %.0f\n", m, w, (c - b) * 1000, (e > s ? e - s : 0) * 1000 }' | tee -a "$LOG/figures"
}

# The places clicked, found once through the bus (untimed).
if [[ -n "${ZENTAVO_BENCH_POINTS:-}" ]]; then
  read -r a b c d e f <<<"$ZENTAVO_BENCH_POINTS"
else
  rm -f "$DATA/e$(id -un).dbf"
  /usr/bin/python3 "$PROBE" start --prog "$DATA" --user "$(id -un)" --timeout 60 >/dev/null 2>&1
  centre() { /usr/bin/python3 "$PROBE" where "push button" "$1" --in "$2" --timeout 20 | awk '{ print $5, $6 }'; }
  read -r a b <<<"$(centre ... "스케줄(Schedule)")"
  read -r e f <<<"$(centre 프로젝트 "스케줄(Schedule)")"
  /usr/bin/python3 "$PROBE" click "push button" ... --in "스케줄(Schedule)" >/dev/null
  read -r c d <<<"$(centre "<<" 개별정보)"
  /usr/bin/python3 "$PROBE" stop >/dev/null 2>&1 || true
fi
P_CHOOSE="$a $b" P_BACK="$c $d" P_PROJECT="$e $f"
echo "points: ... at $P_CHOOSE, << at $P_BACK, 프로젝트 at $P_PROJECT"

# A first start of each kind, untimed: the file cache warmed, the set-up done.
: >"$LOG/figures"
run_once plain >/dev/null
run_once bus >/dev/null
: >"$LOG/figures"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
for i in $(seq "$ROUNDS"); do
  echo "round $i"
  run_once plain
  run_once bus
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
if [[ -n "$LISTENER" ]]; then
  kill -TERM "$LISTENER" 2>/dev/null || true
  wait "$LISTENER" 2>/dev/null || true
  LISTENER=""
  echo "events the listening client heard (all runs):"
  grep -v listening "$LOG/listener.log" | sed 's/^/  /'
fi

# Medians, side by side.
echo
printf "%-11s %14s %14s %7s %14s %14s %7s\n" action "plain CPU ms" "bus CPU ms" ratio "plain wall ms" "bus wall ms" ratio
for what in start start-3s card card-close card-again project; do
  med() { awk -v m="$1" -v w="$what" -v k="$2" '$1 == m && $2 == w { print $k }' "$LOG/figures" | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  pc=$(med plain 3) bc=$(med bus 3) pw=$(med plain 4) bw=$(med bus 4)
  awk -v w="$what" -v pc="$pc" -v bc="$bc" -v pw="$pw" -v bw="$bw" 'BEGIN {
    printf "%-11s %14.1f %14.1f %6.2fx %14.0f %14.0f %6.2fx\n", w, pc, bc, (pc > 0 ? bc / pc : 0), pw, bw, (pw > 0 ? bw / pw : 0) }'
done
echo "(runs in $LOG/figures)"
