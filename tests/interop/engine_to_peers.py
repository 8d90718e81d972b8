#!/usr/bin/python3
"""Tables written by zentavo-db, with every field type it creates (C N F L D M G I
Y T B), memos of several kilobytes and Korean text, read back by independent
readers: dbfread, python-dbf and DBD::XBase's dbf_dump. Every value must agree.

usage: engine_to_peers.py ZENTAVO_DB WORKDIR"""

import datetime
import decimal
import math
import os
import shutil
import subprocess
import sys

from interop_common import close, fail, finish, require_peers, run_tool

require_peers()
import dbf  # noqa: E402
import dbfread  # noqa: E402

tool, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
path = os.path.join(work, "types.dbf")
for ext in (".dbf", ".fpt"):
    if os.path.exists(os.path.join(work, "types" + ext)):
        os.remove(os.path.join(work, "types" + ext))

LAYOUT = "name C(30), qty N(11,3), rate F(10,4), flag L, day D, note M, pic G, n I, cash Y, at T, x B"
FIELDS = ["NAME", "QTY", "RATE", "FLAG", "DAY", "NOTE", "PIC", "N", "CASH", "AT", "X"]

long_korean = "".join("%04d 공정 관리 메모입니다. 가나다라마바사 (%s)\r\n" % (i, "한글" * (i % 7)) for i in range(120))
long_ascii = ("lorem ipsum, dolor \"sit\" amet; " * 300)[:9000]
ROWS = [
    # name, qty, rate, flag, day, note, n, cash, at, x
    ("한글 상호 (주)", decimal.Decimal("1234567.125"), 3.1416, True, datetime.date(2024, 1, 31), long_korean, -42,
     decimal.Decimal("-12.3456"), datetime.datetime(2024, 1, 31, 10, 20, 30), 0.1),
    ("plain, with \"quotes\"", decimal.Decimal("-0.5"), -99.9999, False, datetime.date(1999, 12, 31), long_ascii,
     2147483647, decimal.Decimal("922337203685.4775"), datetime.datetime(1999, 12, 31, 23, 59, 59), -1e-300),
    ("", None, None, None, None, "", 0, decimal.Decimal("0"), None, 0.0),
    ("가" * 15, decimal.Decimal("0"), 0.0, True, datetime.date(2000, 2, 29), "짧은 메모", -2147483648,
     decimal.Decimal("0.0001"), datetime.datetime(2000, 2, 29, 0, 0, 0), 1.7976931348623157e308),
]


def csv_value(v):
    if v is None:
        return ""
    if isinstance(v, bool):
        return "T" if v else "F"
    if isinstance(v, datetime.datetime):
        return v.strftime("%Y-%m-%dT%H:%M:%S")
    if isinstance(v, datetime.date):
        return v.strftime("%Y%m%d")
    if isinstance(v, float):
        return repr(v)
    s = str(v)
    if any(c in s for c in ",\"\r\n"):
        s = '"' + s.replace('"', '""') + '"'
    return s


csv_lines = ["name,qty,rate,flag,day,note,n,cash,at,x"]
for r in ROWS:
    csv_lines.append(",".join(csv_value(v) for v in r))
run_tool(tool, "create", path, LAYOUT)
run_tool(tool, "append", path, "-", stdin=("\r\n".join(csv_lines) + "\r\n").encode("utf-8"))


def expect(row):
    name, qty, rate, flag, day, note, n, cash, at, x = row
    return {"NAME": name, "QTY": qty, "RATE": rate, "FLAG": flag, "DAY": day, "NOTE": note, "PIC": None, "N": n,
            "CASH": cash, "AT": at, "X": x}


