"""Shared helpers of the interoperability checks: running zentavo-db, reading its
CSV dumps, and comparing values with a tolerance where the field type needs one.
Every check fails (exit status 1) when a peer reader is missing: a missing peer
must never pass as a skipped check."""

import csv
import io
import math
import subprocess
import sys

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def finish(name):
    if failures:
        print("%s: %d mismatches" % (name, len(failures)), file=sys.stderr)
        sys.exit(1)
    print("%s: all values agree" % name)
    sys.exit(0)


def require_peers():
    """Imports the Python peers; exits 1 naming what is missing."""
    try:
        import dbf  # noqa: F401
        import dbfread  # noqa: F401
    except ImportError as e:
        print("FAIL: a peer reader is missing (%s); install python3-dbf and python3-dbfread" % e, file=sys.stderr)
        sys.exit(1)


def run_tool(tool, *args, stdin=None):
    r = subprocess.run([tool, *args], input=stdin, capture_output=True)
    if r.returncode != 0:
        print("FAIL: zentavo-db %s exited %d: %s" % (" ".join(args), r.returncode, r.stderr.decode(errors="replace")),
              file=sys.stderr)
        sys.exit(1)
    return r.stdout


def dump_rows(tool, path, deleted=False):
    """The rows of `zentavo-db dump` as dicts by field name (plus recno, deleted)."""
    args = ["dump", path] + (["--deleted"] if deleted else [])
    text = run_tool(tool, *args).decode("utf-8", errors="surrogateescape")
    reader = csv.reader(io.StringIO(text, newline=""))
    rows = list(reader)
    header = rows[0]
    return [dict(zip(header, r)) for r in rows[1:]]


def close(a, b, tolerance):
    return math.isclose(float(a), float(b), rel_tol=0, abs_tol=tolerance)
