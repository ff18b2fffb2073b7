"""Dumps a table with dbfread, one canonical line per record.

Line: 'D' or ' ' (deleted flag), then one '|'-prefixed value per field:
s:<hex of cp1252 bytes, trailing blanks cut>  n:<%.4f>  d:<yyyymmdd>
l:T / l:F  t:<yyyymmddhhmmss>  null
Deleted records come after the live ones, in file order.
"""
import datetime
import decimal
import sys

import dbfread


def canon(v):
    if v is None:
        return "null"
    if isinstance(v, bool):
        return "l:T" if v else "l:F"
    if isinstance(v, datetime.datetime):
        return "t:" + v.strftime("%Y%m%d%H%M%S")
    if isinstance(v, datetime.date):
        return "d:" + v.strftime("%Y%m%d")
    if isinstance(v, (int, float, decimal.Decimal)):
        return "n:%.4f" % float(v)
    if isinstance(v, bytes):
        return "s:" + v.rstrip(b" ").hex()
    return "s:" + v.encode("cp1252").rstrip(b" ").hex()


def main():
    table = dbfread.DBF(sys.argv[1], encoding="cp1252", char_decode_errors="strict")
    names = [f.name for f in table.fields if f.type != "0"]
    for flag, records in ((" ", table.records), ("D", table.deleted)):
        for rec in records:
            print(flag + "".join("|" + canon(rec[n]) for n in names))


if __name__ == "__main__":
    main()
