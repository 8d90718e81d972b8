"""Writes a table as CSV through dbfread, as a Python user of it would."""
import csv
import sys

from dbfread import DBF

table = DBF(sys.argv[1], encoding="cp949", char_decode_errors="replace", load=False)
out = csv.writer(sys.stdout, lineterminator="\r\n")
out.writerow(table.field_names)
for record in table:
    out.writerow(record.values())
