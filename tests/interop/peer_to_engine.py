#!/usr/bin/python3
"""A Visual FoxPro table with a memo file and code page 949, written by python-dbf
(which marks it 0x4E) with Korean text, read by zentavo-db: every value must be
the one python-dbf was given.

usage: peer_to_engine.py ZENTAVO_DB WORKDIR"""

import datetime
import decimal
import json
import os
import sys

from interop_common import close, dump_rows, fail, finish, require_peers, run_tool

require_peers()
import dbf  # noqa: E402

tool, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
path = os.path.join(work, "peer.dbf")
for ext in (".dbf", ".fpt"):
    if os.path.exists(os.path.join(work, "peer" + ext)):
        os.remove(os.path.join(work, "peer" + ext))

long_memo = "".join("%03d번째 줄: 작업 일지, 공정 \"가\" 완료\r\n" % i for i in range(200))
ROWS = [
    ("서울 본사", decimal.Decimal("1234.567"), True, datetime.date(2024, 3, 1), long_memo, 7,
     decimal.Decimal("-1234.5678"), datetime.datetime(2024, 3, 1, 9, 30, 15), 2.5, 0.125),
    ("plain ascii, \"q\"", decimal.Decimal("-0.001"), False, datetime.date(1998, 12, 31), "짧은 메모", -123456,
     decimal.Decimal("0.0001"), datetime.datetime(1998, 12, 31, 23, 59, 59), -1.0e-10, -99.5),
    ("가나다라마바사아자차카타파하", decimal.Decimal("0"), True, datetime.date(2000, 2, 29), "", 0,
     decimal.Decimal("0"), datetime.datetime(2000, 2, 29, 0, 0, 0), 0.0, 0.0),
]
table = dbf.Table(path, "name C(30); qty N(11,3); flag L; day D; note M; n I; cash Y; at T; x B; rate F(10,3)",
                  dbf_type="vfp", codepage="cp949")
table.open(dbf.READ_WRITE)
for r in ROWS:
    table.append(r)
table.close()

info = json.loads(run_tool(tool, "info", path))
if info["type"] != "0x30" or info["codepage"] != "0x4E":
    fail("info: type %s code page %s, want 0x30 and 0x4E" % (info["type"], info["codepage"]))
if info["records"] != len(ROWS):
    fail("info: %d records, want %d" % (info["records"], len(ROWS)))
if not info["memo"] or info["memo"].lower() != "peer.fpt":
    fail("info: memo %r, want peer.fpt" % info["memo"])

rows = dump_rows(tool, path)
if len(rows) != len(ROWS):
    fail("dump: %d rows, want %d" % (len(rows), len(ROWS)))
for i, (got, want) in enumerate(zip(rows, ROWS), start=1):
    name, qty, flag, day, note, n, cash, at, x, rate = want

    def check(field, ok, expected):
        if not ok:
            fail("dump: record %d field %s: got %r, want %r" % (i, field, got[field][:80], str(expected)[:80]))

    check("NAME", got["NAME"] == name, name)
    check("QTY", got["QTY"] != "" and close(got["QTY"], qty, 0.0005), qty)
    check("FLAG", got["FLAG"] == ("T" if flag else "F"), flag)
    check("DAY", got["DAY"] == day.strftime("%Y%m%d"), day)
    check("NOTE", got["NOTE"] == note, note)
    check("N", got["N"] == str(n), n)
    check("CASH", decimal.Decimal(got["CASH"]) == cash, cash)
    check("AT", got["AT"] == at.strftime("%Y-%m-%dT%H:%M:%S"), at)
    check("X", float(got["X"]) == x, x)
    check("RATE", got["RATE"] != "" and close(got["RATE"], rate, 0.0005), rate)

check = run_tool(tool, "check", path)
if check:
    fail("check: %s" % check.decode(errors="replace"))
finish("peer_to_engine")