def compare(reader, recno, field, got, want):
    where = "%s: record %d field %s" % (reader, recno, field)
    if field in ("QTY", "RATE"):
        if want is None:
            ok = got in (None, "")
        else:
            ok = got not in (None, "") and close(got, want, 0.00051 if field == "QTY" else 0.000051)
    elif field == "CASH":
        ok = decimal.Decimal(str(got)) == want
    elif field == "X":
        ok = float(got) == want
    elif field in ("NOTE", "NAME"):
        ok = (got or "").rstrip(" ") == want
    elif field == "PIC":
        ok = got in (None, b"", "")
    else:
        ok = got == want
    if not ok:
        fail("%s: got %r, want %r" % (where, got if not isinstance(got, str) or len(got) < 80 else got[:80] + "...",
                                      want if not isinstance(want, str) or len(want) < 80 else want[:80] + "..."))


# dbfread
table = dbfread.DBF(path, encoding="cp949", char_decode_errors="strict")
records = list(table)
if len(records) != len(ROWS):
    fail("dbfread: %d records, want %d" % (len(records), len(ROWS)))
for i, (rec, row) in enumerate(zip(records, ROWS), start=1):
    for field, want in expect(row).items():
        compare("dbfread", i, field, rec[field], want)

# python-dbf
t = dbf.Table(path)
t.open(dbf.READ_ONLY)
if not t.codepage.name.startswith("cp949"):
    fail("python-dbf: code page %s, want cp949" % t.codepage)
if len(t) != len(ROWS):
    fail("python-dbf: %d records, want %d" % (len(t), len(ROWS)))
for i, (rec, row) in enumerate(zip(t, ROWS), start=1):
    for field, want in expect(row).items():
        got = rec[field.lower()]
        if isinstance(got, (datetime.date, datetime.datetime)) or got is None or isinstance(got, (int, float, str, bytes,
                                                                                                  decimal.Decimal)):
            pass
        else:  # python-dbf's own Date/DateTime/Logical wrappers
            got = got._date if hasattr(got, "_date") else got._datetime if hasattr(got, "_datetime") else got
        compare("python-dbf", i, field, got, want)
t.close()

# DBD::XBase dbf_dump: fields joined by \x01, records ended by \x02; raw cp949 bytes.
dump = shutil.which("dbf_dump")
if not dump:
    print("FAIL: dbf_dump is missing; install libdbd-xbase-perl", file=sys.stderr)
    sys.exit(1)
out = subprocess.run([dump, "--fs", "\x01", "--rs", "\x02", path], capture_output=True, check=True).stdout
lines = [l for l in out.split(b"\x02") if l]
if len(lines) != len(ROWS):
    fail("dbf_dump: %d records, want %d" % (len(lines), len(ROWS)))
for i, (line, row) in enumerate(zip(lines, ROWS), start=1):
    values = line.decode("cp949").split("\x01")
    got = dict(zip(FIELDS, values))
    want = expect(row)
    # dbf_dump prints L as 1/0, D as YYYYMMDD, T as Unix seconds, I unsigned, blanks as "".
    got["FLAG"] = {"1": True, "0": False, "": None}.get(got["FLAG"], got["FLAG"])
    got["DAY"] = datetime.datetime.strptime(got["DAY"], "%Y%m%d").date() if got["DAY"] else None
    seconds = int(got["AT"])
    got["AT"] = None if seconds < -200000000000 else datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=seconds)
    n = int(got["N"])
    got["N"] = n - 2 ** 32 if n >= 2 ** 31 else n  # XBase 1.08 reads I as unsigned
    got["QTY"] = got["QTY"] or None
    got["RATE"] = got["RATE"] or None
    for field in FIELDS:
        if field in ("CASH", "X"):
            # dbf_dump prints Y and B with 15 significant digits.
            g, w = float(got[field]), float(want[field])
            same = got[field] == "%.15g" % w if math.isinf(g) else math.isclose(g, w, rel_tol=1e-14, abs_tol=1e-300)
            if not same:
                fail("dbf_dump: record %d field %s: got %r, want %r" % (i, field, got[field], want[field]))
            continue
        compare("dbf_dump", i, field, got[field], want[field])

finish("engine_to_peers")
