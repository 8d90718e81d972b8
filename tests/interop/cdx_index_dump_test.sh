#!/bin/bash
# A table with a structural compound index written by the engine, read back by
# DBD::XBase's index_dump (Debian libdbd-xbase-perl): every tag must list the
# keys and record numbers the table's fields call for, in index order.
# Usage: cdx_index_dump_test.sh CDX_WRITE_SAMPLE WORK_DIR
set -u
writer=$1
work=$2

if ! command -v index_dump >/dev/null 2>&1; then
  echo "FAIL: index_dump not found; install libdbd-xbase-perl" >&2
  exit 1
fi
rm -rf "$work"
mkdir -p "$work"
if ! "$writer" "$work"; then
  echo "FAIL: cdx-write-sample could not write the sample" >&2
  exit 1
fi

status=0
for def in NAME:char QTY:num CODE:char; do
  tag=${def%%:*}
  type=${def##*:}
  if ! index_dump --type "$type" "$work/sample.cdx" "$tag" >"$work/got_$tag.txt" 2>"$work/stderr_$tag.txt"; then
    echo "FAIL: index_dump failed on tag $tag:" >&2
    cat "$work/stderr_$tag.txt" >&2
    status=1
    continue
  fi
  lines=$(wc -l <"$work/expected_$tag.txt")
  if [ "$lines" -eq 0 ]; then
    echo "FAIL: no expected keys for tag $tag" >&2
    status=1
  elif cmp -s "$work/expected_$tag.txt" "$work/got_$tag.txt"; then
    echo "ok: tag $tag, $lines keys agree with index_dump"
  else
    echo "FAIL: tag $tag: index_dump differs from the table (expected < > index_dump):" >&2
    diff "$work/expected_$tag.txt" "$work/got_$tag.txt" | head -20 >&2
    status=1
  fi
done
exit $status
