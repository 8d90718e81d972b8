#!/usr/bin/python3
"""Every FoxPro fixture that dbfread reads in full is read by zentavo-db with the
same values, record by record and field by field (live and deleted rows alike).
dbfread cannot decode V or W fields, so the three tables with them are left to
the FB2P_FREE.DB2 comparison of the store tests (see PROVENANCE.md).

usage: fixtures_vs_dbfread.py ZENTAVO_DB FIXTURES_DIR"""

import datetime
import decimal
import glob
import math
import os
import sys

from interop_common import dump_rows, fail, finish, require_peers

require_peers()
import dbfread  # noqa: E402

tool, fixtures = sys.argv[1], sys.argv[2]
SKIP = {"fb2p_free.dbf", "_reportoutputconfig.dbf", "dbase_32.dbf"}


def same(field_type, ours, theirs, binary_text=None):
    if theirs is None:
        # A null, a blank date, logical or number, or no memo.
        return ours == "" or (field_type in "IYB" and float(ours or 0) == 0) or (field_type == "G" and ours == "0")
    if isinstance(theirs, bool):
        return ours == ("T" if theirs else "F")
    if isinstance(theirs, datetime.datetime):
        # VFP may store a time a millisecond short of the second; both round to it.
        rounded = (theirs + datetime.timedelta(microseconds=500000)).replace(microsecond=0)
        return ours == rounded.strftime("%Y-%m-%dT%H:%M:%S")
    if isinstance(theirs, datetime.date):
        return ours == theirs.strftime("%Y%m%d")
    if isinstance(theirs, (int, float, decimal.Decimal)) and field_type != "G":
        return ours != "" and math.isclose(float(ours), float(theirs), rel_tol=1e-15, abs_tol=1e-9)
    if isinstance(theirs, bytes):
        return ours == str(len(theirs)) if field_type == "G" else ours.encode("utf-8", "surrogateescape") == theirs
    if binary_text:
        # A C field marked binary (NOCPTRANS) is its bytes as stored; dbfread decodes them anyway.
        return ours.encode("utf-8", "surrogateescape").rstrip(b" \0") == theirs.encode(binary_text).rstrip(b" \0")
    # dbfread trims trailing blanks and NULs from C; memos come whole.
    if field_type == "C":
        return ours.rstrip(" \0") == theirs.rstrip(" \0")
    return ours == theirs


tables = sorted(glob.glob(os.path.join(fixtures, "**", "*.dbf"), recursive=True))
if not tables:
    fail("no fixtures under %s" % fixtures)
compared = 0
for path in tables:
    if os.path.basename(path) in SKIP:
        continue
    with open(path, "rb") as f:
        mark = f.read(32)[29]
    encoding = "cp437" if mark == 0 else None  # no mark: DOS code page 437, as the engine reads it
    table = dbfread.DBF(path, encoding=encoding, char_decode_errors="strict")
    types = {f.name: f.type for f in table.fields}
    # Byte 18 of a field descriptor holds the field flags; dbfread calls it reserved1.
    binary = {f.name: table.encoding if f.type == "C" and (f.reserved1 & 0x04) else None for f in table.fields}
    ours = dump_rows(tool, path, deleted=True)
    live = [r for r in ours if r["deleted"] == "F"]
    dead = [r for r in ours if r["deleted"] == "T"]
    for label, mine, theirs in (("live", live, list(table.records)), ("deleted", dead, list(table.deleted))):
        if len(mine) != len(theirs):
            fail("%s: %d %s records, dbfread has %d" % (path, len(mine), label, len(theirs)))
            continue
        for a, b in zip(mine, theirs):
            for name, value in b.items():
                if types[name] == "0":  # _NullFlags
                    continue
                compared += 1
                if name not in a:
                    fail("%s: record %s has no field %s" % (path, a["recno"], name))
                elif not same(types[name], a[name], value, binary[name]):
                    fail("%s: record %s field %s: zentavo-db %r, dbfread %r" % (path, a["recno"], name, a[name][:60],
                                                                                 str(value)[:60]))
print("compared %d values in %d tables" % (compared, len(tables) - len(SKIP)))
finish("fixtures_vs_dbfread")
