#!/usr/bin/env python3
"""msi-dates.py FILE.msi UNIX_TIME: sets the two dates of an .msi's summary information, when it
was made and when it was last saved, to UNIX_TIME, in place.

wixl writes the time of the build there and has no option for another, so two builds of the
same source would differ in these 16 bytes. An .msi is a compound file (the container format of
Office 97): this finds the summary stream through the container's tables and overwrites the two
values where they lie, so that nothing else in the file moves."""
import struct
import sys

FREE = 0xFFFFFFFA  # sector numbers from here up end a chain or mark a sector unused
SUMMARY = "\x05SummaryInformation"
VT_FILETIME = 64
CREATED, LAST_SAVED = 12, 13  # the property IDs of the two dates


def stream_offsets(data, name):
    """The offset in the file of each byte of the stream NAME, in the stream's order."""
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    mini_sector = 1 << struct.unpack_from("<H", data, 32)[0]
    (directory,) = struct.unpack_from("<I", data, 48)
    cutoff, mini_fat_start = struct.unpack_from("<II", data, 56)
    fat_sectors = struct.unpack_from("<109I", data, 76)
    if struct.unpack_from("<I", data, 72)[0]:
        raise SystemExit("msi-dates: the file is too large for this reader")

    def at(number):
        return (number + 1) * sector

    fat = []
    for number in fat_sectors:
        if number < FREE:
            fat += struct.unpack_from("<%dI" % (sector // 4), data, at(number))

    def chain(number, table):
        numbers = []
        while number < FREE:
            numbers.append(number)
            number = table[number]
        return numbers

    entries = b"".join(data[at(n) : at(n) + sector] for n in chain(directory, fat))
    root_start = struct.unpack_from("<I", entries, 116)[0]
    for index in range(len(entries) // 128):
        entry = entries[index * 128 : (index + 1) * 128]
        (length,) = struct.unpack_from("<H", entry, 64)
        if entry[66] != 2 or entry[: max(length - 2, 0)].decode("utf-16-le") != name:
            continue
        start, size = struct.unpack_from("<IQ", entry, 116)
        if sector == 512:
            size &= 0xFFFFFFFF  # the high half may hold anything in files of this version
        if size >= cutoff:
            return [at(n) + i for n in chain(start, fat) for i in range(sector)][:size]
        # A small stream lies in mini sectors, which the root entry's stream holds.
        mini_fat = []
        for number in chain(mini_fat_start, fat):
            mini_fat += struct.unpack_from("<%dI" % (sector // 4), data, at(number))
        container = [at(n) + i for n in chain(root_start, fat) for i in range(sector)]
        return [
            container[n * mini_sector + i]
            for n in chain(start, mini_fat)
            for i in range(mini_sector)
        ][:size]
    raise SystemExit("msi-dates: no %r stream" % name)


def main():
    path, unix_time = sys.argv[1], int(sys.argv[2])
    data = bytearray(open(path, "rb").read())
    where = stream_offsets(data, SUMMARY)
    summary = bytes(data[i] for i in where)
    # A property set: its header, then the offset of its one section, which lists each
    # property's ID and the offset of its type and value.
    (section,) = struct.unpack_from("<I", summary, 44)
    (count,) = struct.unpack_from("<I", summary, 4 + section)
    filetime = struct.pack("<Q", (unix_time + 11644473600) * 10000000)
    found = set()
    for index in range(count):
        ident, offset = struct.unpack_from("<II", summary, section + 8 + 8 * index)
        if ident in (CREATED, LAST_SAVED):
            if struct.unpack_from("<I", summary, section + offset)[0] != VT_FILETIME:
                raise SystemExit("msi-dates: property %d is not a date" % ident)
            value = section + offset + 4
            for i, byte in enumerate(filetime):
                data[where[value + i]] = byte
            found.add(ident)
    if found != {CREATED, LAST_SAVED}:
        raise SystemExit("msi-dates: %s lacks a date" % path)
    open(path, "wb").write(data)


main()
