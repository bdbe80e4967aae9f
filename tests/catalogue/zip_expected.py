"""Prints what an archive pane should receive for a ZIP archive, as read by Python's zipfile.

Lines: "M <row>" for a member (directory entries, which have no base name, never match a mask and
get no row), "C <hex>" for the kept part of that member's comment,
"T <hex>" for the kept part of the archive comment, "S <unpacked> <packed> <count> <encrypted>".
"""
import sys
import zipfile


def shown_and_stored(info):
    stored = ''.join('_' if ord(ch) < 0x20 or ord(ch) == 0x7F else ch for ch in info.orig_filename)
    shown = ''.join(c.lower() if 'A' <= c <= 'Z' else ('\\' if c == '/' else c) for c in stored)
    return shown, stored


def row(info):
    shown, stored = shown_and_stored(info)
    u, c = info.file_size, info.compress_size
    ratio = 0 if u == 0 else 100 - (c * 100) // u
    year, month, day, hour, minute, _ = info.date_time
    h12 = 12 if hour == 0 else (hour - 12 if hour > 12 else hour)
    half = 'p' if hour >= 12 else 'a'
    return '%s\t%s\t%d\t%d\t%02d%%\t%02d-%02d-%04d\t%2d:%02d%c' % (
        shown, stored, u, c, ratio, month, day, year, h12, minute, half)


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        unpacked = packed = 0
        encrypted = 0
        for info in z.infolist():
            if not info.orig_filename.endswith('/'):
                print('M ' + row(info))
                if info.comment:
                    print('C ' + info.comment[:4096].hex())
            unpacked += info.file_size
            packed += info.compress_size
            encrypted |= info.flag_bits & 1
        if z.comment:
            print('T ' + z.comment[:4096].hex())
        print('S %d %d %d %d' % (unpacked, packed, len(z.infolist()), encrypted))


main()
