# Shared by the package tests: a first start of zentavo offscreen, run until
# the data set-up has finished, then ended with SIGTERM (the orderly end).
#   first_start USER PROGRAM [ARGS...]   (the data folder is the environment's
#   choice; FIRST_START_DIR names where to look for the result)

fail() { echo "FAIL: $*" >&2; exit 1; }

first_start() {
  local user=$1 program=$2
  shift 2
  local dir=$FIRST_START_DIR
  USER=$user LOGNAME=$user QT_QPA_PLATFORM=offscreen "$program" "$@" > "$dir.log" 2>&1 &
  local pid=$!
  local waited=0
  until [ -e "$dir/e$user.dbf" ] && [ -e "$dir/diary/mdiary.cdx" ] && [ -e "$dir/project/wpjt.cdx" ]; do
    kill -0 "$pid" 2> /dev/null || { cat "$dir.log" >&2; fail "$program ended before its set-up in $dir was done"; }
    [ "$waited" -lt 1200 ] || { kill -9 "$pid"; fail "the set-up in $dir did not finish within two minutes"; }
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 1
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$dir.log" >&2; fail "$program ended with status $status after SIGTERM"; }
  [ ! -e "$dir/e$user.dbf" ] || fail "the run marker $dir/e$user.dbf was left behind"
  [ -e "$dir/tbackup/basedata/customer.dbf" ] || fail "no exit backup in $dir/tbackup"
}

# Every table the set-up made in DIR is sound with its index (zentavo-db check).
tables_sound() {
  local db=$1 dir=$2 count=0
  for table in "$dir"/basedata/*.dbf "$dir"/diary/*.dbf "$dir"/project/*.dbf; do
    "$db" check "$table" > /dev/null || fail "zentavo-db check $table failed"
    count=$((count + 1))
  done
  [ "$count" -ge 20 ] || fail "only $count tables in $dir"
}
