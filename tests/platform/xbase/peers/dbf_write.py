"""Writes a Visual FoxPro table with python-dbf, for the engine to read.

Usage: dbf_write.py <path.dbf>. The rows are the cases the reading test
expects; change both together. Nullable fields come first: this library
numbers null bits by field position, Visual FoxPro by nullable field, and
the two agree only on such a layout.
"""
import datetime
import sys

import dbf

LONG = "".join(chr(ord("a") + i % 26) for i in range(300))

ROWS = [
    # name, notes, when, ok, amount, qty, stamp, price, ratio
    ("plain", "short memo", datetime.date(2024, 2, 29), True, 12.5, 7,
     datetime.datetime(2020, 1, 2, 3, 4, 5), 1.2345, 2.5),
    (dbf.Null, dbf.Null, dbf.Null, dbf.Null, -3.25, -1, None, 0, -0.5),
    ("caf\xe9 \xb5\u20ac", LONG, datetime.date(1999, 12, 31), False, 0, 0,
     None, 99.99, 0),
    ("trail  ", "", None, False, 99999.99, 2147483646, None, -5.5, 1e10),
    ("gone", "deleted memo", datetime.date(2001, 1, 1), True, 1, 1, None, 1, 1),
]


def main():
    t = dbf.Table(sys.argv[1],
                  "name C(10) NULL; notes M NULL; when D NULL; ok L NULL; "
                  "amount N(10,2); qty I; stamp T; price Y; ratio B",
                  dbf_type="vfp", codepage="cp1252")
    t.open(dbf.READ_WRITE)
    for row in ROWS:
        t.append(row)
    dbf.delete(t[len(ROWS) - 1])
    t.close()


if __name__ == "__main__":
    main()
