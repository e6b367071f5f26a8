#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the journal that a run stopped part-way would have left, from the journal of
the finished study: its header without the line naming the files in place, and the
records of the given units only, in the order given (ranks and threads finish units in
any order, and a kill may come after any of them).

    partial_journal.py FINISHED/journal.bin OUT/journal.bin UNIT,UNIT,...   ("-": none)
"""
import struct
import sys

MAGIC = b"exchange-bias-run journal 1\n"


def main(source, target, units):
    data = open(source, "rb").read()
    if not data.startswith(MAGIC):
        sys.exit(f"{source}: not a journal")
    position = len(MAGIC)
    (length,) = struct.unpack_from("<Q", data, position)
    position += 8
    header = data[position:position + length]
    position += length
    header = b"".join(line for line in header.splitlines(keepends=True)
                      if not line.startswith(b"files "))
    records = {}
    while position < len(data):
        unit, size = struct.unpack_from("<qQ", data, position)
        end = position + 16 + size + 8
        records[unit] = data[position:end]
        position = end
    kept = [] if units == "-" else [int(unit) for unit in units.split(",")]
    with open(target, "wb") as out:
        out.write(MAGIC + struct.pack("<Q", len(header)) + header)
        out.write(b"".join(records[unit] for unit in kept))


if __name__ == "__main__":
    main(*sys.argv[1:])
